/*
 * Runs the checks scene by scene and gathers their findings. For each scene the asset scan reads
 * the model, then SceneLint works on the built components and fills a list that is sorted and
 * stripped of repeats before it joins the result. The asset findings can only be added at the end,
 * in findings().
 */
#include "casework/lint/Linter.h"

#include "casework/lint/SceneLint.h"
#include "casework/loader/Game.h"
#include "casework/loader/SceneReader.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

namespace casework {

Linter::Linter(const Game& game) : game_(game) {
    for (const std::string& name : game_.sceneNames())
        sceneNames_.add(name);
}

std::vector<Finding> Linter::run() {
    for (int index = 0; index < static_cast<int>(game_.sceneNames().size()); ++index)
        lintScene(index);
    return findings();
}

void Linter::lintScene(int index) {
    assets_.scan(game_.scene(index));
    game_.inspect(index, [&](const SceneModel& model, const SceneReader& reader) {
        std::vector<Finding> scene;
        SceneLint(model, reader, sceneNames_, game_.settings(), scene).run();
        // Sorting covers this scene only, and being stable it keeps findings at the same position
        // in the order they were reported.
        std::stable_sort(scene.begin(), scene.end(), [](const Finding& a, const Finding& b) {
            return std::tie(a.file, a.at.line, a.at.column) < std::tie(b.file, b.at.line, b.at.column);
        });
        // A part that several scenes include reports its findings once.
        for (Finding& f : scene)
            if (seen_.insert(f.code + '\n' + f.file + '\n' + f.path + '\n' + f.message).second)
                out_.push_back(std::move(f));
    });
}

std::vector<Finding> Linter::findings() {
    for (Finding& f : assets_.findings())
        out_.push_back(std::move(f));
    // The set describes what out_ holds, so it is emptied as out_ is moved away.
    seen_.clear();
    return std::move(out_);
}

} // namespace casework
