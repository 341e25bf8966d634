/*
 * Builds synthetic games as JSON in memory and writes them to disk for the load and check
 * benchmarks. Nothing in the generators is random, so equal arguments give equal JSON and figures
 * stay comparable between runs. Both public constructors first delegate to the private one, which
 * picks and creates the folder, then write the scene files and a manifest that names them by
 * relative path. The faults are planted at fixed places, so a change to an id, a count or a loop
 * bound here also changes what the checker finds.
 */
#include "GeneratedGame.h"

#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace casework::bench {
namespace {

// Shared by the entries and the dialogues of a level, so entry e<n> starts the existing dialogue
// d<n>. It must stay above 50, or the misspelt link planted at entry 50 is never generated.
constexpr int kDialogues = 100;

std::string sceneName(int index) {
    return "S" + std::to_string(index);
}

Json binding(const std::string& target, const std::string& call, Json arg) {
    return {{"target", target}, {"call", call}, {"arg", std::move(arg)}};
}

// The temporary stream closes at the end of the statement, so the bytes are on file before
// anything opens or measures it. The stream creates no folders: the parent must exist already.
void write(const std::filesystem::path& file, const Json& json) {
    std::ofstream(file) << json.dump();
}

} // namespace

Json level(int index, int scenes, int objects, int dangling) {
    Json entries = Json::array();
    // Entry 50 links to "e5l", ending in a letter l where "e51" is meant, which breaks the chain
    // at that point.
    for (int e = 0; e < kDialogues; ++e)
        entries.push_back({{"id", "e" + std::to_string(e)},
                           {"NextEventsID", e == 50 ? "e5l" : "e" + std::to_string(e + 1)},
                           {"KivoEvents", Json::array({binding("dialogs", "DialogManager.StartDialog",
                                                               "d" + std::to_string(e))})}});
    Json dialogs = Json::array();
    for (int d = 0; d < kDialogues; ++d)
        dialogs.push_back(
            {{"id", "d" + std::to_string(d)},
             {"ExecutorId", "butler"},
             {"LastDiologue", d + 1 == kDialogues},
             {"Speechs", Json::array({{{"Text", "Line " + std::to_string(d) + " of " + sceneName(index)},
                                       {"AudioLink", false}}})}});
    const bool last = index + 1 == scenes;
    Json list = Json::array(
        {{{"name", "Runner"},
          {"components",
           Json::array({{{"type", "EventsSystem"},
                         {"ScenarioIndex", "main"},
                         {"Scenarios", Json::array({{{"id", "main"}, {"EventsSettings", entries}}})}}})}},
         {{"name", "Dialogs"},
          {"id", "dialogs"},
          {"components", Json::array({{{"type", "DialogManager"},
                                       {"Executors", Json::array({{{"id", "butler"}}})},
                                       {"Dialogs", dialogs}}})}},
         {{"name", "Routing"},
          {"components", Json::array({{{"type", "ScenesManager"},
                                       {"NextLevel", last ? "S0x" : sceneName(index + 1)},
                                       {"AdditionalSceneId", sceneName(0)}}})}},
         {{"include", "../parts/common.json"}}});
    // Counting starts at 4 because the list already holds four items, the include among them,
    // which brings in one object. With 1,000 objects that leaves 996 buttons, and `dangling` can't
    // take effect beyond that number.
    for (int o = 4; o < objects; ++o) {
        // The bad buttons come first: with `dangling` 5, buttons 4 to 8 ask for x4 to x8, which
        // match no dialogue since those all start with "d". Button 9 asks for d9, and button 250
        // wraps round to d50.
        const bool bad = o - 4 < dangling;
        const std::string id = bad ? "x" + std::to_string(o) : "d" + std::to_string(o % kDialogues);
        Json components =
            Json::array({{{"type", "UiText"}, {"text", "Ask " + std::to_string(o)}},
                         {{"type", "UiButton"},
                          {"onClick", Json::array({binding("dialogs", "DialogManager.StartDialog", id)})}}});
        // The only use of the shared "kit" sprite, so a level needs at least five objects for it
        // to count as used.
        if (o == 4) components.push_back({{"type", "UiImage"}, {"sprite", "kit"}});
        // Levels 0, 10, 20 and so on skip this, which leaves their own sprite unused.
        if (o == 5 && index % 10 != 0)
            components.push_back({{"type", "UiImage"}, {"sprite", "own" + sceneName(index)}});
        list.push_back({{"name", "Button"}, {"components", components}});
    }
    return {{"name", sceneName(index)},
            {"include", Json::array({"../assets/shared.json"})},
            {"assets", {{"own" + sceneName(index), {{"type", "Sprite"}}}}},
            {"objects", list}};
}

Json rootsScene(const std::filesystem::path& dir, int roots, int perPart) {
    Json parts = Json::array();
    // `perPart` must be positive or `first` never advances. 40,000 roots at 10,000 each give part0
    // to part3; a remainder goes into a shorter last part.
    for (int first = 0, k = 0; first < roots; first += perPart, ++k) {
        Json objects = Json::array();
        for (int r = first; r < roots && r < first + perPart; ++r) {
            const std::string id = "r" + std::to_string(r);
            // Each root targets the one before it and r0 targets itself, so every id resolves. The
            // first root of a later part reaches into the previous file: r10000 targets r9999.
            const std::string target = "r" + std::to_string(r > 0 ? r - 1 : 0);
            objects.push_back(
                {{"name", "Item"},
                 {"id", id},
                 {"position", {r % 100 * 10.0, r / 100 * 2.0, 0}},
                 {"components",
                  Json::array({{{"type", "UiText"}, {"text", "Item " + id}},
                               {{"type", "UiImage"}, {"color", "#ff8800ff"}},
                               {{"type", "UiButton"},
                                {"onClick", Json::array({binding(target, "SetActive", false)})}}})}});
        }
        const std::string file = "part" + std::to_string(k) + ".json";
        write(dir / file, {{"objects", objects}});
        parts.push_back({{"include", file}});
    }
    return {{"name", "Big"}, {"objects", parts}};
}

GameFolder::GameFolder(const std::string& tag) {
    // An empty variable counts as unset.
    if (const char* keep = std::getenv("CASEWORK_BENCH_GAMES"); keep && *keep) {
        dir_ = std::filesystem::path(keep) / tag;
        keep_ = true;
        // Clears the previous run's game, so that stale files neither mix with the new one nor
        // count in sourceBytes(). Whatever else was in the tag's folder goes too.
        std::filesystem::remove_all(dir_);
    } else {
        // The process id keeps concurrent runs apart. Within one process the tag alone does, so
        // objects alive together need different tags.
        dir_ = std::filesystem::temp_directory_path() /
               ("casework-bench-" + tag + "-" + std::to_string(::getpid()));
    }
    std::filesystem::create_directories(dir_);
}

GameFolder::GameFolder(const std::string& tag, int scenes, int objects, int dangling) : GameFolder(tag) {
    // These names must match the "../assets" and "../parts" includes that level() writes.
    for (const char* folder : {"scenes", "parts", "assets"})
        std::filesystem::create_directories(dir_ / folder);
    write(dir_ / "assets/shared.json",
          {{"assets", {{"kit", {{"type", "Sprite"}}}, {"spare", {{"type", "Material"}}}}}});
    write(dir_ / "parts/common.json",
          {{"objects",
            Json::array(
                {{{"name", "Help"},
                  {"components",
                   Json::array({{{"type", "UiButton"},
                                 {"onClick", Json::array({binding("dialogs", "DialogManager.StartDialog",
                                                                  "help")})}}})}}})}});
    Json names = Json::array();
    for (int s = 0; s < scenes; ++s) {
        const std::string file = "scenes/" + sceneName(s) + ".json";
        write(dir_ / file, level(s, scenes, objects, dangling));
        names.push_back(file);
    }
    write(manifest(), {{"name", "Bench"}, {"scenes", names}});
}

GameFolder::GameFolder(const std::string& tag, int roots) : GameFolder(tag) {
    write(dir_ / "scene.json", rootsScene(dir_, roots, 10000));
    write(manifest(), {{"name", "Bench"}, {"scenes", {"scene.json"}}});
}

GameFolder::~GameFolder() {
    if (!keep_) std::filesystem::remove_all(dir_);
}

// Walks the folder on each call and counts whatever regular files are there, so a caller that puts
// its own file beside the game must remove it first, as CheckPeak does with its report.
std::size_t GameFolder::sourceBytes() const {
    std::size_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}

} // namespace casework::bench
