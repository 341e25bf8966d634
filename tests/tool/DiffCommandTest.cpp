// `casework diff` between the demo and its v2: every change of the story graph, of the lines and of the
// golden transcripts shows, in text and in both coloured drawings; an unchanged copy shows none.
#include "DemoVersions.h"

#include <gtest/gtest.h>

namespace {

using casework::test::ToolRun;

// Runs the diff command on the demo and a copy built in the scratch folder, then compares its exit
// code and its output with text worked out by hand from the edits in makeV2. The exit code tells
// the outcome: 0 when nothing differs, 1 when something does. The expected names, file lines,
// frames and node numbers all follow from the demo's own files, so an edit to the demo or to
// makeV2 can mean new expectations here.
class Diff : public casework::test::DemoVersions {};

TEST_F(Diff, AnUnchangedCopyDiffersInNothing) {
    const std::string v1 = copyDemo("v1").string();
    const ToolRun r = run("diff examples/demo/game.json " + v1);
    EXPECT_EQ(r.code, 0) << r.err;
    // The whole output is compared, so the zero counts and the two timelines listed as equal must
    // be printed even when there is nothing to report. The copy's path appears just as it was
    // given on the command line.
    EXPECT_EQ(r.out, "diff examples/demo/game.json -> " + v1 +
                         "\nstory graph: 0 nodes and 0 edges differ\nlines: 0 differ\n"
                         "transcripts: 0 of 2 timelines differ\n"
                         "  = walkthrough.fr.timeline: the same transcript\n"
                         "  = walkthrough.timeline: the same transcript\n");
    EXPECT_EQ(run("diff examples/demo/game.json " + v1 + " --format mermaid").code, 0);
}

TEST_F(Diff, EachChangeOfTheUpdateShowsInTheGraphTheLinesAndTheTranscripts) {
    const std::string v2 = makeV2("v2").string();
    const ToolRun r = run("diff examples/demo/game.json " + v2);
    EXPECT_EQ(r.code, 1) << r.err;
    // The counts are the sums of the listed lines: 1 changed and 4 removed nodes make 5, 3 added
    // and 7 removed edges make 10. The renamed scene is matched with its old self, so it is one
    // changed node and its surviving route from Level1 is not listed.
    const std::string story =
        "story graph: 5 nodes and 10 edges differ\n"
        "  ~ Interrogation: scene Interrogation (was: scene Level2)\n"
        "  - Bonus: scene Bonus\n"
        "  - Bonus: entry tap Event TapGate\n"
        "  - Bonus: entry next\n"
        "  - Bonus: scenario bonus\n"
        "  + Interrogation: dialogue l2-ask -> dialogue l2-bye: I will find him myself. (+0)\n"
        "  + Level1: scene Level1 -> scene Level1: routes\n"
        "  + Interrogation: scene Interrogation -> scene Level1: routes\n"
        "  - Bonus: scene Bonus -> scenario bonus: starts\n"
        "  - Bonus: scenario bonus -> entry tap\n"
        "  - Bonus: entry tap -> entry next: 0.5 s\n"
        "  - Level1: scene Level1 -> scene Bonus: routes\n"
        "  - Level2: scene Level2 -> scene Bonus: routes\n"
        "  - Bonus: scene Bonus -> scene Level1: routes\n"
        "  - Bonus: scene Bonus -> scene Bonus: routes\n";
    // A line is followed by its id: l1-intro.2 counts as one move although its file, its dialogue
    // and its voice differ. The new answer was written without an id, so it can only be listed as
    // added.
    const std::string lines =
        "lines: 3 differ\n"
        "  ~ l1-intro.1 reworded: \"I heard a scream at midnight.\" -> \"I heard a scream just before "
        "midnight.\" (parts/dialogue-level1.dlg:5)\n"
        "  > l1-intro.2 moved: l1-intro parts/dialogue-level1.dlg:6 -> l2-intro parts/dialogue-level2.dlg:5\n"
        "  + (no id) (player): \"I will find him myself.\" (parts/dialogue-level2.dlg:13)\n";
    // The three sections are searched as one string, so nothing may come between them.
    EXPECT_NE(r.out.find(story + lines + "transcripts: 2 of 2 timelines differ\n"), std::string::npos)
        << r.out;
    // Each golden parts at the first frame the edit touches: the French one where the moved line is no
    // longer said (the reworded one has no translation change), the English one at the reworded line.
    EXPECT_NE(
        r.out.find("  ! walkthrough.fr.timeline: another transcript from f400 (line 76)\n"
                   "--- old/walkthrough.fr.timeline\n+++ new/walkthrough.fr.timeline\n@@ -73,11 +73,11 @@\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  ! walkthrough.timeline: another transcript from f334 (line 46)\n"),
              std::string::npos);
    // The leading newline pins the minus to the start of a diff line. At f334 only the letter "I"
    // is typed in both versions, but the hidden rest is already part of the text, so the rewording
    // shows from this first frame.
    EXPECT_NE(r.out.find(
                  "\n-[f334 t=6.680 r=6.680] text: DialogCanvas/WitnessBox/Text = \"I<color=#ffffff00> heard "
                  "a scream at midnight.</color>\"\n"),
              std::string::npos);
    EXPECT_NE(r.out.find(
                  "\n+[f334 t=6.680 r=6.680] text: DialogCanvas/WitnessBox/Text = \"I<color=#ffffff00> heard "
                  "a scream just before midnight.</color>\"\n"),
              std::string::npos);
}

TEST_F(Diff, TheDrawingsColourWhatWasAddedRemovedAndChanged) {
    const std::string v2 = makeV2("v2").string();
    const ToolRun mermaid = run("diff examples/demo/game.json " + v2 + " --format mermaid");
    EXPECT_EQ(mermaid.code, 1) << mermaid.err;
    EXPECT_TRUE(mermaid.out.starts_with("flowchart TD\n")) << mermaid.out;
    EXPECT_NE(mermaid.out.find("[\"scene Interrogation<br/>(was: scene Level2)\"]"), std::string::npos);
    // The four removed nodes are those of the Bonus scene, numbered d38 to d41 after the nodes
    // that v2 still has. They stay in the drawing so that the removal can be seen.
    EXPECT_NE(
        mermaid.out.find("  classDef removed fill:#ffebe9,stroke:#cf222e,color:#cf222e,stroke-dasharray:4 4\n"
                         "  class d38,d39,d40,d41 removed\n"),
        std::string::npos)
        << mermaid.out;
    EXPECT_NE(mermaid.out.find("  class d22 changed\n"), std::string::npos);
    EXPECT_NE(mermaid.out.find("  d38[\"scene Bonus\"]\n"), std::string::npos);
    // Mermaid styles links by their position in the drawing, counted from 0, so these three
    // numbers are the added edges and shift when an edge is drawn earlier or later.
    EXPECT_NE(mermaid.out.find("  linkStyle 34,38,40 stroke:#1a7f37,color:#1a7f37\n"), std::string::npos)
        << mermaid.out;
    EXPECT_NE(mermaid.out.find("  d35 -->|\"I will find him myself. (+0)\"| d37\n"), std::string::npos);

    const ToolRun dot = run("diff examples/demo/game.json " + v2 + " --format dot");
    EXPECT_EQ(dot.code, 1) << dot.err;
    EXPECT_NE(dot.out.find("  d35 -> d37 [label=\"I will find him myself. (+0)\", color=\"#1a7f37\", "
                           "fontcolor=\"#1a7f37\"];\n"),
              std::string::npos)
        << dot.out;
    // The removed edge from scenario bonus (d41) to entry tap (d39) is dashed as well as red, so
    // it can be told apart without colour.
    EXPECT_NE(dot.out.find("  d41 -> d39 [color=\"#cf222e\", fontcolor=\"#cf222e\", style=dashed];\n"),
              std::string::npos);
    // The two style lines must be adjacent: d22, the renamed scene, is followed at once by d38, so
    // d23 to d37 carry no style of their own.
    EXPECT_NE(dot.out.find(
                  "  d22 [color=\"#bc4c00\", fontcolor=\"#bc4c00\", style=filled, fillcolor=\"#fff8c5\"];\n"
                  "  d38 [color=\"#cf222e\""),
              std::string::npos);
    EXPECT_TRUE(dot.out.ends_with("}\n"));
}

} // namespace
