// A host that plays a game made of scene files: open its manifest, build its scenes into a world, play
// frames with the player's touches, and read what the player would see.
//
//   embed-game examples/demo/game.json
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/Touch.h"
#include "casework/engine/core/World.h"
#include "casework/engine/ui/UiText.h"
#include "casework/loader/Game.h"

#include <cstdio>
#include <string>

namespace {

// The text of the UiText at `path`, or empty when there is none.
std::string textAt(const casework::World& world, const char* path) {
    const casework::SceneObject* object = world.findByPath(path);
    const casework::UiText* text = object ? object->get<casework::UiText>() : nullptr;
    return text ? text->textUtf8() : std::string();
}

// A speech still typing hides its rest in a transparent colour tag; without one it is fully shown.
bool fullyTyped(const std::string& text) {
    return !text.empty() && text.find("<color=") == std::string::npos;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: embed-game GAME\n");
        return 2;
    }
    casework::LoadErrors errors;
    std::unique_ptr<casework::Game> game = casework::Game::open(argv[1], errors);
    if (!game) {
        for (const casework::LoadError& e : errors.list())
            std::fprintf(stderr, "%s\n", e.text().c_str());
        return 65;
    }
    casework::World world(game->settings().world);
    game->attach(world);
    std::string error;
    if (!world.loadSceneNow(0, error)) { // the boot scene, which opens the saved one
        std::fprintf(stderr, "%s\n", error.c_str());
        return 65;
    }
    const glm::vec2 centre = glm::vec2(world.screenSize()) * 0.5f;
    for (int frame = 1; frame <= 100; ++frame)
        world.frame(game->settings().frameTime);
    std::printf("scene: %s\n", world.activeSceneName().c_str());
    std::printf("Canvas/Hint: %s\n", textAt(world, "Canvas/Hint").c_str());

    // A tap on the case file: a finger down in one frame and lifted in the next, as a touch screen
    // reports it. The story then plays on until the witness's first line is typed out.
    const casework::Touch down{1, casework::TouchPhase::Began, centre};
    const casework::Touch up{1, casework::TouchPhase::Ended, centre};
    world.touches().setTouches({&down, 1});
    world.frame(game->settings().frameTime);
    world.touches().setTouches({&up, 1});
    world.frame(game->settings().frameTime);
    world.touches().setTouches({});
    for (int frame = 103; frame <= 1000; ++frame) {
        world.frame(game->settings().frameTime);
        const std::string line = textAt(world, "DialogCanvas/WitnessBox/Text");
        if (!fullyTyped(line)) continue;
        std::printf("frame %d, DialogCanvas/WitnessBox/Text: %s\n", frame, line.c_str());
        return 0;
    }
    std::fprintf(stderr, "the witness never spoke\n");
    return 1;
}
