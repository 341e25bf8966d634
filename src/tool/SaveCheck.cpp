#include "tool/SaveCheck.h"

#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/Reflection.h"
#include "casework/progress/PrefsKeys.h"

#include <fmt/format.h>

#include <algorithm>

namespace casework {
namespace {

using ReadType = TracedPrefsStore::ReadType;

bool readAs(const TracedPrefsStore::Reads& reads, const std::string& key, ReadType type) {
    const auto it = reads.find(key);
    return it != reads.end() && it->second.contains(type);
}

void keyBreaks(const TracedPrefsStore::Values& save, const ResumedRun& o, const ResumedRun& n,
               std::vector<std::string>& out) {
    for (const auto& [key, value] : save) {
        const ReadType type = storedType(value);
        if (!readAs(o.reads, key, type) || readAs(n.reads, key, type)) continue;
        const auto other = n.reads.find(key);
        if (other == n.reads.end())
            out.push_back(fmt::format("the stored key {} is no longer read ({})", describeStored(key, value),
                                      readTypeName(type)));
        else
            out.push_back(fmt::format(
                "the stored key {} is stored as {} and now read as {} (it gets the default)",
                describeStored(key, value), readTypeName(type), readTypeName(*other->second.begin())));
    }
}

bool hasScene(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void sceneBreaks(const TracedPrefsStore::Values& save, const ResumedRun& o, const ResumedRun& n,
                 std::vector<std::string>& out) {
    if (const auto it = save.find(prefkeys::kCurrentScene); it != save.end())
        if (const auto* name = std::get_if<std::string>(&it->second);
            name && hasScene(o.sceneNames, *name) && !hasScene(n.sceneNames, *name))
            out.push_back(fmt::format("the saved scene name \"{}\" ({}) is no scene of the new version",
                                      *name, prefkeys::kCurrentScene));
    if (const auto it = save.find(prefkeys::kSaveScene); it != save.end())
        if (const int* index = std::get_if<int>(&it->second);
            index && *index > 0 && static_cast<std::size_t>(*index) < o.sceneNames.size() &&
            static_cast<std::size_t>(*index) >= n.sceneNames.size())
            out.push_back(fmt::format("the saved scene index {} = {} ({} in the old version) is past the new "
                                      "version's {} scenes",
                                      prefkeys::kSaveScene, *index,
                                      o.sceneNames[static_cast<std::size_t>(*index)], n.sceneNames.size()));
}

// The name scene `name` of the old version has in the new one: its own, or, when it is gone and the new
// version has a scene at its place in build order that the old one did not have, that scene's (renamed).
std::string inNewVersion(const std::string& name, const ResumedRun& o, const ResumedRun& n) {
    if (hasScene(n.sceneNames, name)) return name;
    const auto at = std::find(o.sceneNames.begin(), o.sceneNames.end(), name);
    const auto index = static_cast<std::size_t>(at - o.sceneNames.begin());
    if (at == o.sceneNames.end() || index >= n.sceneNames.size() ||
        hasScene(o.sceneNames, n.sceneNames[index]))
        return "";
    return n.sceneNames[index];
}

const GoldenRun::LevelMoment* firstWin(const GoldenRun& run) {
    for (const GoldenRun::LevelMoment& m : run.levels)
        if (m.finish && m.result == "Win") return &m;
    return nullptr;
}

// The scene the save resumes in and, up to the route that leaves the level it resumes (where the old run
// wins it), every scene loaded: what the save itself decides. Past that, the timeline decides.
// Returns false when the save does not even resume in the same scene.
bool routeBreaks(const ResumedRun& o, const ResumedRun& n, std::vector<std::string>& out) {
    const auto& a = o.run.scenes;
    const auto& b = n.run.scenes;
    if (a.size() < 2) return true; // the old version opened nothing past its boot scene either
    const GoldenRun::LevelMoment* win = firstWin(o.run);
    std::size_t last = a.size() - 1;
    for (std::size_t k = 1; win && k < a.size(); ++k)
        if (a[k].frame >= win->frame) {
            last = k;
            break;
        }
    for (std::size_t k = 1; k <= last && k < a.size(); ++k) {
        if (k >= b.size()) {
            if (k == 1)
                out.push_back(
                    fmt::format("the save resumes in no scene: the old version opened {}", a[k].name));
            return k > 1;
        }
        if (inNewVersion(a[k].name, o, n) == b[k].name) continue;
        if (k == 1) {
            out.push_back(fmt::format("the save resumes elsewhere: the old version opened {}, the new one {}",
                                      a[k].name, b[k].name));
            return false;
        }
        out.push_back(
            fmt::format("the route leads elsewhere: after {} the old version went to {}, the new one "
                        "to {}",
                        a[k - 1].name, a[k].name, b[k].name));
        return true;
    }
    return true;
}

// Only the level the save resumes in: the ones after it depend on the timeline as much as on the save.
void levelBreaks(const ResumedRun& o, const ResumedRun& n, std::vector<std::string>& out) {
    const GoldenRun::LevelMoment* win = firstWin(o.run);
    if (!win) return;
    for (const GoldenRun::LevelMoment& m : n.run.levels)
        if (m.finish && m.result == "Win" && m.level == win->level) return;
    const std::string why = n.run.failed ? " (the run stopped at " + n.run.endReason + ")" : "";
    out.push_back(fmt::format("the level {} can no longer be finished from this save (the old version won it "
                              "at f{}){}",
                              win->level, win->frame, why));
}

} // namespace

std::string describeStored(const std::string& key, const PrefsValue& value) {
    if (const int* i = std::get_if<int>(&value)) return fmt::format("{} = {}", key, *i);
    return key + " = " + jsonText(Json(std::get<std::string>(value)));
}

std::vector<std::string> saveBreaks(const TracedPrefsStore::Values& save, const ResumedRun& oldRun,
                                    const ResumedRun& newRun) {
    std::vector<std::string> out;
    sceneBreaks(save, oldRun, newRun, out);
    // A save that opens another scene, or none, reads other keys for that alone: its keys tell nothing more.
    if (!routeBreaks(oldRun, newRun, out)) return out;
    keyBreaks(save, oldRun, newRun, out);
    levelBreaks(oldRun, newRun, out);
    return out;
}

} // namespace casework
