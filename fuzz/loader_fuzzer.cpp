// The loader from bytes: a game's files (see GameFolder.h) are read, checked and linted as `casework check`
// does; a game that opens then builds every scene and plays a few frames of each, so that whatever the
// checks let through is also safe to build and run.
#include "GameFolder.h"

#include "casework/engine/core/World.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/lint/Linter.h"
#include "casework/loader/Game.h"
#include "tool/PlaySession.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace casework;

// Frames played after each scene is built: enough for Awake, Start and the first updates to run.
constexpr int kFramesPerScene = 5;
// Scenes built per input, however many the manifest lists.
constexpr int kScenesBuilt = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::GameFolder folder;
    LoadErrors errors;
    const std::unique_ptr<Game> game = Game::open(folder.unpack(data, size), errors);
    for (const LoadError& e : errors.list())
        if (e.text().empty()) __builtin_trap(); // every error says something
    if (!game) return 0;
    for (const Finding& f : Linter(*game).run())
        (void)f.text();

    MemoryPrefsStore store;
    PlaySession::StopRules rules;
    PlaySession session(*game, store, Transcript::Options{.trace = true}, {}, rules);
    const int scenes = static_cast<int>(game->sceneNames().size());
    for (int i = 0; i < scenes && i < kScenesBuilt && !session.ended(); ++i) {
        std::string error;
        (void)session.world().loadSceneNow(i, error);
        for (int frame = 0; frame < kFramesPerScene && session.step(); ++frame) {
        }
    }
    return 0;
}
