#include "casework/engine/core/StaticState.h"

#include <vector>

namespace casework {
namespace {
std::vector<StaticState::Reset>& resets() {
    static std::vector<StaticState::Reset> list;
    return list;
}
} // namespace

void StaticState::add(Reset reset) {
    resets().push_back(reset);
}

void StaticState::resetAll() {
    for (Reset r : resets())
        r();
}

} // namespace casework
