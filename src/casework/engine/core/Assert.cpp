/*
 * Prints the broken condition and its place to stderr, then aborts the process without returning.
 */
#include "casework/engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace casework::detail {

void invariantBroken(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace casework::detail
