#pragma once
// Runs the built `casework` tool as a designer does, from the source folder, in a scratch folder of the
// test's own. Header-only: CASEWORK_TOOL, CASEWORK_TOOL_TIMEOUT (seconds) and CASEWORK_SOURCE_DIR are
// definitions of each test program.

#include "support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace casework::test {

struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

class ToolFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name holds a '/': one folder per test all the same.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = std::filesystem::temp_directory_path() /
               ("casework-tool-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    /// A file in the scratch folder (written when `text` is not empty).
    std::filesystem::path file(const std::string& name, const std::string& text = "") {
        std::filesystem::create_directories((dir_ / name).parent_path());
        if (!text.empty()) std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    /// Runs the tool with `args` (a shell fragment) from the source folder, without colour. A run that
    /// hangs is stopped after a minute, five under the sanitizers, fifteen under an emulator (exit 124), so
    /// that it fails its test instead of the suite.
    ToolRun run(const std::string& args) {
        const std::string out = (dir_ / "stdout").string(), err = (dir_ / "stderr").string();
        const std::string command = "cd " CASEWORK_SOURCE_DIR " && NO_COLOR=1 timeout " CASEWORK_TOOL_TIMEOUT
                                    " " CASEWORK_TOOL " " +
                                    args + " >" + out + " 2>" + err;
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(out), readAll(err)};
    }
    std::filesystem::path dir_;
};

} // namespace casework::test
