// Voice scripts as a voice director runs them: the demo's every voiced line once, actor by actor, with the
// time on screen that the walkthrough played headless measures; the table safe to open in a spreadsheet,
// the screenplay in the format's plain conventions, and a wrong actor or file refused.
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/loader/CsvTable.h"
#include "casework/loader/Game.h"
#include "support/ScreenWatch.h"
#include "support/ToolFixture.h"
#include "tool/PlaySession.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

namespace casework {
namespace {

using test::readAll;
using test::ToolRun;

class VoiceScript : public test::ToolFixture {};

std::vector<CsvRecord> table(const std::string& text) {
    std::vector<CsvRecord> records;
    CsvError error;
    EXPECT_TRUE(CsvTable::parse(text, records, error)) << error.message;
    return records;
}

// "l1-intro.1" -> how long it was on screen each time the demo's walkthrough showed it and took it off.
std::map<std::string, std::vector<test::ScreenWatch::Shown>> walkthroughTimes() {
    LoadErrors errors;
    const std::unique_ptr<Game> game = Game::open(CASEWORK_SOURCE_DIR "/examples/demo/game.json", errors);
    EXPECT_TRUE(game);
    Timeline timeline;
    std::vector<std::string> problems;
    EXPECT_TRUE(timeline.parse(readAll(CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.timeline"),
                               "walkthrough.timeline", game->settings().frameTime, problems));
    MemoryPrefsStore store;
    PlaySession session(*game, store, {}, timeline.entries(), {});
    test::ScreenWatch watch;
    while (session.step())
        watch.after(session.world());
    std::map<std::string, std::vector<test::ScreenWatch::Shown>> out;
    for (const test::ScreenWatch::Shown& s : watch.shown())
        out[fmt::format("{}.{}", s.dialog, s.speech + 1)].push_back(s); // the demo's line ids
    return out;
}

TEST_F(VoiceScript, TheDemosVoicedLinesOnceEachActorByActorWithTheTimeTheWalkthroughMeasures) {
    const ToolRun r = run("strings voice examples/demo/game.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<CsvRecord> rows = table(r.out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"actor", "id", "clip", "file", "text", "before",
                                                        "note", "clip_seconds", "on_screen_seconds"}));
    std::vector<std::string> ids;
    std::map<std::string, std::vector<std::string>> row;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ids.push_back(rows[i].fields[0] + " " + rows[i].fields[1]);
        row[rows[i].fields[1]] = rows[i].fields;
    }
    // Every speech of the demo with a clip, once, the witness's all before the detective's.
    EXPECT_EQ(ids,
              (std::vector<std::string>{"witness l1-intro.1", "witness l1-intro.2", "witness l1-more.1",
                                        "witness l1-angry.1", "witness l2-intro.1", "witness l2-photo.1",
                                        "witness l2-bye.1", "detective l1-ask.1", "detective l2-ask.1"}));
    EXPECT_EQ(row["l1-intro.2"][5], "witness: I heard a scream at midnight.");
    EXPECT_EQ(row["l1-ask.1"][5], "witness: Then the lights went out.");
    EXPECT_EQ(row["l1-more.1"][5], "(player): Calm down and tell me more.");
    EXPECT_EQ(row["l2-photo.1"][6], "sudden recognition, almost a shout");
    EXPECT_EQ(row["l1-intro.1"][2], "voice-l1-witness-1");
    EXPECT_EQ(row["l1-intro.1"][7], "1");

    // The walkthrough plays every one of them; each time one leaves the screen when its dialogue is done
    // with it, it was there as long as the script says (the detective's question stays until answered,
    // which the script leaves open). The witness's refusal is cut short by the badge's video, which ends
    // while her voice still plays: the script gives the time it takes uncut.
    const std::map<std::string, std::vector<test::ScreenWatch::Shown>> measured = walkthroughTimes();
    std::size_t compared = 0;
    for (const auto& [id, fields] : row) {
        SCOPED_TRACE(id);
        const auto it = measured.find(id);
        ASSERT_NE(it, measured.end()) << "the walkthrough never showed it";
        if (fields[8].empty()) {
            EXPECT_EQ(id, "l1-ask.1");
            continue;
        }
        for (const test::ScreenWatch::Shown& s : it->second) {
            EXPECT_EQ(s.cut, id == "l1-angry.1");
            if (s.cut) {
                EXPECT_LT(s.seconds, std::stod(fields[8]));
                continue;
            }
            EXPECT_EQ(fields[8], fmt::format("{:.3f}", s.seconds));
            ++compared;
        }
    }
    EXPECT_GE(compared, 7u); // l2-intro and l2-ask twice, Level2 being played twice
}

TEST_F(VoiceScript, OneActorAsAScreenplay) {
    const ToolRun r = run("strings voice examples/demo/game.json --format fountain --actor detective");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Title: Demo\nCredit: Voice script\n\n"
                     "# DETECTIVE\n\n"
                     "[[l1-ask.1 | clip voice-l1-detective (0.6 s) | on screen until answered]]\n\n"
                     "!After witness: Then the lights went out.\n\n"
                     "DETECTIVE\n(calm, patient)\nDid you see anyone?\n\n"
                     "[[l2-ask.1 | clip voice-l2-detective (0.7 s) | on screen 0.920 s]]\n\n"
                     "!After witness: You came back. Did you find him?\n\n"
                     "DETECTIVE\n(tired, holding out the photo)\nNot yet. Look at this photo.\n\n");
}

TEST_F(VoiceScript, CellsAreQuotedAndNeverReadAsFormulas) {
    file("g/game.json", R"({"name": "G", "scenes": ["s.json"]})");
    file("g/s.json", R"({"name": "S", "assets": {"v": {"type": "AudioClip", "length": 0.5, "file": "v.ogg"}},
  "objects": [{"name": "D", "id": "d", "components": [{"type": "DialogManager",
    "Executors": [{"id": "42"}],
    "Dialogs": [{"id": "x", "ExecutorId": "42", "LastDiologue": true, "OnEndDialog": [{"target": "d", "call": "DialogManager.StartDialog", "arg": "x"}],
      "Speechs": [{"AudioClip": "v", "Text": "=HYPERLINK(\"evil\"), then\nmore", "EndDelay": 1, "Note": "-loud"},
                  {"AudioClip": "v", "Text": "@once\n\nagain", "EndDelay": 1}]}]}]}]})");
    const ToolRun csv = run("strings voice " + (dir_ / "g/game.json").string());
    ASSERT_EQ(csv.code, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "actor,id,clip,file,text,before,note,clip_seconds,on_screen_seconds\r\n"
              "42,,v,v.ogg,\"'=HYPERLINK(\"\"evil\"\"), then\nmore\",\"42: "
              "@once\n\nagain\",\"'-loud\",0.5,1.560\r\n"
              "42,,v,v.ogg,\"'@once\n\nagain\",\"42: =HYPERLINK(\"\"evil\"\"), then\nmore\",,0.5,1.520\r\n");
    // A cue without a letter is forced; a blank line inside a speech is kept as two spaces.
    const ToolRun fountain = run("strings voice " + (dir_ / "g/game.json").string() + " --format fountain");
    EXPECT_NE(fountain.out.find("@42\n(-loud)\n=HYPERLINK(\"evil\"), then\nmore\n\n"), std::string::npos)
        << fountain.out;
    EXPECT_NE(fountain.out.find("@42\n@once\n  \nagain\n\n"), std::string::npos) << fountain.out;

    const ToolRun nobody = run("strings voice " + (dir_ / "g/game.json").string() + " --actor butler");
    EXPECT_EQ(nobody.code, 65);
    EXPECT_EQ(nobody.err, "casework: no voiced line is spoken by \"butler\" (the actors: 42)\n");
    const ToolRun toFile =
        run("strings voice " + (dir_ / "g/game.json").string() + " --out " + (dir_ / "voice.csv").string());
    EXPECT_EQ(toFile.code, 0);
    EXPECT_EQ(readAll(dir_ / "voice.csv"), csv.out);
    const ToolRun unwritable = run("strings voice " + (dir_ / "g/game.json").string() + " --out " +
                                   (dir_ / "no/such/folder/voice.csv").string());
    EXPECT_EQ(unwritable.code, 74);
}

} // namespace
} // namespace casework
