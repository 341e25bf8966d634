#pragma once
// The tool's exit codes (documented in docs/player.md and `casework --help`).

namespace casework::exit_code {
inline constexpr int kDone = 0;        ///< finished; the transcript matches --expect when given
inline constexpr int kDiffers = 1;     ///< the transcript differs from --expect
inline constexpr int kUsage = 2;       ///< bad command line
inline constexpr int kBadData = 65;    ///< errors in the game's files or in the timeline
inline constexpr int kCannotOpen = 66; ///< the manifest, timeline or expected transcript cannot be read
inline constexpr int kIoError = 74;    ///< the progress store or the analytics file failed
} // namespace casework::exit_code
