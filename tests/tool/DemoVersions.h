#pragma once
// Two versions of the demo game in a test's scratch folder, made from examples/demo as a writer would make
// an update: v1 is a copy, v2 is v1 edited (a scene renamed, a scene removed, an answer added, a line
// reworded and a line moved into another file with its id).
#include "support/ToolFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace casework::test {

class DemoVersions : public ToolFixture {
protected:
    /// Copies examples/demo to `name` under the scratch folder; returns its manifest.
    std::filesystem::path copyDemo(const std::string& name) { return copyExample("demo", dir_ / name); }
    /// Replaces the one `from` of the file `path` by `to` (the test fails when it is not there once).
    static void edit(const std::filesystem::path& path, const std::string& from, const std::string& to) {
        const std::string text = readAll(path);
        const std::size_t at = text.find(from);
        ASSERT_TRUE(at == std::string::npos || text.find(from, at + 1) == std::string::npos)
            << path << ": " << from << " twice";
        replaceInFile(path, from, to);
    }
    /// v2 of the demo at `name`: its manifest.
    std::filesystem::path makeV2(const std::string& name) {
        const std::filesystem::path game = copyDemo(name);
        const std::filesystem::path d = game.parent_path();
        // Level2 renamed: the name a save keeps as the level last started.
        edit(d / "scenes/level2.json", R"("name": "Level2")", R"("name": "Interrogation")");
        edit(d / "parts/progress-level1.json", R"("NextLevel": "Level2", "AdditionalSceneId": "Bonus")",
             R"("NextLevel": "Interrogation", "AdditionalSceneId": "Level1")");
        // The Bonus scene removed; the level after Level2 is Level1 again.
        edit(d / "game.json", R"(, "scenes/bonus.json")", "");
        std::filesystem::remove(d / "scenes/bonus.json");
        edit(d / "parts/progress-level2.json", R"("AdditionalSceneId": "Bonus")",
             R"("AdditionalSceneId": "Level1")");
        // A new answer, a reworded line, a line moved to the other level's file with its id.
        edit(d / "parts/dialogue-level2.dlg", "* Forget it.",
             "* I will find him myself. -> l2-bye\n* Forget it.");
        edit(d / "parts/dialogue-level1.dlg", "I heard a scream at midnight.",
             "I heard a scream just before midnight.");
        edit(d / "parts/dialogue-level1.dlg",
             "witness: Then the lights went out. [voice-l1-witness-2 start=0.1 speed=0.5 end=0.2 "
             "id=l1-intro.2 note=\"quieter, the memory frightens her\"]\n",
             "");
        edit(d / "parts/dialogue-level2.dlg", "witness: You came back.",
             "witness: Then the lights went out. [voice-l2-witness start=0.1 speed=0.5 end=0.2 "
             "id=l1-intro.2]\n"
             "witness: You came back.");
        return game;
    }
};

} // namespace casework::test
