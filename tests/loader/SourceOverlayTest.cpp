// A load through an overlay reads the open documents' text in place of the disk's, by the same rules.
#include "casework/loader/SourceOverlay.h"
#include "GameFiles.h"
#include "casework/loader/Game.h"
#include "casework/loader/TextFile.h"

#include <gtest/gtest.h>

namespace casework::test {
namespace {

std::string allErrors(const std::filesystem::path& manifest, const SourceOverlay* overlay) {
    LoadErrors errors;
    const bool opened = Game::open(manifest, errors, overlay) != nullptr;
    std::string all = opened ? "opened\n" : "";
    for (const LoadError& e : errors.list())
        all += e.text() + "\n";
    return all;
}

TEST(SourceOverlay, OpenDocumentsStandForTheirFilesOnly) {
    const GameFiles files(GameFiles::Files{
        {"scene.json", R"({"name": "S", "objects": [
            {"name": "M", "components": [{"type": "DialogManager", "Dialogs": {"include": "talk.dlg"}}]}]})"},
        {"talk.dlg", "== a\nw: hi\n"},
    });
    const std::filesystem::path dir = files.manifest().parent_path();
    SourceOverlay overlay;
    EXPECT_EQ(allErrors(files.manifest(), &overlay), "opened\n");
    // An unsaved script with a syntax error, and a scene with a JSON one: both reported as the saved
    // files would be, while the disk still holds the good ones.
    overlay.set(dir / "talk.dlg", "== a\nw: hi [start=x]\n");
    EXPECT_EQ(allErrors(files.manifest(), &overlay),
              "talk.dlg:2:14: start= takes a number (0.25), not \"x\"\n");
    overlay.set(dir / "./scene.json", "{\"name\": \"S\",");
    EXPECT_EQ(allErrors(files.manifest(), &overlay).substr(0, 26), "scene.json:1:14: malformed");
    EXPECT_EQ(allErrors(files.manifest(), nullptr), "opened\n");
    // Closed again: the disk's text.
    overlay.erase(dir / "scene.json");
    overlay.erase(dir / "talk.dlg");
    EXPECT_EQ(allErrors(files.manifest(), &overlay), "opened\n");
    // A text over the size limit is refused as the file would be.
    overlay.set(dir / "talk.dlg", std::string(kMaxFileBytes + 1, '#'));
    EXPECT_EQ(allErrors(files.manifest(), &overlay),
              "talk.dlg: the file is larger than the 16 MiB limit for a file that casework reads\n");
}

TEST(SourceOverlay, AnOverlayOutsideTheGameIsNeverRead) {
    const GameFiles files(GameFiles::Files{
        {"scene.json", R"({"name": "S", "objects": [
            {"name": "M", "components": [{"type": "DialogManager", "Dialogs": {"include": "../talk.dlg"}}]}]})"},
    });
    SourceOverlay overlay;
    overlay.set(files.manifest().parent_path().parent_path() / "talk.dlg", "== a\nw: hi\n");
    const std::string all = allErrors(files.manifest(), &overlay);
    EXPECT_NE(all.find("leads outside the game's folder"), std::string::npos) << all;
}

} // namespace
} // namespace casework::test
