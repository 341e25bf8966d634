// A host that plays a game made of scene files: open its manifest, build its scenes into a world, play
// frames, and read what the player would see.
//
//   embed-game examples/demo/game.json
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/ui/UiText.h"
#include "casework/loader/Game.h"

#include <cstdio>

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
    for (int frame = 0; frame < 100; ++frame)
        world.frame(game->settings().frameTime);
    std::printf("scene: %s\n", world.activeSceneName().c_str());
    if (casework::SceneObject* hint = world.findByPath("Canvas/Hint"))
        if (const casework::UiText* text = hint->get<casework::UiText>())
            std::printf("Canvas/Hint: %s\n", text->textUtf8().c_str());
    return 0;
}
