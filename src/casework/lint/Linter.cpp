#include "casework/lint/Linter.h"

#include "casework/lint/AssetFindings.h"
#include "casework/lint/SceneLint.h"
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
    AssetFindings assets;
    for (int index = 0; index < static_cast<int>(game_.sceneNames().size()); ++index) {
        assets.scan(game_.scene(index));
        game_.inspect(index, [&](const SceneModel& model, const SceneReader& reader) {
            std::vector<Finding> scene;
            SceneLint(model, reader, sceneNames, game_.settings(), scene).run();
            std::stable_sort(scene.begin(), scene.end(), [](const Finding& a, const Finding& b) {
                return std::tie(a.file, a.at.line, a.at.column) < std::tie(b.file, b.at.line, b.at.column);
            });
            // A part that several scenes include reports its findings once.
            for (Finding& f : scene)
                if (seen.insert(f.code + '\n' + f.file + '\n' + f.path + '\n' + f.message).second)
                    out.push_back(std::move(f));
        });
    }
    for (Finding& f : assets.findings())
        out.push_back(std::move(f));
    return out;
}

} // namespace casework
