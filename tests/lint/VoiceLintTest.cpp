// Voice faults written in the demo's own files, found where they were written: a line that moves on once
// typed while its voice still talks, and clips whose recordings are missing or named outside the game's
// folder (the files beside the folder exist, so only the folder's bounds keep them out).
#include "lint/LintTestGame.h"
#include "support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace casework::test {
namespace {

// Plants five changes in a copy of the demo, four in the clips' file entries and one in the
// script's timing, and expects four findings. The findings stand at the script lines that use the
// clips, not in the JSON where the files are named.
TEST(VoiceLint, VoiceFaultsInTheDemoAreFoundWhereTheyWereWritten) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("casework-voice-lint-" + std::to_string(::getpid()));
    // The game sits one folder below root, so that ../outside.ogg is a file inside root: beside
    // the game, yet removed together with it.
    const std::filesystem::path copy = root / "demo";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    copyExample("demo", copy);
    auto replace = [&](const std::string& file, const std::string& from, const std::string& to) {
        replaceInFile(copy / file, from, to);
    };
    std::filesystem::create_directories(copy / "voices");
    // The first clip's recording is there and inside the folder, so it must give no finding. It is
    // the counterpart to the three that do.
    std::ofstream(copy / "voices/l1-intro.1.ogg") << "a recording";
    std::ofstream(root / "outside.ogg") << "a recording beside the game";
    // The clips are told apart by their lengths: 1.0 gets a file that exists, 0.8 one that does
    // not, 0.6 a relative path out of the folder and 0.9 an absolute one.
    replace("parts/dialogue-level1.json", R"("length": 1.0})",
            R"("length": 1.0, "file": "voices/l1-intro.1.ogg"})");
    replace("parts/dialogue-level1.json", R"("length": 0.8})",
            R"("length": 0.8, "file": "voices/l1-intro.2.ogg"})");
    replace("parts/dialogue-level1.json", R"("length": 0.6})", R"("length": 0.6, "file": "../outside.ogg"})");
    replace("parts/dialogue-level1.json", R"("length": 0.9})",
            R"("length": 0.9, "file": ")" + (root / "outside.ogg").string() + R"("})");
    // Without its end time the line is gone after 0.780 s while its voice plays for 0.9 s, so the
    // last 0.12 s would be heard after it.
    replace("parts/dialogue-level1.dlg", "speed=0.6 end=0.3 id=l1-more.1", "speed=0.6 id=l1-more.1");

    const std::string findings = lintFindingsText(copy / "game.json");
    std::filesystem::remove_all(root);
    // The three CW309 findings end in the same advice, so it is written once and joined to each.
    const std::string hint =
        " (record it there, or correct the clip's file: its path is relative to the folder of game.json)\n";
    EXPECT_EQ(
        findings,
        "parts/dialogue-level1.dlg:6:37: warning[CW309]: "
        "Dialogs/DialogManager.Dialogs[0].Speechs[1].AudioClip: "
        "speech 1 of dialogue \"l1-intro\" is voiced by \"voice-l1-witness-2\", whose file "
        "\"voices/l1-intro.2.ogg\" does not exist" +
            hint +
            "parts/dialogue-level1.dlg:10:33: warning[CW309]: "
            "Dialogs/DialogManager.Dialogs[1].Speechs[0].AudioClip: "
            "speech 0 of dialogue \"l1-ask\" is voiced by \"voice-l1-detective\", whose file "
            "\"../outside.ogg\" "
            "is outside the game's folder" +
            hint +
            "parts/dialogue-level1.dlg:16:50: warning[CW308]: "
            "Dialogs/DialogManager.Dialogs[2].Speechs[0].AudioClip: "
            "the voice \"voice-l1-more\" of speech 0 of dialogue \"l1-more\" plays 0.9 s, but the line is on "
            "screen 0.780 s: the rest plays after it has gone (give the speech an EndDelay, which a playing "
            "voice holds, or a longer Speed)\n"
            "parts/dialogue-level1.dlg:16:50: warning[CW309]: "
            "Dialogs/DialogManager.Dialogs[2].Speechs[0].AudioClip: "
            "speech 0 of dialogue \"l1-more\" is voiced by \"voice-l1-more\", whose file \"" +
            (root / "outside.ogg").string() + "\" is outside the game's folder" + hint);
}

} // namespace
} // namespace casework::test
