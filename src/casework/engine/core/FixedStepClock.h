#pragma once
// The step arithmetic of the frame loop, kept as a small pure function so that it can be tested alone.

namespace casework {

struct FixedSteps {
    int steps = 0;            ///< fixed steps to run in this frame
    double accumulator = 0.0; ///< scaled time left over for later frames, seconds
};

/// Adds a frame's scaled time to the accumulator and takes as many whole fixed steps out of it as fit,
/// at most `maxSteps`. When the cap is reached the surplus is dropped, so a host that stalls slows the
/// game down instead of spiralling into ever longer frames. A fixed step of zero or less runs nothing.
constexpr FixedSteps fixedStepsForFrame(double accumulator, double scaledFrameTime, double fixedStep,
                                        int maxSteps) {
    FixedSteps out{0, accumulator + scaledFrameTime};
    if (fixedStep <= 0.0) return out;
    while (out.accumulator >= fixedStep && out.steps < maxSteps) {
        out.accumulator -= fixedStep;
        ++out.steps;
    }
    if (out.accumulator >= fixedStep) out.accumulator = 0.0;
    return out;
}

} // namespace casework
