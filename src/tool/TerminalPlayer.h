#pragma once
// TerminalPlayer: `casework play --interactive`: plays a game in the terminal, one command at a time, on
// the simulated clock. Between commands the clock stands still; after each one the game plays on until it
// has shown something and then been quiet for a moment (or has shown nothing for a while). The screen shows
// the story, not the transcript: each speech once it is fully typed, the answers numbered with their
// affection, the ads on screen, the open mini-game and what can be pressed or tapped.
//
// Every command that acts is kept as a timeline line at the frame it ran (`@f512 answer "..."`), so
// `--record FILE` writes a timeline that replays to the same transcript, and `undo` plays the kept lines
// again from the start, without the last one, up to the frame where it was given.

#include "tool/Player.h"

#include <filesystem>
#include <optional>

namespace casework {

class World;

struct InteractiveOptions {
    std::optional<std::filesystem::path> record;     ///< the timeline written as the session goes
    std::optional<std::filesystem::path> transcript; ///< the run's transcript (the screen shows the story)
};

/// What the screen lists that the player can do now, one line each: the answers numbered with their
/// affection, each open mini-game, the buttons to click and what to tap (items while a mini-game takes taps
/// on items, and tap overlays).
std::string terminalScreen(World& world);

/// Plays `play.game` interactively: commands from stdin, the story on stdout. Uses the start progress as
/// `play` does (`--fresh`, `--prefs`), but keeps every write in memory, leaving the store's file untouched.
/// Returns the exit code (ExitCode.h).
int playInteractive(const PlayOptions& play, const InteractiveOptions& options);

} // namespace casework
