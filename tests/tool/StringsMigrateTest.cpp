// Line ids through a writer's edits of the demo's dialogues: reworded, reordered, split, merged, retyped
// without the id, moved to another file without it. `strings migrate` gives the lost ids back and carries
// the French table along, so that every translation is kept or marked stale, none lost.
#include "DemoVersions.h"
#include "casework/locale/TextLines.h"
#include "tool/LineMatch.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using casework::test::readAll;
using casework::test::ToolRun;

class Migrate : public casework::test::DemoVersions {
protected:
    // id -> translation of every row of a table.
    static std::map<std::string, std::string> translations(const std::string& csv) {
        std::map<std::string, std::string> out;
        std::istringstream in(csv);
        std::string row;
        std::getline(in, row);
        // The demo's rows hold no line break; the translation is the last field, quoted when it has a comma.
        while (std::getline(in, row)) {
            if (!row.empty() && row.back() == '\r') row.pop_back();
            const std::string id = row.substr(0, row.find(','));
            std::string last =
                row.back() == '"' ? row.substr(row.rfind(",\"") + 1) : row.substr(row.rfind(',') + 1);
            out[id] = last;
        }
        return out;
    }
};

TEST_F(Migrate, EveryTranslationOfTheDemoIsKeptOrMarkedStaleThroughAWritersEdits) {
    const std::filesystem::path game = copyDemo("v");
    const std::filesystem::path d = game.parent_path();
    const std::filesystem::path l1 = d / "parts/dialogue-level1.dlg", l2 = d / "parts/dialogue-level2.dlg";
    // Merged: the two lines of l1-intro into one, keeping the first id.
    edit(l1, "I heard a scream at midnight. [", "I heard a scream at midnight, then the lights went out. [");
    edit(l1,
         "witness: Then the lights went out. [voice-l1-witness-2 start=0.1 speed=0.5 end=0.2 id=l1-intro.2 "
         "note=\"quieter, the memory frightens her\"]\n",
         "");
    // Retyped without its id.
    edit(l1,
         "I won't say another word! [voice-l1-angry start=0.2 speed=0.4 end=0.3 id=l1-angry.1 "
         "note=\"offended, cold\"]",
         "I will not say another word! [voice-l1-angry start=0.2 speed=0.4 end=0.3]");
    // Split in two, the first part keeping the id; a line pasted in from the other file without its id.
    edit(l1,
         "witness: A tall man in a grey coat ran past me. [voice-l1-more start=0.2 speed=0.6 end=0.3 "
         "id=l1-more.1 note=\"relieved, the words rush out\"]",
         "witness: A tall man ran past me. [voice-l1-more start=0.2 speed=0.6 end=0.3 id=l1-more.1]\n"
         "witness: He wore a grey coat.\n"
         "witness: Good luck, detective.");
    edit(l2,
         "witness: Good luck, detective. [voice-l2-bye start=0.2 speed=0.4 end=0.3 id=l2-bye.1 "
         "note=\"disappointed, polite\"]",
         "witness: See you. [voice-l2-bye start=0.2 speed=0.4 end=0.3 id=l2-bye.2]");
    // Retyped, and given a new id by the writer.
    edit(l2,
         "You came back. Did you find him? [voice-l2-witness start=0.2 speed=0.6 end=0.3 id=l2-intro.1 "
         "note=hopeful]",
         "You came back. Did you find the man? [voice-l2-witness start=0.2 speed=0.6 end=0.3 id=l2-intro.9]");
    // Reordered: l1-angry before l1-more. Reworded with the ids kept: a speech and an answer.
    const std::string more = "== l1-more [last]\n";
    std::string text = readAll(l1);
    const std::size_t at = text.find(more), angry = text.find("== l1-angry");
    text = text.substr(0, at) + text.substr(angry) + "\n" + text.substr(at, angry - at);
    std::ofstream(l1, std::ios::binary) << text;
    edit(l2, "the man in the grey coat.", "the man in the long grey coat.");
    edit(l2, "* Forget it. -> l2-bye", "* Forget it, then. -> l2-bye");
    ASSERT_EQ(run("check " + game.string()).code, 0) << run("check " + game.string()).err;

    const std::string table = (d / "locale/fr.csv").string();
    const std::string before = readAll(table);
    const ToolRun dry = run("strings migrate examples/demo/game.json " + game.string());
    EXPECT_EQ(dry.code, 0) << dry.err;
    // The lines that went nowhere come last: the one merged into another.
    EXPECT_EQ(
        dry.out,
        "parts/dialogue-level1.dlg:5: l1-intro.1 reworded, id kept, its translations stale\n"
        "parts/dialogue-level1.dlg:15: \"I will not say another word!\" lost its id: it gets l1-angry.1 "
        "back (73% like \"I won't say another word!\"), its translations stale\n"
        "parts/dialogue-level1.dlg:18: l1-more.1 reworded, id kept, its translations stale\n"
        "parts/dialogue-level1.dlg:19: \"He wore a grey coat.\" was split off l1-more.1 (\"A tall man in a "
        "grey coat ran past me.\"): it gets l1-more.1-2 and a copy of its translations, stale\n"
        "parts/dialogue-level1.dlg:20: \"Good luck, detective.\" lost its id: it gets l2-bye.1 back (100% "
        "like \"Good luck, detective.\")\n"
        "parts/dialogue-level2.dlg:5: \"You came back. Did you find the man?\" took the new id "
        "l2-intro.9: the rows of l2-intro.1 (80% like \"You came back. Did you find him?\") follow it, its "
        "translations stale\n"
        "parts/dialogue-level2.dlg:12: l2-ask.a2 reworded, id kept, its translations stale\n"
        "parts/dialogue-level2.dlg:15: l2-photo.1 reworded, id kept, its translations stale\n"
        "parts/dialogue-level1.dlg:5: l1-intro.2 \"Then the lights went out.\" was merged into this line; "
        "its translations stay in each table under l1-intro.2 (fold them in, then remove the row)\n"
        "(nothing written: --write gives the ids and moves the rows)\n");
    EXPECT_EQ(readAll(table), before);

    const ToolRun wrote =
        run("strings migrate examples/demo/game.json " + game.string() + " --write --locale " + table);
    EXPECT_EQ(wrote.code, 0) << wrote.err;
    EXPECT_NE(
        wrote.out.find("parts/dialogue-level1.dlg: 3 line ids given\n" + table + ": 2 rows carried along\n"),
        std::string::npos)
        << wrote.out;
    EXPECT_NE(readAll(l1).find("witness: He wore a grey coat. [id=l1-more.1-2]\n"), std::string::npos);
    // The new line (See you.) is the only one left to give an id to; the ids read back the same.
    EXPECT_EQ(run("strings ids " + game.string()).out, "every line has an id already\n");

    // Every French translation is still in the table, and each one a line of the game still reads.
    const auto old = translations(before), now = translations(readAll(table));
    // The row of the line that took a new id follows it.
    const std::map<std::string, std::string> renamed = {{"l2-intro.1", "l2-intro.9"}};
    for (const auto& [id, translation] : old) {
        const std::string& to = renamed.contains(id) ? renamed.at(id) : id;
        EXPECT_EQ(now.count(to) ? now.at(to) : "(lost)", translation) << id;
    }
    EXPECT_FALSE(now.contains("l2-intro.1"));
    EXPECT_EQ(now.at("l1-more.1-2"), old.at("l1-more.1"));
    const ToolRun check = run("check " + game.string() + " --locale " + table);
    EXPECT_EQ(check.code, 0) << check.err;
    std::vector<std::string> findings;
    std::istringstream lines(check.err);
    for (std::string line; std::getline(lines, line);)
        findings.push_back(line.substr(0, line.find(": \"")));
    // Stale where the text changed, kept where it did not; the merged line's row kept for the translator;
    // the new line (See you., l2-bye.2) has no translation yet.
    EXPECT_EQ(findings, (std::vector<std::string>{
                            (d / "parts/dialogue-level2.dlg").string() + ":18:1: warning[CW501]",
                            table + ":2:1: warning[CW503]",
                            table + ":10:1: warning[CW503]",
                            table + ":8:1: warning[CW503]",
                            table + ":9:1: warning[CW503]",
                            table + ":11:1: warning[CW503]",
                            table + ":14:1: warning[CW503]",
                            table + ":15:1: warning[CW503]",
                            table + ":3:1: warning[CW506]",
                        }))
        << check.err;
}

TEST_F(Migrate, TheUpdatesFrenchTranslationsAreAllKeptTheRewordedOneStale) {
    const std::filesystem::path game = makeV2("v2");
    const std::string table = (game.parent_path() / "locale/fr.csv").string();
    const std::string before = readAll(table);
    const ToolRun r =
        run("strings migrate examples/demo/game.json " + game.string() + " --write --locale " + table);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "parts/dialogue-level1.dlg:5: l1-intro.1 reworded, id kept, its translations stale\n"
              "parts/dialogue-level2.dlg:5: l1-intro.2 moved from parts/dialogue-level1.dlg:6, id kept\n" +
                  table + ": 0 rows carried along\n");
    EXPECT_EQ(readAll(table), before);
    const ToolRun check = run("check " + game.string() + " --locale " + table);
    EXPECT_NE(
        check.err.find(table +
                       ":2:1: warning[CW503]: \"l1-intro.1\" was translated from \"I heard a scream "
                       "at midnight.\", but the line now reads \"I heard a scream just before midnight.\""),
        std::string::npos)
        << check.err;
    // The new answer is the only line without a translation; no row names a line that is gone. (The game's
    // own findings come first: the clip of the line moved to the other file is left unused.)
    EXPECT_TRUE(check.out.ends_with("\n" + table + ": 14 of 15 lines translated, 2 findings\n"))
        << check.out << check.err;
}

// The fates of lines matched without their ids, on a small table of edits.
TEST(LineMatch, UnrelatedLinesAreAddedAndRemovedAndSimilarOnesReworded) {
    using casework::LineChange;
    using casework::TextLine;
    auto line = [](std::string dialog, std::string text, std::string id = "") {
        TextLine l;
        l.dialog = std::move(dialog);
        l.text = std::move(text);
        l.id = std::move(id);
        l.file = "a.dlg";
        return l;
    };
    const std::vector<TextLine> before = {line("d", "The door was open.", "d.1"),
                                          line("d", "Nobody came.", "d.2"),
                                          line("e", "It was raining hard all night.", "e.1")};
    const std::vector<TextLine> after = {line("d", "The door stood open."), line("d", "Where is the cat?"),
                                         line("e", "It was raining hard"), line("e", "all night.")};
    std::vector<std::string> fates;
    for (const LineChange& c : casework::matchLines(before, after))
        fates.push_back(std::string(casework::lineChangeName(c.kind)) + " " +
                        (c.oldLine ? before[*c.oldLine].id : "-") + " " +
                        (c.newLine ? after[*c.newLine].text : "-"));
    EXPECT_EQ(fates, (std::vector<std::string>{
                         "reworded d.1 The door stood open.", "added - Where is the cat?",
                         "reworded e.1 It was raining hard", "split e.1 all night.", "removed d.2 -"}));
}

} // namespace
