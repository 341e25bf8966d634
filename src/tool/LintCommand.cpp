#include "tool/LintCommand.h"

#include "casework/engine/core/JsonText.h"
#include "casework/lint/Linter.h"
#include "casework/loader/Game.h"
#include "tool/ExitCode.h"
#include "tool/Player.h"
#include "tool/StringsCommand.h"

#include <cstdio>
#include <optional>

namespace casework {

namespace {

// The game at `manifest` and its findings. Read one scene at a time, each linted and released before the
// next is read, so that a big game is checked in the memory of its largest scene; a translation table's
// check reads every scene's lines after the lint, and keeps the whole game.
std::unique_ptr<Game> lintGame(const std::filesystem::path& manifest, bool wholeGame, int& code,
                               std::vector<Finding>& findings) {
    if (wholeGame) {
        std::unique_ptr<Game> game = openGame(manifest, code);
        if (game) findings = Linter(*game).run();
        return game;
    }
    std::optional<Linter> linter;
    const Game::SceneVisit lintScene = [&](const Game& game, int index) {
        if (!linter) linter.emplace(game);
        linter->lintScene(index);
    };
    std::unique_ptr<Game> game = openGame(manifest, code, &lintScene);
    if (game && linter) findings = linter->findings();
    return game;
}

} // namespace

int checkCommand(const CheckOptions& opt) {
    int code = exit_code::kDone;
    std::vector<Finding> findings;
    std::unique_ptr<Game> game = lintGame(opt.game, opt.locale.has_value(), code, findings);
    if (!game) return code;
    LocaleCheck table;
    if (opt.locale && (code = checkLocale(*game, *opt.locale, table)) != exit_code::kDone) return code;
    const std::size_t gameFindings = findings.size();
    findings.insert(findings.end(), table.findings.begin(), table.findings.end());
    const std::filesystem::path folder = shownFolder(opt.game);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        findings[i].severity = opt.werror ? Severity::Error : Severity::Warning;
        // The table's rows are named as the table was typed; the game's files from the current folder.
        if (i < gameFindings || findings[i].file != table.name)
            findings[i].file = shownFile(folder, findings[i].file);
    }
    const std::string name = opt.game.string();
    const std::size_t scenes = game->sceneNames().size();
    if (opt.json) {
        Json out = {{"game", name}, {"scenes", scenes}, {"findings", Json::array()}};
        if (opt.locale)
            out["locale"] = {{"table", table.name}, {"lines", table.lines}, {"translated", table.translated}};
        for (const Finding& f : findings)
            out["findings"].push_back(f.json());
        std::printf("%s\n", jsonText(out, 2).c_str());
    } else if (opt.locale) {
        // The game's findings as `check` prints them, then the table's on stderr and its summary.
        for (std::size_t i = 0; i < findings.size(); ++i)
            std::fprintf(i < gameFindings ? stdout : stderr, "%s\n", findings[i].text().c_str());
        std::printf("%s: %zu of %zu lines translated, %zu finding%s\n", table.name.c_str(), table.translated,
                    table.lines, table.findings.size(), table.findings.size() == 1 ? "" : "s");
    } else {
        for (const Finding& f : findings)
            std::printf("%s\n", f.text().c_str());
        if (findings.empty())
            std::printf("%s: %zu scenes, no errors\n", name.c_str(), scenes);
        else
            std::printf("%s: %zu scenes, no load errors, %zu finding%s\n", name.c_str(), scenes,
                        findings.size(), findings.size() == 1 ? "" : "s");
    }
    // The command ends the process, which returns the game's memory at once: freeing its documents value by
    // value would take a sizeable part of a big game's check. Kept where a leak checker still sees it; a
    // second check in one process (a test, a fuzzer) frees the game the one before kept.
    static const Game* keptToExit = nullptr;
    delete keptToExit;
    keptToExit = game.release();
    return opt.werror && !findings.empty() ? exit_code::kBadData : exit_code::kDone;
}

} // namespace casework
