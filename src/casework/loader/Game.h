#pragma once
// Game: a game's manifest and every scene it lists, read and checked as a whole; builds a scene into a
// World on demand.
//
//   LoadErrors errors;
//   std::unique_ptr<Game> game = Game::open("examples/demo/game.json", errors);
//   if (!game) { for (auto& e : errors.list()) std::cerr << e.text() << '\n'; return; }
//   World world(game->settings().world);
//   game->attach(world);                 // the scene list and its builder
//   std::string error;
//   world.loadSceneNow(0, error);        // the boot scene
//
// A game that opens has no error in any of its files, so building one of its scenes never fails halfway.
// Every file it reads is a regular file inside the manifest's folder (symlinks resolved first), of at most
// kMaxFileBytes; docs/reliability.md lists every limit.
// The format is documented in docs/scene-format.md.

#include "casework/engine/core/World.h"
#include "casework/engine/services/AdsSdk.h"
#include "casework/loader/LoadError.h"
#include "casework/loader/SceneModel.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace casework {

/// The ranges that the manifest's settings are checked against: wide enough for any real game, narrow
/// enough that a run stays finite (a frame time of 1e-300 would play an hour in billions of frames) and
/// that every value fits the type that holds it. docs/scene-format.md lists them.
struct ManifestLimits {
    static constexpr double kMinSeconds = 0.001;             ///< frameTime, fixedDeltaTime: at least 1 ms
    static constexpr double kMaxSeconds = 1.0;               ///< ... and at most 1 s
    static constexpr std::uint64_t kMaxFixedSteps = 1000;    ///< maxFixedStepsPerFrame: 1 to this
    static constexpr std::uint64_t kMaxScreenPixels = 16384; ///< screen width and height: 1 to this
    /// The name makes the default progress file "NAME.prefs", so it is a plain file name: 1 to this many
    /// bytes, no '/', '\' or control characters, not starting with '.'.
    static constexpr std::size_t kMaxNameBytes = 64;
    /// readingSpeed: characters a second, above 0 and at most this (no one reads faster).
    static constexpr double kMaxReadingSpeed = 100.0;
};

struct GameSettings {
    WorldSettings world;     ///< fixed step (0.001 to 1 s), screen size, seed
    float frameTime = 0.02f; ///< seconds per frame of a headless run (0.001 to 1)
    AdsSettings ads;         ///< account settings of the advertising service (secret: never printed)
    /// Characters a second (spaces included) the game expects its players to read, which `casework check`
    /// holds every speech's time on screen against (CW803); 0, the default, checks nothing. It does not
    /// change how a game plays.
    float readingSpeed = 0.0f;
};

class SceneReader;
class SourceOverlay;

class Game {
public:
    ~Game();
    /// Reads the manifest and every file of the game, and checks all of it without building anything.
    /// Returns null when anything is wrong; `errors` then holds every problem found. A file that `overlay`
    /// holds is read from it instead of the disk (an editor's unsaved documents); the overlay must
    /// outlive the game.
    static std::unique_ptr<Game> open(const std::filesystem::path& manifest, LoadErrors& errors,
                                      const SourceOverlay* overlay = nullptr);

    /// Shown one scene of a game that openEach() holds only that scene of.
    using SceneVisit = std::function<void(const Game& game, int index)>;
    /// As open(), in the memory of one scene instead of the whole game: the scenes are read and checked one
    /// at a time, each shown to `visit` (game.scene(index), inspect(index) and every scene name are there
    /// to read) while no file read so far has an error, then released with the files it was read from.
    /// Returns null with the errors open() finds, in its order, or a game whose scene names and settings
    /// remain but which holds no scene (scene(), build() and inspect() are then not to be called). For a
    /// pass over every scene of a big game that then ends (`casework check`).
    static std::unique_ptr<Game> openEach(const std::filesystem::path& manifest, LoadErrors& errors,
                                          const SceneVisit& visit);

    /// The game's name from the manifest.
    const std::string& name() const { return name_; }
    const GameSettings& settings() const { return settings_; }
    /// Scene names in build order (index 0 is the boot scene).
    const std::vector<std::string>& sceneNames() const { return sceneNames_; }
    /// The composed model of scene `index` (for tools and measurements).
    const SceneModel& scene(int index) const { return *scenes_.at(static_cast<std::size_t>(index)); }

    /// The translation of a line id, or null to keep the authored text.
    using TextLookup = std::function<const std::string*(const std::string& lineId)>;
    /// Plays the game in another language: every scene built from now on shows `lookup`'s text for each
    /// speech and answer whose line id it translates (loadLocale in casework/locale/Translation.h reads a
    /// table and reports the lines that keep their authored text). Typing and lengths follow the new text.
    /// The authored files, and what is read from them for messages, stay as they are.
    void translate(const TextLookup& lookup);

    /// Installs the scene list and a builder into `world`, which must not outlive this game.
    void attach(World& world) const;
    /// Builds scene `index` into `world`: called by the builder that attach() installs, inside the world's
    /// scene load. False, with the first problem in `error`, if it cannot.
    bool build(World& world, int index, std::string& error) const;
    /// Builds scene `index` into a scratch world and shows the built records to `look` before any script
    /// of the scene is created (no script runs); the scene is then discarded. For tools that read a scene
    /// as the game would play it, with every reference resolved.
    void inspect(int index, const std::function<void(const SceneModel&, const SceneReader&)>& look) const;

private:
    Game() = default;
    /// open() and openEach() (`visit` null: every scene is kept).
    static std::unique_ptr<Game> read(const std::filesystem::path& manifest, LoadErrors& errors,
                                      const SourceOverlay* overlay, const SceneVisit* visit);
    struct OpenState;
    /// Composes and checks scene `k` of the manifest into scenes_[k] (null when its file cannot be read).
    void readScene(std::size_t k, const SourceFile& manifest, OpenState& state);
    /// Reads the manifest by its one description (ManifestKeys.h); every problem goes to `errors`.
    void readManifest(const SourceFile& file, LoadErrors& errors);
    void readScenes(const SourceFile& file, const Json& scenes, LoadErrors& errors);

    std::unique_ptr<SourceFiles> files_;
    std::string name_;
    GameSettings settings_;
    std::vector<std::filesystem::path> scenePaths_;
    std::vector<std::size_t> sceneListIndex_; ///< where each of scenePaths_ is in the manifest's "scenes"
    std::vector<std::string> sceneNames_;
    std::vector<std::unique_ptr<SceneModel>> scenes_;
};

} // namespace casework
