#include "tool/LintCommand.h"

#include "casework/engine/core/JsonText.h"
#include "casework/lint/Linter.h"
#include "casework/loader/Game.h"
#include "tool/ExitCode.h"
#include "tool/Player.h"

#include <cstdio>

namespace casework {

int checkCommand(const CheckOptions& opt) {
    int code = exit_code::kDone;
    std::unique_ptr<Game> game = openGame(opt.game, code);
    if (!game) return code;
    std::vector<Finding> findings = Linter(*game).run();
    for (Finding& f : findings)
        f.severity = opt.werror ? Severity::Error : Severity::Warning;
    const std::string name = opt.game.string();
    const std::size_t scenes = game->sceneNames().size();
    if (opt.json) {
        Json out = {{"game", name}, {"scenes", scenes}, {"findings", Json::array()}};
        for (const Finding& f : findings)
            out["findings"].push_back(f.json());
        std::printf("%s\n", jsonText(out, 2).c_str());
    } else {
        for (const Finding& f : findings)
            std::printf("%s\n", f.text().c_str());
        if (findings.empty())
            std::printf("%s: %zu scenes, no errors\n", name.c_str(), scenes);
        else
            std::printf("%s: %zu scenes, no load errors, %zu finding%s\n", name.c_str(), scenes,
                        findings.size(), findings.size() == 1 ? "" : "s");
    }
    return opt.werror && !findings.empty() ? exit_code::kBadData : exit_code::kDone;
}

} // namespace casework
