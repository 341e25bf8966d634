// The smallest host: a world, one script of the game's own, a few frames.
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"

#include <cstdio>

namespace game {

// A script of the game's own, registered like the library's scripts.
class Blink : public casework::SceneScript {
    CASEWORK_TYPE(Blink, casework::SceneScript)

public:
    float Period = 0.1f;
    int blinks = 0;
    static void describe(casework::TypeBuilder<Blink>& t) {
        t.authored("Period", &Blink::Period);
        t.runtime("blinks", &Blink::blinks);
        t.operation("Toggle", &Blink::Toggle);
    }

protected:
    void onStart() override { invoke("Toggle", Period); }

public:
    void Toggle() {
        ++blinks;
        log().info("blink " + std::to_string(blinks));
        invoke("Toggle", Period);
    }
};

CASEWORK_REGISTER(Blink)

} // namespace game

int main() {
    casework::World world;
    world.log().addSink([](casework::LogLevel, std::string_view line) {
        std::printf("%.*s\n", int(line.size()), line.data());
    });
    world.createObject("Light").add<game::Blink>();
    for (int i = 0; i < 30; ++i)
        world.frame(1.0f / 60.0f);
    return 0;
}
