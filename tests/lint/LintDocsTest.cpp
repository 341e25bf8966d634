// docs/lint.md documents every registered code with a bad example that produces it and a good one that
// produces no finding at all; a section may give the manifest both are played with ("Manifest:").
#include "lint/LintTestGame.h"

#include "casework/lint/LintRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace casework::test {
namespace {

struct Section {
    std::string bad, good, manifest;
};

// "## CW101 name" sections and the ```json blocks after "Bad:", "Good:" and "Manifest:".
std::map<std::string, Section> sections(const std::string& text) {
    std::map<std::string, Section> out;
    std::istringstream in(text);
    std::string line, code, which, block;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (inBlock) {
            if (line == "```") {
                inBlock = false;
                (which == "bad"    ? out[code].bad
                 : which == "good" ? out[code].good
                                   : out[code].manifest) = block;
                which.clear(); // later examples of the section (other cases of the rule) are prose
            } else {
                block += line + "\n";
            }
        } else if (line.starts_with("## CW")) {
            code = line.substr(3, 5);
            which.clear();
        } else if (line == "Bad:") {
            which = "bad";
        } else if (line == "Good:") {
            which = "good";
        } else if (line == "Manifest:") {
            which = "manifest";
        } else if (line == "```json" && !code.empty() && !which.empty()) {
            inBlock = true;
            block.clear();
        }
    }
    return out;
}

TEST(LintDocs, EveryCodeHasABadAndAGoodExampleThatBehave) {
    std::ifstream file(std::string(CASEWORK_SOURCE_DIR) + "/docs/lint.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::map<std::string, Section> docs = sections(text.str());
    const std::vector<LintRules::Code> codes = LintRules::codes();
    ASSERT_GE(codes.size(), 10u);
    for (const LintRules::Code& c : codes) {
        SCOPED_TRACE(c.code);
        auto it = docs.find(c.code);
        ASSERT_NE(it, docs.end()) << "docs/lint.md has no section \"## " << c.code << " " << c.name << "\"";
        ASSERT_FALSE(it->second.bad.empty());
        ASSERT_FALSE(it->second.good.empty());
        auto lint = [&](const std::string& scene) {
            GameFiles::Files files{{"scene.json", scene}};
            if (!it->second.manifest.empty()) files["game.json"] = it->second.manifest;
            return lintGame(files);
        };
        bool produced = false;
        for (const Finding& f : lint(it->second.bad))
            produced = produced || f.code == c.code;
        EXPECT_TRUE(produced) << "the bad example does not produce " << c.code;
        std::string good;
        for (const Finding& f : lint(it->second.good))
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
