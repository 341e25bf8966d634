// The tool's commands come from the registry alone: every registered command is listed by `casework
// --help` in its place, answers its own --help, and two registrations never share a name.
#include "tool/Command.h"

#include "support/ToolFixture.h"

#include <CLI/CLI.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using casework::test::ToolFixture;

// Each command's words: "play", or "explore merge" for one nested in another.
std::vector<std::string> registeredNames() {
    CLI::App app;
    std::vector<std::string> names;
    for (const std::unique_ptr<casework::Command>& command : casework::makeCommands()) {
        std::string name;
        for (const CLI::App* cmd = command->define(app); cmd != &app; cmd = cmd->get_parent())
            name = cmd->get_name() + (name.empty() ? "" : " " + name);
        names.push_back(name);
    }
    return names;
}

TEST(Commands, EveryRegisteredCommandHasANameOfItsOwn) {
    const std::vector<std::string> names = registeredNames();
    ASSERT_GE(names.size(), 11u); // play, check, lint, view, explore, coverage, graph, strings, ...
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // The name a command is registered with is the first word of its command lines ("explore" for
    // "explore merge"): a command line whose first word it is defines the commands registered under it.
    const std::vector<const char*> registered = casework::commandNames();
    ASSERT_EQ(registered.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (registered[i]) {
            EXPECT_EQ(registered[i], names[i].substr(0, names[i].find(' ')));
        }
    }
}

TEST(Commands, ACommandLineDefinesTheCommandItNamesOrNoneForTheVersionOrAllOtherwise) {
    auto defined = [](std::string_view first) {
        CLI::App app;
        std::vector<std::string> names;
        for (const std::unique_ptr<casework::Command>& command : casework::commandsFor(first)) {
            std::string name;
            for (const CLI::App* cmd = command->define(app); cmd != &app; cmd = cmd->get_parent())
                name = cmd->get_name() + (name.empty() ? "" : " " + name);
            names.push_back(name);
        }
        return names;
    };
    EXPECT_EQ(defined("play"), std::vector<std::string>{"play"});
    EXPECT_EQ(defined("explore"), (std::vector<std::string>{"explore", "explore merge"}));
    EXPECT_EQ(defined("lint"), std::vector<std::string>{"lint"});
    EXPECT_TRUE(defined("--version").empty());
    EXPECT_EQ(defined("--help"), registeredNames());
    EXPECT_EQ(defined("explor"), registeredNames()); // a mistyped name is matched against every command
}

class CommandHelp : public ToolFixture {};

TEST_F(CommandHelp, TheToolListsEveryCommandInRegistryOrderAndEachExplainsItself) {
    const casework::test::ToolRun all = run("--help");
    ASSERT_EQ(all.code, 0) << all.err;
    std::size_t last = 0;
    for (const std::string& name : registeredNames()) {
        if (name.find(' ') == std::string::npos) { // the top level lists its own commands
            const std::size_t at = all.out.find("\n  " + name + " ");
            ASSERT_NE(at, std::string::npos) << name << " is not listed:\n" << all.out;
            EXPECT_GT(at, last) << name << " is out of order";
            last = at;
        }
        const casework::test::ToolRun one = run(name + " --help");
        EXPECT_EQ(one.code, 0) << name << ": " << one.err;
        EXPECT_NE(one.out.find("Usage: casework " + name), std::string::npos) << one.out;
    }
}

} // namespace
