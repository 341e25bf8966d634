#pragma once
// GeneratedGame: the big games that the load and check benchmarks read, written into a folder of their own
// by one generator, so that every figure about a big game is about the same kind of game.
//
// A level is a runner with a chain of entries (one next id misspelt), a dialogue manager with its
// dialogues, a scene manager naming the next level (the last level's misspelt), and `objects` buttons
// whose bindings start dialogues, `dangling` of them by an id nothing defines. Every level includes one
// shared asset file (one of its two assets unused) and one part file (one binding in it dangling, so the
// finding is one for the whole game), and defines an asset of its own (every tenth level's unused).

#include "casework/engine/core/Reflection.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace casework::bench {

/// Level `index` of `scenes` ("S<index>") with `objects` objects, as one scene file's JSON.
Json level(int index, int scenes, int objects, int dangling);

/// A scene "Big" of `roots` top-level objects (texts, images, buttons whose bindings name other roots by
/// id), split into part files of at most `perPart` roots each, as a scene too big for one file is written.
/// Returns the scene file's JSON; the parts go to `dir` as "part<k>.json".
Json rootsScene(const std::filesystem::path& dir, int roots, int perPart);

/// A folder in the temporary folder holding a generated game ("game.json" and its files), removed with
/// the object. With CASEWORK_BENCH_GAMES set, the game is written to that folder's "<tag>" instead and
/// kept, so that the tool can be run on the very game a figure is about.
class GameFolder {
public:
    /// `scenes` levels of `objects` objects each (see level()).
    GameFolder(const std::string& tag, int scenes, int objects, int dangling);
    /// One scene of `roots` roots (see rootsScene()).
    GameFolder(const std::string& tag, int roots);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    std::filesystem::path manifest() const { return dir_ / "game.json"; }
    /// The bytes of every file of the game.
    std::size_t sourceBytes() const;

private:
    explicit GameFolder(const std::string& tag);
    std::filesystem::path dir_;
    bool keep_ = false;
};

} // namespace casework::bench
