// Lint rules about routing: every scene a level goes on to must be in the game's manifest.
#include "casework/lint/LintRules.h"
#include "casework/progress/ScenesManager.h"

#include <fmt/format.h>

namespace casework {
namespace {

void check(const ScenesManager& m, ComponentCheck& check) {
    auto scene = [&](const char* field, const std::string& name) {
        if (name.empty() || check.sceneNames().contains(name)) return;
        check.report("CW105", field, fmt::format("{} \"{}\" is no scene of the game's manifest", field, name),
                     check.sceneNames().hint(name));
    };
    scene("NextLevel", m.NextLevel);
    scene("AdditionalSceneId", m.AdditionalSceneId);
}

const StaticRegistration registered([] {
    LintRules::code({"CW105", "unknown-scene", "a routing target that is not a scene of the manifest"});
    LintRules::on<ScenesManager>(check);
});

} // namespace
} // namespace casework
