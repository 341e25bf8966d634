#include "casework/lint/Linter.h"

#include "casework/engine/core/World.h"
#include "casework/lint/SceneLint.h"
#include "casework/lint/UnusedAssets.h"
#include "casework/loader/Game.h"
#include "casework/loader/SceneReader.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

namespace casework {

std::vector<Finding> Linter::run() const {
    std::vector<Finding> out;
    std::unordered_set<std::string> seen;
    NameIndex sceneNames;
    for (const std::string& name : game_.sceneNames())
        sceneNames.add(name);
    UnusedAssets unused;
    for (int index = 0; index < static_cast<int>(game_.sceneNames().size()); ++index) {
        unused.scan(game_.scene(index));
        World world(game_.settings().world);
        // The builder looks at the built scene and then refuses it, so the world discards the scene
        // before any of its scripts is created.
        world.setSceneList(game_.sceneNames(), [&](World& w, int i, std::string& error) {
            LoadErrors errors;
            SceneReader reader(game_.scene(i), &w, errors);
            std::vector<Finding> scene;
            if (reader.run()) SceneLint(game_.scene(i), reader, sceneNames, scene).run();
            std::stable_sort(scene.begin(), scene.end(), [](const Finding& a, const Finding& b) {
                return std::tie(a.file, a.at.line, a.at.column) < std::tie(b.file, b.at.line, b.at.column);
            });
            // A part that several scenes include reports its findings once.
            for (Finding& f : scene)
                if (seen.insert(f.code + '\n' + f.file + '\n' + f.path + '\n' + f.message).second)
                    out.push_back(std::move(f));
            error = "inspected";
            return false;
        });
        std::string ignored;
        world.loadSceneNow(index, ignored);
    }
    for (Finding& f : unused.findings())
        out.push_back(std::move(f));
    return out;
}

} // namespace casework
