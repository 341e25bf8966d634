// What the tool prints and stores from bytes it does not choose: a timeline's actions in `play --format
// jsonl` (and in its errors), a key and a value given to `prefs set` and shown back, and a game folder's
// name in `check --format json`. None of them need be UTF-8 or free of control characters; every JSON
// line must still be valid JSON, and nothing may abort.
//
// The input is up to three parts separated by NUL bytes: the timeline, then "KEY\nVALUE", then the name
// of the folder the game is copied into (a '/' in it is dropped: one folder, inside the scratch one).
#include "GameFolder.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/loader/Game.h"
#include "tool/LintCommand.h"
#include "tool/PlaySession.h"
#include "tool/PrefsCommand.h"
#include "tool/Timeline.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace casework;

constexpr std::uint64_t kFrames = 300; // 6 s of the demo: its first scenes and the first dialogue

const Game& demo() {
    static const std::unique_ptr<Game> game = [] {
        LoadErrors errors;
        auto opened = Game::open(CASEWORK_SOURCE_DIR "/examples/demo/game.json", errors);
        if (!opened) std::abort();
        // The commands print their results: the harness checks what it can from here, not the noise.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        return opened;
    }();
    return *game;
}

// Plays `text` as a timeline in JSON lines; each line must parse back as JSON.
void playJsonLines(const Game& game, const std::string& text) {
    Timeline timeline;
    std::vector<std::string> errors;
    if (!timeline.parse(text, "fuzz.timeline", game.settings().frameTime, errors)) return;
    MemoryPrefsStore store;
    PlaySession::StopRules rules;
    rules.frameLimit = kFrames;
    rules.idleSeconds = 10.0;
    Transcript::Options options{.format = Transcript::Format::Jsonl, .trace = true};
    options.onLine = [](const std::string& line) {
        if (!nlohmann::json::accept(line)) std::abort();
    };
    PlaySession session(game, store, options, timeline.entries(), rules);
    while (session.step()) {
    }
    session.finish({"statics"});
}

// `prefs set` of the key and value, then `prefs show` and `prefs get`, on a store in `folder`.
void storeKey(const std::filesystem::path& folder, std::string_view part) {
    const std::size_t nl = part.find('\n');
    PrefsOptions opt;
    opt.game = CASEWORK_SOURCE_DIR "/examples/demo/game.json";
    opt.prefs = folder / "fuzz.prefs";
    opt.key = std::string(part.substr(0, nl));
    opt.value = nl == std::string_view::npos ? "" : std::string(part.substr(nl + 1));
    std::error_code ignored;
    std::filesystem::remove(*opt.prefs, ignored);
    for (PrefsOptions::Action action :
         {PrefsOptions::Action::Set, PrefsOptions::Action::Show, PrefsOptions::Action::Get}) {
        opt.action = action;
        (void)prefsCommand(opt);
    }
}

// `check --format json` of a one-scene game in a folder named by `name`.
void checkInFolder(const std::filesystem::path& scratch, std::string name) {
    std::erase(name, '/');
    if (name.empty() || name == "." || name == ".." || name.size() > 200) return;
    const std::filesystem::path folder = scratch / name;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!std::filesystem::create_directories(folder, ignored)) return;
    std::ofstream(folder / "game.json") << R"({"name": "F", "scenes": ["s.json"]})";
    std::ofstream(folder / "s.json") << R"({"name": "S", "objects": [{"name": "A", "id": "a"}]})";
    CheckOptions opt;
    opt.game = folder / "game.json";
    opt.json = true;
    (void)checkCommand(opt);
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Game& game = demo();
    static fuzz::GameFolder scratch;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\0');
    playJsonLines(game, std::string(input.substr(0, first)));
    if (first == std::string_view::npos) return 0;
    const std::string_view rest = input.substr(first + 1);
    const std::size_t second = rest.find('\0');
    const std::filesystem::path folder = scratch.unpack(nullptr, 0).parent_path();
    storeKey(folder, rest.substr(0, second));
    if (second != std::string_view::npos) checkInFolder(folder, std::string(rest.substr(second + 1)));
    return 0;
}
