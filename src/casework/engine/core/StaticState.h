#pragma once
// Static state of script classes (singletons, carried values) lives for a whole program run. Each class
// registers a function that puts its statics back to their start values; creating a World runs them all,
// so that every World starts like a fresh program (tests rely on that).

namespace casework {

class StaticState {
public:
    using Reset = void (*)();
    static void add(Reset reset);
    static void resetAll();
};

} // namespace casework

#define CASEWORK_STATIC_RESET_CONCAT_INNER(a, b) a##b
#define CASEWORK_STATIC_RESET_CONCAT(a, b) CASEWORK_STATIC_RESET_CONCAT_INNER(a, b)
/// Registers a reset function for a class's statics (in its .cpp file, inside namespace casework).
#define CASEWORK_STATIC_RESET(fn)                                                                            \
    namespace {                                                                                              \
    [[maybe_unused]] const bool                                                                              \
        CASEWORK_STATIC_RESET_CONCAT(staticReset_, __LINE__) = (::casework::StaticState::add(fn), true);     \
    }
