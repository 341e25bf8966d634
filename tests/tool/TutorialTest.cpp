// docs/tutorial.md works as written: its files are written into a fresh folder and its commands run there,
// each succeeding; the transcript it shows is the one its golden-test command records; examples/tutorial/
// holds the same files and transcript.
#include "support/ToolFixture.h"

#include <sstream>

namespace casework::test {
namespace {

using Tutorial = ToolFixture;

// The finished case, as the tutorial's mycase/ folder ends up.
const std::string kFinished = CASEWORK_SOURCE_DIR "/examples/tutorial/";

TEST_F(Tutorial, EveryFileAndCommandOfTheTutorialWorks) {
    std::istringstream doc(readAll(CASEWORK_SOURCE_DIR "/docs/tutorial.md"));
    std::string line, block, fileName, shown;
    std::vector<std::string> commands;
    enum class In { Text, File, Commands, Shown } in = In::Text;
    int files = 0;
    while (std::getline(doc, line)) {
        if (in == In::Text) {
            if (line.starts_with("```") && line.find(" file=") != std::string::npos) {
                fileName = line.substr(line.find(" file=") + 6);
                in = In::File;
            } else if (line == "```sh") {
                in = In::Commands;
            } else if (line == "```text") {
                in = In::Shown;
            }
            block.clear();
            continue;
        }
        if (line != "```") {
            block += line + "\n";
            if (in == In::Commands) commands.push_back(line);
            continue;
        }
        if (in == In::File) {
            file(fileName, block), ++files;
            EXPECT_EQ(readAll(kFinished + fileName.substr(fileName.find('/') + 1)), block)
                << "examples/tutorial/ holds the tutorial's " << fileName;
        }
        if (in == In::Shown) shown = block;
        in = In::Text;
    }
    ASSERT_EQ(files, 4);
    ASSERT_EQ(commands.size(), 3u);
    for (const std::string& command : commands) {
        ASSERT_TRUE(command.starts_with("casework ")) << command;
        // From the tutorial's folder, as a user runs it.
        const std::string inFolder = "cd " + dir_.string() + " && " + CASEWORK_TOOL + command.substr(8);
        const std::string out = (dir_ / "out").string();
        const bool redirected = command.find(" > ") != std::string::npos;
        const int status =
            std::system((inFolder + (redirected ? " 2>" + out : " >" + out + " 2>&1")).c_str());
        EXPECT_EQ(status, 0) << command << "\n" << readAll(dir_ / "out");
        if (command.starts_with("casework check")) {
            EXPECT_EQ(readAll(dir_ / "out"), "mycase/game.json: 1 scenes, no errors\n")
                << "no load error, no finding";
        }
    }
    EXPECT_EQ(readAll(dir_ / "mycase/case.expected"), shown) << "the transcript the tutorial shows";
    EXPECT_EQ(readAll(kFinished + "case.expected"), shown)
        << "examples/tutorial/ keeps the golden transcript";
}

} // namespace
} // namespace casework::test
