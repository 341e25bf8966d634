#pragma once
// CASEWORK_ASSERT(condition): an invariant of the engine's own bookkeeping, one that no authored data and
// no script can break (a slot index that must point back at its entry, a count that must not go below
// zero). Faults in authored data are never asserted: they are reported and worked around (ContentFault.h).
//
// Checked builds (debug builds, and the sanitizer build, which defines CASEWORK_CHECKED) print
// "file:line: invariant broken: condition" to stderr and abort, so a broken invariant fails where it
// breaks. Release builds do not evaluate the condition: an assertion costs nothing there.

namespace casework::detail {
[[noreturn]] void invariantBroken(const char* condition, const char* file, int line);
} // namespace casework::detail

#define CASEWORK_ASSERT_CHECKED(condition)                                                                   \
    ((condition) ? static_cast<void>(0) : ::casework::detail::invariantBroken(#condition, __FILE__, __LINE__))
// sizeof keeps the names in the condition used (no unused-variable warnings) without evaluating it.
#define CASEWORK_ASSERT_UNCHECKED(condition) static_cast<void>(sizeof(!(condition)))

#if defined(CASEWORK_CHECKED) || !defined(NDEBUG)
#define CASEWORK_ASSERT(condition) CASEWORK_ASSERT_CHECKED(condition)
#else
#define CASEWORK_ASSERT(condition) CASEWORK_ASSERT_UNCHECKED(condition)
#endif
