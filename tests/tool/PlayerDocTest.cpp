// The runs docs/player.md, docs/updates.md and docs/translations.md show print what they say they print:
// every ```sh checked block is run from the source folder (its /tmp/ files in the test's own folder) and its
// output compared with the ```text output block after it.
#include "support/ToolFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/wait.h>

namespace casework::test {
namespace {

// Runs the shell examples printed in the guides and holds the guides to their results. shownRuns
// and exitCases turn a document's text into commands paired with an expected output or exit code.
// The tests write each one as a script into the fixture's folder, with /tmp/ redirected there, and
// run it from the source folder with the tool's own folder first on PATH. Runs of one document
// share that folder and go in document order, so a later one can read what an earlier one wrote.
struct ShownRun {
    std::string commands;
    std::string output;
};

std::vector<ShownRun> shownRuns(const std::string& doc) {
    std::vector<ShownRun> runs;
    std::istringstream in(doc);
    std::string line, *block = nullptr;
    while (std::getline(in, line)) {
        // A non-null block means the line is inside a fence: there only the closing fence is
        // special, and any other line is kept as text.
        if (block) {
            if (line == "```")
                block = nullptr;
            else
                *block += line + "\n";
        } else if (line == "```sh checked") {
            // push_back may move the stored runs, so block is taken from back() after it; no run
            // is added while a block is open, which keeps the pointer valid.
            runs.push_back({});
            block = &runs.back().commands;
        } else if (line == "```text output" && !runs.empty()) {
            // The output belongs to the newest run, so prose or other blocks may stand between the
            // two. An output block before the first commands is ignored.
            block = &runs.back().output;
        }
    }
    return runs;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text. A test folder that itself lies under /tmp/ would
    // otherwise be matched again inside its own replacement, without end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

class PlayerDoc : public ToolFixture {
protected:
    void expectShownRuns(const std::vector<ShownRun>& runs);
};

TEST_F(PlayerDoc, EveryShownRunPrintsWhatTheDocShows) {
    const std::vector<ShownRun> runs = shownRuns(readAll(CASEWORK_SOURCE_DIR "/docs/player.md"));
    // With no runs parsed the loop in expectShownRuns would pass without checking anything, so a
    // minimum is required first.
    ASSERT_GE(runs.size(), 4u) << "the trace, null argument, ads and store examples";
    expectShownRuns(runs);
}

// docs/updates.md: the demo's update checked by compat, then its diff (the second run reads the first's
// folder).
TEST_F(PlayerDoc, EveryShownRunOfTheUpdatesGuidePrintsWhatItShows) {
    const std::vector<ShownRun> runs = shownRuns(readAll(CASEWORK_SOURCE_DIR "/docs/updates.md"));
    ASSERT_EQ(runs.size(), 2u) << "the compat and diff examples";
    expectShownRuns(runs);
}

// docs/translations.md: an actor's voice script.
TEST_F(PlayerDoc, EveryShownRunOfTheTranslationsGuidePrintsWhatItShows) {
    const std::vector<ShownRun> runs = shownRuns(readAll(CASEWORK_SOURCE_DIR "/docs/translations.md"));
    ASSERT_EQ(runs.size(), 1u) << "the voice script example";
    expectShownRuns(runs);
}

void PlayerDoc::expectShownRuns(const std::vector<ShownRun>& runs) {
    const bool haveSqlite = std::system("command -v sqlite3 >/dev/null 2>&1") == 0;
    const std::string toolDir = std::filesystem::path(CASEWORK_TOOL).parent_path().string();
    for (const ShownRun& shown : runs) {
        ASSERT_FALSE(shown.output.empty()) << "no output block after:\n" << shown.commands;
        // The store's table is read with the sqlite3 program, which a build machine need not have.
        if (shown.commands.find("sqlite3 ") != std::string::npos && !haveSqlite) continue;
        std::string script = shown.commands;
        replaceAll(script, "/tmp/", dir_.string() + "/");
        // The temporary stream is closed at the end of the statement, so the script is complete on
        // disk before the shell reads it.
        std::ofstream(dir_ / "shown.sh") << script;
        const std::string out = (dir_ / "out").string();
        // With sh -e the first failing command ends the block with its status. Stderr is merged
        // into the compared output, so a block must show messages too.
        const std::string command = "cd " CASEWORK_SOURCE_DIR " && PATH=" + toolDir +
                                    ":$PATH NO_COLOR=1 timeout " CASEWORK_TOOL_TIMEOUT " sh -e " +
                                    (dir_ / "shown.sh").string() + " >" + out + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << shown.commands << readAll(out);
        EXPECT_EQ(readAll(out), shown.output) << shown.commands;
    }
}

// The exit codes' table of commands: "| 66 | `casework ...` |" rows after "| Exit | Command |".
std::vector<std::pair<int, std::string>> exitCases(const std::string& doc) {
    std::vector<std::pair<int, std::string>> cases;
    std::istringstream in(doc);
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        // The heading row switches the table on and then falls through; it and the separator row
        // have no backquoted command, so they are skipped below. The first empty line ends the
        // table.
        if (line == "| Exit | Command |") inTable = true;
        if (!inTable || line.empty()) {
            if (inTable && line.empty()) break;
            continue;
        }
        const std::size_t open = line.find("| `"), close = line.rfind("` |");
        if (open == std::string::npos || close == std::string::npos) continue;
        // In "| 66 | `casework x` |" the number starts at 2 and stoi stops at the space after it;
        // open is 5, so the command starts at 8, past the backquote.
        cases.emplace_back(std::stoi(line.substr(2)), line.substr(open + 3, close - open - 3));
    }
    return cases;
}

TEST_F(PlayerDoc, EveryExitCodeIsGivenByTheCommandItsTableShows) {
    const std::vector<std::pair<int, std::string>> cases =
        exitCases(readAll(CASEWORK_SOURCE_DIR "/docs/player.md"));
    ASSERT_GE(cases.size(), 10u);
    const std::string toolDir = std::filesystem::path(CASEWORK_TOOL).parent_path().string();
    for (const auto& [code, commands] : cases) {
        std::string script = commands;
        replaceAll(script, "/tmp/", dir_.string() + "/");
        std::ofstream(dir_ / "case.sh") << script << "\n";
        // There is no -e here: the script's status is that of its last command, so earlier ones
        // may fail or only prepare files.
        const std::string command = "cd " CASEWORK_SOURCE_DIR " && PATH=" + toolDir +
                                    ":$PATH NO_COLOR=1 timeout 60 sh " + (dir_ / "case.sh").string() +
                                    " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // WEXITSTATUS has a meaning only after a normal exit; otherwise -1 is compared, which no
        // process can return as its exit code.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, code) << commands;
    }
}

} // namespace
} // namespace casework::test
