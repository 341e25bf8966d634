#pragma once
// deltaDebug: shrinks a failing input to a 1-minimal one by delta debugging (ddmin): it tries chunks of the
// input and their complements, halving the chunk size whenever none of them fails alone, so that a
// reproducer of a hundred actions needs a few dozen replays rather than one per action and pass. The
// explorer shrinks soft-lock, crash and broken-check timelines with it, a line each.

#include <functional>
#include <string>
#include <vector>

namespace casework {

/// True when `candidate` (a subsequence of the input, in its order) still shows the failure.
using StillFails = std::function<bool(const std::vector<std::string>& candidate)>;

/// The lines of `input` that still fail by `fails`, in order: dropping any one more of them makes it pass
/// (1-minimal). `fails(input)` is assumed true and not asked. Each distinct candidate is asked once.
std::vector<std::string> deltaDebug(std::vector<std::string> input, const StillFails& fails);

} // namespace casework
