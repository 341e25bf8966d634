// casework explore on copies of the demo with a planted fault: a dead entry id and a level whose only way on
// is an ad that never fills are found as soft-locks, each with a minimised timeline that replays to the same
// stall; the report does not depend on the number of worker processes.
#include "casework/loader/Game.h"
#include "support/ToolFixture.h"
#include "tool/ExploreReport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace casework;

class Explore : public test::ToolFixture {
protected:
    // A copy of the demo whose `file` (relative to the game folder) has `from` replaced by `to`, and its
    // lines that start with one of `drop` left out.
    std::filesystem::path plant(const std::string& file, const std::string& from, const std::string& to,
                                const std::vector<std::string>& drop = {}) {
        const std::filesystem::path demo = dir_ / "demo";
        std::filesystem::copy(CASEWORK_SOURCE_DIR "/examples/demo", demo,
                              std::filesystem::copy_options::recursive);
        std::string text = test::readAll(demo / file);
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        std::istringstream in(text);
        std::string kept;
        std::size_t dropped = 0;
        for (std::string line; std::getline(in, line);) {
            const bool drops = std::any_of(drop.begin(), drop.end(),
                                           [&](const std::string& d) { return line.rfind(d, 0) == 0; });
            dropped += drops;
            if (!drops) kept += line + "\n";
        }
        EXPECT_EQ(dropped, drop.size());
        std::ofstream(demo / file) << kept;
        return demo / "game.json";
    }
    // The report of `explore GAME FLAGS` written to `out`; a stall of 10 seconds is a soft-lock unless
    // FLAGS give --seconds.
    nlohmann::json explore(const std::filesystem::path& game, const std::string& flags,
                           const std::string& out) {
        const test::ToolRun r = run("explore " + game.string() +
                                    (flags.find("--seconds") == std::string::npos ? " --seconds 10" : "") +
                                    " --out " + (dir_ / out).string() + " " + flags);
        EXPECT_TRUE(r.code == 0 || r.code == 1) << r.err;
        return nlohmann::json::parse(test::readAll(dir_ / out / "report.json"));
    }
    // The soft-lock found at `where`, with its reproducer's text; fails the test when there is none.
    std::string reproducerAt(const nlohmann::json& report, const std::string& out, const std::string& where) {
        for (const auto& lock : report["softLocks"])
            if (lock["where"] == where) {
                EXPECT_TRUE(lock["reproduces"].get<bool>());
                EXPECT_LT(lock["kept"].get<int>(), lock["actions"].get<int>());
                return test::readAll(dir_ / out / lock["reproducer"].get<std::string>());
            }
        ADD_FAILURE() << "no soft-lock at " << where << ": " << report["softLocks"].dump();
        return {};
    }
    // Replays a reproducer with the player; returns the traced transcript.
    std::string replay(const std::filesystem::path& game, const std::string& timeline) {
        const test::ToolRun r = run("play " + game.string() + " --fresh --trace --idle 15 --input " +
                                    file("r.timeline", timeline).string());
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    // A generated game: a chain of `depth` questions of `answers` answers each, of which one leads on and
    // the others to a dead end, the last right one to a secret; random play reaches the secret once in
    // answers^depth runs. An entry that nothing leads to has no way in. One wrong answer's text holds
    // markup, which a page must show as text.
    std::filesystem::path chainGame(int depth, int answers) {
        std::string dlg = "@panel answers\n@prefab answerButton\n\n";
        for (int d = 0; d < depth; ++d) {
            dlg += fmt::format("== q{}\nbutler: Question {}? [speed=0.2 nolink]\n", d, d);
            for (int a = 0; a < answers; ++a) {
                const bool right = a == answers - 1 - d;
                const std::string next = !right           ? "wrong"
                                         : d + 1 == depth ? "secret"
                                                          : fmt::format("q{}", d + 1);
                dlg += fmt::format("* {} -> {}\n",
                                   d == 0 && a == 0 ? std::string("<i>Never</i> & then")
                                                    : fmt::format("Answer {}.{}", d, a),
                                   next);
            }
            dlg += "\n";
        }
        dlg += "== wrong [last]\nbutler: No. [speed=0.2 nolink]\n\n== secret [last]\nbutler: The secret. "
               "[speed=0.2 nolink]\n";
        file("chain/scenes/case.dlg", dlg);
        file("chain/game.json", R"({"name": "Chain", "scenes": ["scenes/case.json"]})");
        file("chain/scenes/case.json", R"({"name": "Case", "objects": [
  {"name": "Runner", "components": [{"type": "EventsSystem", "ScenarioIndex": "main",
    "Scenarios": [{"id": "main", "EventsSettings": [
      {"id": "talk", "Event": "dialogs", "NextEventsID": "done",
       "KivoEvents": [{"target": "dialogs", "call": "DialogManager.StartDialog", "arg": "q0"}]},
      {"id": "orphan", "NextEventsID": "done"},
      {"id": "done"}]}]}]},
  {"name": "Voice", "id": "voice", "components": [{"type": "AudioPlayer"}, {"type": "AudioManager", "audioSource": "voice"}]},
  {"name": "Dialogs", "id": "dialogs", "components": [{"type": "DialogManager", "AudioManager": "voice",
    "Executors": [{"id": "butler", "BlackboardText": "speechBox", "Text": "speech"}],
    "Dialogs": {"include": "case.dlg"}}]},
  {"name": "Canvas", "components": [{"type": "UiRect", "size": [1080, 1920]}], "children": [
    {"name": "SpeechBox", "id": "speechBox", "children": [{"name": "Speech", "id": "speech", "components": [{"type": "UiText"}]}]},
    {"name": "Answers", "id": "answers", "components": [{"type": "UiRect", "size": [1000, 1900]}]}]}],
 "templates": [{"name": "AnswerButton", "id": "answerButton", "components": [
   {"type": "UiRect", "size": [900, 130]}, {"type": "UiButton"}, {"type": "UiText"},
   {"type": "AnswerButton", "Text": "answerButton"}]}]})");
        return dir_ / "chain/game.json";
    }
    // A story of `depth` questions of `answers` answers each, every answer leading on, where one answer of
    // each question adds 5 affection: only a player who gives all of them fills the meter (Max 5 * depth)
    // and hears the secret that its OnNextLevel starts.
    std::filesystem::path affectionGame(int depth, int answers) {
        std::string dlg = "@panel answers\n@prefab answerButton\n\n";
        for (int d = 0; d < depth; ++d) {
            dlg += fmt::format("== q{}\nbutler: Question {}? [speed=0.2 nolink]\n", d, d);
            const std::string next = d + 1 == depth ? "end" : fmt::format("q{}", d + 1);
            for (int a = 0; a < answers; ++a)
                dlg +=
                    fmt::format("* Answer {}.{}{} -> {}\n", d, a, a == answers - 1 - d ? " (+5)" : "", next);
            dlg += "\n";
        }
        dlg += "== end [last]\nbutler: Good night. [speed=0.2 nolink]\n\n== secret\nbutler: The secret. "
               "[speed=0.2 nolink]\n";
        file("fond/scenes/case.dlg", dlg);
        file("fond/game.json", R"({"name": "Fond", "scenes": ["scenes/case.json"]})");
        file("fond/scenes/case.json", fmt::format(R"({{"name": "Case", "objects": [
  {{"name": "Runner", "components": [{{"type": "EventsSystem", "ScenarioIndex": "main",
    "Scenarios": [{{"id": "main", "EventsSettings": [
      {{"id": "talk", "Event": "dialogs", "NextEventsID": "done",
       "KivoEvents": [{{"target": "dialogs", "call": "DialogManager.StartDialog", "arg": "q0"}}]}},
      {{"id": "done"}}]}}]}}]}},
  {{"name": "Voice", "id": "voice", "components": [{{"type": "AudioPlayer"}}, {{"type": "AudioManager", "audioSource": "voice"}}]}},
  {{"name": "Dialogs", "id": "dialogs", "components": [{{"type": "DialogManager", "AudioManager": "voice",
    "Executors": [{{"id": "butler", "BlackboardText": "speechBox", "Text": "speech"}}],
    "Dialogs": {{"include": "case.dlg"}}}}]}},
  {{"name": "Canvas", "components": [{{"type": "UiRect", "size": [1080, 1920]}}], "children": [
    {{"name": "Meter", "id": "meter", "components": [{{"type": "UiRect", "size": [600, 60]}},
      {{"type": "UiSlider", "minValue": 0, "maxValue": {0}, "value": 0}},
      {{"type": "LoveScale", "Slider": "meter", "Speed": 10, "ScoreValueLove": "meterLevel", "Max": {0}, "Min": 0,
       "OnNextLevel": [{{"target": "dialogs", "call": "DialogManager.StartDialog", "arg": "secret"}}]}}],
     "children": [{{"name": "Level", "id": "meterLevel", "components": [{{"type": "UiText"}}]}}]}},
    {{"name": "SpeechBox", "id": "speechBox", "children": [{{"name": "Speech", "id": "speech", "components": [{{"type": "UiText"}}]}}]}},
    {{"name": "Answers", "id": "answers", "components": [{{"type": "UiRect", "size": [1000, 1900]}}]}}]}}],
 "templates": [{{"name": "AnswerButton", "id": "answerButton", "components": [
   {{"type": "UiRect", "size": [900, 130]}}, {{"type": "UiButton"}}, {{"type": "UiText"}},
   {{"type": "AnswerButton", "Text": "answerButton"}}]}}]}})",
                                                  5 * depth));
        return dir_ / "fond/game.json";
    }
    static std::vector<std::string> unreached(const nlohmann::json& report) {
        std::vector<std::string> out;
        for (const auto& u : report["coverage"]["unreached"])
            out.push_back(u["item"].get<std::string>() + " (" + u["why"].get<std::string>() + ")");
        return out;
    }
    static std::string lastLineWith(const std::string& text, const std::string& what) {
        std::string found;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find(what) != std::string::npos) found = line;
        return found;
    }
};

// A story that reached its end (the last scene, its scenario over, nothing left to act on) is told from
// one stuck in the same scene: the finished tutorial ends in every run and passes; without its last
// entry, the quiz step stays on screen after it is won, and that is a soft-lock.
TEST_F(Explore, AnEndedStoryIsNoSoftLockButAStepLeftOnIs) {
    const std::filesystem::path tutorial = dir_ / "tutorial";
    std::filesystem::copy(CASEWORK_SOURCE_DIR "/examples/tutorial", tutorial,
                          std::filesystem::copy_options::recursive);
    const test::ToolRun ended =
        run("explore " + (tutorial / "game.json").string() + " --runs 8 --out " + (dir_ / "ended").string());
    EXPECT_EQ(ended.code, 0) << ended.out << ended.err;
    EXPECT_NE(ended.out.find("story ended at f"), std::string::npos) << ended.out;
    const nlohmann::json report = nlohmann::json::parse(test::readAll(dir_ / "ended/report.json"));
    EXPECT_EQ(report["merged"]["ended"], 8);
    EXPECT_EQ(report["merged"]["softLocks"], 0);

    const std::filesystem::path scene = tutorial / "scenes/case.json";
    std::string text = test::readAll(scene);
    const std::string next = R"(, "NextEventsID": "done")";
    ASSERT_NE(text.find(next), std::string::npos);
    text.erase(text.find(next), next.size());
    std::ofstream(scene) << text;
    const test::ToolRun stuck =
        run("explore " + (tutorial / "game.json").string() + " --runs 8 --out " + (dir_ / "stuck").string());
    EXPECT_EQ(stuck.code, 1) << stuck.out << stuck.err;
    EXPECT_NE(stuck.out.find("soft-lock Case: entry \"quiz\""), std::string::npos) << stuck.out;
}

TEST_F(Explore, ADeadEntryIdIsASoftLockWithAMinimalReproducer) {
    // The witness entry leads nowhere once the dialogue is over.
    const auto game = plant("scenes/level1.json", R"("NextEventsID": "item")", R"("NextEventsID": "itme")");
    const nlohmann::json report = explore(game, "--runs 6", "out");
    const std::string reproducer = reproducerAt(report, "out", "Level1: entry \"witness\"");
    // What it takes: the tap that opens the case and an answer; nothing the bot did on the side.
    EXPECT_NE(reproducer.find("answer \""), std::string::npos) << reproducer;
    EXPECT_EQ(reproducer.find("click Canvas/HintButton"), std::string::npos) << reproducer;
    const std::string played = replay(game, reproducer);
    EXPECT_NE(played.find("advance from entry \"witness\""), std::string::npos);
    EXPECT_EQ(played.find("entry \"item\" started"), std::string::npos);
}

// Stopped by SIGINT or SIGTERM, the exploration writes the report of the runs it finished, marked
// incomplete, and exits as the signal would; what an earlier exploration left in --out is gone from the
// start, so it never passes for this one's.
TEST_F(Explore, AStoppedExplorationReportsTheRunsItFinishedAsIncomplete) {
    struct Case {
        const char* signal;
        int code;
    };
    for (const Case& c : {Case{"INT", 130}, Case{"TERM", 143}}) {
        const std::filesystem::path out = dir_ / c.signal;
        file(std::string(c.signal) + "/report.json", R"({"game": "old", "complete": true})");
        file(std::string(c.signal) + "/softlock-run7.timeline", "# an old finding\n");
        const std::string err = (dir_ / "err").string();
        const int status = std::system(
            ("cd " CASEWORK_SOURCE_DIR " && timeout --preserve-status -s " + std::string(c.signal) +
             " 3 " CASEWORK_TOOL " explore examples/demo/game.json --jobs 2 --runs 1000000 --out " +
             out.string() + " >/dev/null 2>" + err)
                .c_str());
        const test::ToolRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", test::readAll(err)};
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(std::string("stopped by SIG") + c.signal), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out / "softlock-run7.timeline"));
        const nlohmann::json report =
            nlohmann::json::parse(test::readAll(out / "report.json"), nullptr, false);
        ASSERT_TRUE(report.is_object()) << test::readAll(out / "report.json");
        EXPECT_EQ(report["game"], "Demo");
        EXPECT_EQ(report["complete"], false);
        EXPECT_EQ(report["stoppedBy"], std::string("SIG") + c.signal);
        EXPECT_EQ(report["merged"]["crashes"], 0) << "the workers it ended are no crashes";
        EXPECT_GT(report["runs"].size(), 0u);
        EXPECT_LT(report["runs"].size(), 1000000u);
    }
}

// The report, byte for byte, whether the runs play in this process (--jobs 1, or where no worker process
// can be started, as in a browser) or on workers.
TEST_F(Explore, AnAdThatNeverFillsIsFoundAndTheReportIsTheSameForAnyNumberOfWorkers) {
    // Level1's witness takes only the answer that needs a video.
    const auto game = plant("parts/dialogue-level1.dlg", "== l1-ask", "== l1-ask",
                            {"* Calm down and tell me more.", "* You are lying!"});
    const nlohmann::json one = explore(game, "--runs 12 --seed 1 --jobs 1", "one");
    const nlohmann::json eight = explore(game, "--runs 12 --seed 1 --jobs 8", "eight");
    EXPECT_EQ(test::readAll(dir_ / "one/report.json"), test::readAll(dir_ / "eight/report.json"));

    // No process left to fork: the limit binds an unprivileged user, so root plays as nobody. Under an
    // emulator the limit would starve the emulator's own threads instead.
    if (!CASEWORK_TOOL_EMULATED) {
        std::filesystem::create_directories(dir_ / "nofork");
        std::filesystem::permissions(dir_ / "nofork", std::filesystem::perms::all);
        const std::string err = (dir_ / "nofork-err").string();
        const int status =
            std::system((std::string("cd " CASEWORK_SOURCE_DIR " && timeout " CASEWORK_TOOL_TIMEOUT " ") +
                         (geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
                         "prlimit --nproc=1 " CASEWORK_TOOL " explore " + game.string() +
                         " --seconds 10 --runs 12 --seed 1 --jobs 4 --out " + (dir_ / "nofork").string() +
                         " >/dev/null 2>" + err)
                            .c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << test::readAll(err);
        EXPECT_NE(test::readAll(err).find("cannot start worker processes"), std::string::npos)
            << test::readAll(err);
        EXPECT_EQ(test::readAll(dir_ / "nofork/report.json"), test::readAll(dir_ / "one/report.json"));
    }
    const std::string reproducer = reproducerAt(one, "one", "Level1: entry \"witness\"");
    EXPECT_EQ(reproducer, reproducerAt(eight, "eight", "Level1: entry \"witness\""));
    EXPECT_NE(reproducer.find("ads fill off"), std::string::npos) << reproducer;
    const std::string played = replay(game, reproducer);
    EXPECT_NE(lastLineWith(played, "scene: ").find("Level1"), std::string::npos);
    EXPECT_NE(lastLineWith(played, "EventsSystem: entry ").find("entry \"witness\" started"),
              std::string::npos);
    EXPECT_NE(lastLineWith(played, "ads: ").find("load failed"), std::string::npos);
}

} // namespace

namespace {

// The done-when of the guided search: on a chain of 4 questions of 12 answers (the secret is one random run
// in 20,736), the guided search reaches everything that has a way in within its budget of 4,000 runs (it
// stops there by itself: --until-covered), where 4,000 random runs of the same seed do not; what stays
// unreached is named with why. The guided report, like the random one, is the same for any number of
// workers.
TEST_F(Explore, TheGuidedSearchReachesARareBranchThatRandomRunsMiss) {
    const auto game = chainGame(4, 12);
    const nlohmann::json guided = explore(game, "--until-covered --runs 4000 --jobs 4", "guided");
    EXPECT_TRUE(guided["guided"].get<bool>());
    EXPECT_LT(guided["runs"].size(), 4000u) << "stopped once everything with a way in was reached";
    EXPECT_EQ(unreached(guided),
              std::vector<std::string>{"Case: Runner/EventsSystem Scenarios[0].EventsSettings[1] (no way in: "
                                       "nothing starts it)"});
    EXPECT_EQ(guided["coverage"]["items"].value("Case: Dialogs/DialogManager Dialogs[5]", 0) > 0, true)
        << "the secret";
    const nlohmann::json one = explore(game, "--until-covered --runs 4000 --jobs 1", "guided1");
    EXPECT_EQ(test::readAll(dir_ / "guided/report.json"), test::readAll(dir_ / "guided1/report.json"));

    const nlohmann::json random = explore(game, "--runs 4000 --jobs 4", "random");
    const std::vector<std::string> missed = unreached(random);
    EXPECT_NE(std::find(missed.begin(), missed.end(),
                        "Case: Dialogs/DialogManager Dialogs[5] (not reached by these runs)"),
              missed.end());
    EXPECT_GT(missed.size(), 1u);
}

// Content that only a full affection meter leads to (the meter's OnNextLevel starts it) is named as behind
// an affection level when no run gets there: 4,000 random runs of seed 1 miss the four right answers of
// twelve (one run in 20,736). The guided search, rewarded for every new highest stored affection, climbs
// to it an answer at a time within the same budget (seed 1: 3,008 runs), to the same report for any
// number of workers (the peaks cross from the workers). A player who gives the answers hears the secret.
TEST_F(Explore, WhatOnlyAFullAffectionMeterStartsIsBehindAnAffectionLevel) {
    const auto game = affectionGame(4, 12);
    const std::vector<std::string> behind = {
        "Case: Dialogs/DialogManager Dialogs[5] (behind an affection level)",
        "Case: Dialogs/DialogManager Dialogs[5].Speechs[0] (behind an affection level)"};
    EXPECT_EQ(unreached(explore(game, "--runs 4000 --jobs 4", "random")), behind);
    const nlohmann::json guided = explore(game, "--until-covered --runs 4000 --jobs 4", "guided");
    EXPECT_LT(guided["runs"].size(), 4000u) << "stopped once everything with a way in was reached";
    EXPECT_EQ(unreached(guided), std::vector<std::string>{});
    EXPECT_GT(guided["coverage"]["items"].value("Case: Dialogs/DialogManager Dialogs[5]", 0), 0)
        << "the secret";
    explore(game, "--until-covered --runs 4000 --jobs 1", "guided1");
    EXPECT_EQ(test::readAll(dir_ / "guided/report.json"), test::readAll(dir_ / "guided1/report.json"));

    std::string timeline;
    for (int d = 0; d < 4; ++d)
        timeline += fmt::format("{}until active Canvas/Answers/AnswerButton\n+0.10 answer \"Answer {}.{}\"\n",
                                d == 0 ? "" : fmt::format("until dialogue \"q{}\" done\n", d - 1), d, 11 - d);
    const std::string coverage = (dir_ / "fond.json").string();
    const test::ToolRun played = run("play " + game.string() + " --fresh --seconds 30 --input " +
                                     file("fond.timeline", timeline).string() + " --coverage " + coverage);
    ASSERT_EQ(played.code, 0) << played.err;
    const nlohmann::json reached = nlohmann::json::parse(test::readAll(coverage))["scenes"]["Case"];
    EXPECT_NE(std::find(reached.begin(), reached.end(), "Dialogs/DialogManager Dialogs[5]"), reached.end())
        << reached;
}

} // namespace

namespace {

// What the scripts say no run reaches holds only while nothing in the game could make it happen: a
// threshold a restart can meet, a call anywhere that turns the additional scene off or counts a level, a
// third frame that can be the answer each open a way the demo as authored does not have.
TEST_F(Explore, AWayTheScriptsSayIsClosedOpensWithWhatCouldOpenIt) {
    const std::string frame2 =
        R"({"name": "Frame2", "id": "fpFrame2", "position": [0, -250, 0], "components": [{"type": "UiRect", )"
        R"("size": [200, 200]}, {"type": "UiImage"}, {"type": "UiButton"}, {"type": "Cell", "Button": )"
        R"("fpFrame2", "Image": "fpFrame2"}]}, {"name": "FingerprintWrongMark")";
    struct Plant {
        const char* name;
        std::vector<std::array<std::string, 3>> edits; // file, from, to
        std::vector<std::string> opened;               // items no longer said to have no way in
    };
    const std::string l1Bonus = "route Level1 -> Bonus", bonusBonus = "route Bonus -> Bonus",
                      l2L1 = "route Level2 -> Level1",
                      frame0 = "Level1: MinigameCanvas1/Fingerprints/FingerprintСomparison wrong Frames[0]";
    for (
        const Plant& p : std::vector<Plant>{
            {"as authored", {}, {}},
            {"a threshold of 1",
             {{"parts/progress-level2.json", R"("InvokeAdditionalScene": 0)",
               R"("InvokeAdditionalScene": 1)"}},
             {l2L1}},
            {"a call that turns the additional scene off",
             {{"scenes/level2.json", R"({"target": "level", "call": "LevlEvent.RestartLevel"},)",
               R"({"target": "level", "call": "LevlEvent.RestartLevel"}, {"target": "level", "call": )"
               R"("LevlEvent.SetAdditionalScene", "arg": false},)"}},
             {l2L1}},
            {"a call that counts a level",
             {{"scenes/bonus.json", R"("KivoEvents": [{"target": "level", "call": "LevlEvent.EndLevel"}])",
               R"("KivoEvents": [{"target": "level", "call": "LevlEvent.AddLevelCount"}, {"target": "level", )"
               R"("call": "LevlEvent.EndLevel"}])"}},
             {l1Bonus, bonusBonus}},
            {"three frames",
             {{"parts/minigames-level1.json", R"("Frames": ["fpFrame0", "fpFrame1"])",
               R"("Frames": ["fpFrame0", "fpFrame1", "fpFrame2"])"},
              {"parts/minigames-level1.json", R"({"name": "FingerprintWrongMark")", frame2}},
             {frame0}}}) {
        std::filesystem::remove_all(dir_ / "demo");
        std::filesystem::copy(CASEWORK_SOURCE_DIR "/examples/demo", dir_ / "demo",
                              std::filesystem::copy_options::recursive);
        for (const auto& [name, from, to] : p.edits) {
            std::string text = test::readAll(dir_ / "demo" / name);
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << p.name << ": " << from;
            text.replace(at, from.size(), to);
            std::ofstream(dir_ / "demo" / name) << text;
        }
        LoadErrors errors;
        const std::unique_ptr<Game> game = Game::open(dir_ / "demo/game.json", errors);
        ASSERT_TRUE(game) << p.name;
        std::map<std::string, std::string> why;
        for (const ExploreItem& item : exploreItems(*game))
            why[item.item] = item.why;
        for (const std::string& item : {l1Bonus, bonusBonus, l2L1, frame0}) {
            const bool opened = std::find(p.opened.begin(), p.opened.end(), item) != p.opened.end();
            EXPECT_EQ(why.at(item).empty(), opened) << p.name << ": " << item << ": " << why.at(item);
        }
    }
}

// On the demo (seed 1), the guided search reaches every item that has a way in within a budget of 384 runs,
// and stops there (--until-covered); random runs at the same budget miss one (a pulse game skipped, which
// takes a tap at an odd moment). What stays unreached cannot happen, each for the reason given: with two
// frames, the fingerprints' answer is always frame 0, and the level holders' thresholds fix where each
// level goes (Level1 and Bonus count once and need 2, Level2 needs 0). Random runs pick every detainee of
// the line-up.
TEST_F(Explore, OnTheDemoTheGuidedSearchReachesEveryReachableItemAndRandomRunsDoNot) {
    const std::filesystem::path demo = CASEWORK_SOURCE_DIR "/examples/demo/game.json";
    const nlohmann::json report = explore(demo, "--until-covered --runs 384 --jobs 4 --seconds 30", "guided");
    EXPECT_LT(report["runs"].size(), 384u);
    const std::string counted = "the additional scene comes after 2 counted levels (InvokeAdditionalScene) "
                                "and one scene counts once";
    const std::vector<std::string> guided = unreached(report);
    EXPECT_EQ(
        guided,
        (std::vector<std::string>{
            "Level1: MinigameCanvas1/Fingerprints/FingerprintСomparison wrong Frames[0] (no way in: frame "
            "0 is the matching frame whenever there are two)",
            "route Level1 -> Bonus (no way in: " + counted + ")",
            "route Level2 -> Level1 (no way in: every win goes to the additional scene Bonus "
            "(InvokeAdditionalScene 0))",
            "route Bonus -> Bonus (no way in: " + counted + ")"}));
    const std::vector<std::string> random =
        unreached(explore(demo, "--runs 384 --jobs 4 --seconds 30", "random"));
    for (const std::string& item : guided)
        EXPECT_NE(std::find(random.begin(), random.end(), item), random.end()) << item;
    const std::string skipped = "Level1: MinigameCanvas1/PulseGame/Pulse skipped (not reached by these runs)";
    EXPECT_EQ(std::find(guided.begin(), guided.end(), skipped), guided.end());
    EXPECT_NE(std::find(random.begin(), random.end(), skipped), random.end());
    // The line-up's cells share one name: the bot clicks each by its indexed path, so every wrong pick is
    // played, not the first cell's over and over.
    for (const std::string& item : random)
        EXPECT_EQ(item.find("Identikit wrong Detainees"), std::string::npos) << item;
}

// A run that breaks a check stops there and is reported with a shrunk timeline that `play` replays to the
// same break: a stored value past its bound, a scene loaded before the one it must follow.
TEST_F(Explore, ABrokenCheckComesWithAMinimalTimelineThatBreaksItAgain) {
    const std::filesystem::path demo = CASEWORK_SOURCE_DIR "/examples/demo/game.json";
    struct Case {
        const char* check;
        const char* detailStart; // of the report's detail
        const char* replayShows; // the last scene or value line of the replay starts so
    };
    for (const Case& c :
         {Case{"affection <= 15", "ValueLoveScale = ", "prefs: ValueLoveScale = "},
          Case{"never scene Level2 before Bonus", "Level2 loaded before Bonus", "scene: Level2"}}) {
        // A check takes one word of the command line: GAME after it is no second check.
        const test::ToolRun r = run("explore --check \"" + std::string(c.check) + "\" " + demo.string() +
                                    " --runs 2 --jobs 2 --out " + (dir_ / "checks").string());
        EXPECT_EQ(r.code, 1) << r.err;
        const nlohmann::json report = nlohmann::json::parse(test::readAll(dir_ / "checks/report.json"));
        ASSERT_EQ(report["broken"].size(), 1u) << c.check;
        const auto& broken = report["broken"][0];
        EXPECT_EQ(broken["check"], c.check);
        EXPECT_EQ(broken["detail"].get<std::string>().rfind(c.detailStart, 0), 0u) << broken["detail"];
        EXPECT_TRUE(broken["reproduces"].get<bool>());
        EXPECT_LT(broken["kept"].get<int>(), broken["actions"].get<int>());
        EXPECT_EQ(report["ends"]["broken"], 2);
        const std::string reproducer =
            test::readAll(dir_ / "checks" / broken["reproducer"].get<std::string>());
        const std::string played = replay(demo, reproducer);
        std::string last;
        std::istringstream in(played);
        for (std::string line; std::getline(in, line);)
            if (line.find("prefs: ValueLoveScale = ") != std::string::npos ||
                line.find("scene: ") != std::string::npos)
                last = line;
        if (std::string(c.check).rfind("never", 0) == 0) {
            EXPECT_EQ(played.find("scene: Bonus"), std::string::npos) << played;
            EXPECT_NE(played.find(c.replayShows), std::string::npos) << played;
        } else {
            const std::size_t at = last.find(c.replayShows);
            ASSERT_NE(at, std::string::npos) << last;
            EXPECT_GT(std::stoi(last.substr(at + std::string(c.replayShows).size())), 15) << last;
        }
    }
}

// Four machines each playing a shard, merged, give the report one machine writes playing them all, with
// the same reproducers.
TEST_F(Explore, FourShardsMergeToTheReportOfOneRun) {
    const auto game = plant("parts/dialogue-level1.dlg", "== l1-ask", "== l1-ask",
                            {"* Calm down and tell me more.", "* You are lying!"});
    explore(game, "--runs 12 --jobs 4", "all");
    std::string shards;
    for (int k = 1; k <= 4; ++k) {
        const nlohmann::json part =
            explore(game, fmt::format("--runs 12 --jobs 2 --shard {}/4", k), fmt::format("s{}", k));
        EXPECT_EQ(part["shard"], fmt::format("{}/4", k));
        EXPECT_EQ(part["runs"].size(), 3u);
        shards += " " + (dir_ / fmt::format("s{}", k) / "report.json").string();
    }
    const test::ToolRun merged = run("explore merge" + shards + " --out " + (dir_ / "merged").string());
    EXPECT_EQ(merged.code, 1) << merged.err; // the soft-lock is in it
    EXPECT_TRUE(test::readAll(dir_ / "merged/report.json") == test::readAll(dir_ / "all/report.json"))
        << "diff " << (dir_ / "merged/report.json").string() << " " << (dir_ / "all/report.json").string();
    const nlohmann::json report = nlohmann::json::parse(test::readAll(dir_ / "all/report.json"));
    ASSERT_FALSE(report["softLocks"].empty());
    for (const auto& lock : report["softLocks"]) {
        const std::string file = lock["reproducer"];
        EXPECT_EQ(test::readAll(dir_ / "merged" / file), test::readAll(dir_ / "all" / file)) << file;
    }
    // A run in two reports is no sharding of one exploration.
    const test::ToolRun twice = run("explore merge" + shards + " " + (dir_ / "s1/report.json").string() +
                                    " --out " + (dir_ / "twice").string());
    EXPECT_EQ(twice.code, 2);
    EXPECT_NE(twice.err.find("is in two of the reports"), std::string::npos) << twice.err;
}

// The page stands alone (no script, style or font fetched from anywhere) and shows authored text as
// text; the JSON report asked for is the report itself.
TEST_F(Explore, ThePageIsSelfContainedAndEscapesAuthoredText) {
    const auto game = chainGame(2, 3);
    explore(game,
            "--runs 20 --jobs 2 --report " + (dir_ / "page.html").string() + " --report " +
                (dir_ / "copy.json").string(),
            "out");
    EXPECT_EQ(test::readAll(dir_ / "copy.json"), test::readAll(dir_ / "out/report.json"));
    const std::string page = test::readAll(dir_ / "page.html");
    EXPECT_EQ(page.rfind("<!doctype html>", 0), 0u);
    for (const char* never : {"http:", "https:", "src=", "<script", "<link", "@import", "<i>Never"})
        EXPECT_EQ(page.find(never), std::string::npos) << never;
    EXPECT_NE(page.find("&lt;i&gt;Never&lt;/i&gt; &amp; then"), std::string::npos);
    for (const char* shows :
         {"How runs ended", "Runs reaching each scene", "Ads watched per session",
          "Coverage on the story graph", "class=\"node miss\"", "no way in: nothing starts it"})
        EXPECT_NE(page.find(shows), std::string::npos) << shows;
}

} // namespace
