// docs/lint.md documents every registered code with a bad example that produces it and a good one that
// produces no finding at all; a translation finding's examples are a table checked against a scene, and a
// section may give the manifest its examples are played with ("Manifest:") and other files of the game
// folder they are played in ("File `voices/hello.ogg`:", its block the file's content; words may follow the
// path).
#include "lint/LintTestGame.h"

#include "casework/lint/LintRules.h"
#include "casework/locale/Translation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace casework::test {
namespace {

// An example: a scene file, and for a translation finding the table checked against it.
struct Example {
    std::string scene, table;
};
struct Section {
    Example bad, good;
    std::string manifest; ///< the game.json its examples are played with; empty: the default one
    std::map<std::string, std::string> files; ///< more files of the game's folder, by path
};
struct Docs {
    std::map<std::string, Section> sections;
    std::string tableScene; ///< the scene of the translation examples that give none of their own
};

// "## CW101 name" sections, and in each the first ```json and ```csv blocks after "Bad:" and "Good:" and the
// ```json block after "Manifest:"; the ```json block after a "Scene:" line outside the sections is the
// translation examples' scene.
Docs read(const std::string& text) {
    Docs out;
    std::istringstream in(text);
    std::string line, code, which, block, kind, fileName;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (inBlock) {
            if (line != "```") {
                block += line + "\n";
                continue;
            }
            inBlock = false;
            if (code.empty()) {
                out.tableScene = block;
                continue;
            }
            if (which == "manifest") {
                out.sections[code].manifest = block;
                continue;
            }
            if (!fileName.empty()) {
                out.sections[code].files[fileName] = block;
                fileName.clear();
                continue;
            }
            Example& e = which == "bad" ? out.sections[code].bad : out.sections[code].good;
            std::string& slot = kind == "json" ? e.scene : e.table;
            if (slot.empty()) slot = block;
        } else if (line.starts_with("## ")) {
            code = line.starts_with("## CW") ? line.substr(3, 5) : "";
            which.clear();
        } else if (line == "Bad:" || line == "Good:" || line == "Manifest:" || line == "Scene:") {
            which = line == "Bad:"        ? "bad"
                    : line == "Good:"     ? "good"
                    : line == "Manifest:" ? "manifest"
                                          : "scene";
        } else if (line.starts_with("File `") && line.ends_with(":") && !code.empty()) {
            fileName = line.substr(6, line.find('`', 6) - 6);
        } else if (!fileName.empty() && line.starts_with("```")) {
            inBlock = true;
            block.clear();
        } else if ((line == "```json" || line == "```csv") && !which.empty() &&
                   (code.empty() == (which == "scene"))) {
            inBlock = true;
            kind = line.substr(3);
            block.clear();
        }
    }
    return out;
}

// The findings of an example: the lint findings of its scene, then those of its table against the scene.
std::vector<Finding> findingsOf(const Example& e, const std::string& tableScene, const Section& section) {
    GameFiles::Files given = section.files;
    given["scene.json"] = e.scene.empty() ? tableScene : e.scene;
    if (!section.manifest.empty()) given["game.json"] = section.manifest;
    if (e.table.empty()) return lintGame(given);
    given["table.csv"] = e.table;
    GameFiles files(given);
    LoadErrors errors;
    std::unique_ptr<Game> game = Game::open(files.manifest(), errors);
    std::unique_ptr<Translation> table =
        Translation::read(files.manifest().parent_path() / "table.csv", "table.csv", errors);
    EXPECT_TRUE(game && table) << (errors.empty() ? "" : errors.list().front().text());
    if (!game || !table) return {};
    std::vector<Finding> out = Linter(*game).run();
    for (Finding& f : checkTranslation(textLines(*game), *table))
        out.push_back(std::move(f));
    return out;
}

TEST(LintDocs, EveryCodeHasABadAndAGoodExampleThatBehave) {
    std::ifstream file(std::string(CASEWORK_SOURCE_DIR) + "/docs/lint.md");
    std::stringstream text;
    text << file.rdbuf();
    const Docs parsed = read(text.str());
    const std::map<std::string, Section>& docs = parsed.sections;
    const std::vector<LintRules::Code> codes = LintRules::codes();
    ASSERT_GE(codes.size(), 10u);
    for (const LintRules::Code& c : codes) {
        SCOPED_TRACE(c.code);
        auto it = docs.find(c.code);
        ASSERT_NE(it, docs.end()) << "docs/lint.md has no section \"## " << c.code << " " << c.name << "\"";
        const Section& s = it->second;
        ASSERT_FALSE(s.bad.scene.empty() && s.bad.table.empty());
        ASSERT_FALSE(s.good.scene.empty() && s.good.table.empty());
        bool produced = false;
        for (const Finding& f : findingsOf(s.bad, parsed.tableScene, s))
            produced = produced || f.code == c.code;
        EXPECT_TRUE(produced) << "the bad example does not produce " << c.code;
        std::string good;
        for (const Finding& f : findingsOf(s.good, parsed.tableScene, s))
            good += f.text() + "\n";
        EXPECT_EQ(good, "") << "the good example has findings";
    }
    // Not a structured binding: clang 14 cannot capture one in a lambda.
    for (const auto& entry : docs) {
        const auto& code = entry.first;
        EXPECT_TRUE(std::any_of(codes.begin(), codes.end(), [&](const auto& c) { return c.code == code; }))
            << "docs/lint.md documents " << code << ", which no rule registers";
    }
}

} // namespace
} // namespace casework::test
