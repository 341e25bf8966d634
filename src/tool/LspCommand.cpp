// `casework lsp [GAME]`: the language server that editors run over stdio (docs/editor.md). Messages are
// framed and read by MessageStream and answered by LanguageServer; a broken frame is logged to the client
// and to stderr, and reading goes on.
#include "tool/Command.h"
#include "tool/ExitCode.h"
#include "tool/lsp/LanguageServer.h"
#include "tool/lsp/MessageStream.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>

namespace casework {
namespace {

class LspCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override {
        CLI::App* cmd = app.add_subcommand(
            "lsp", "Serve the game's files to an editor: the language server, on stdin and stdout.");
        cmd->add_option("GAME", game_,
                        "the game's manifest (default: the initialize request's initializationOptions.game, "
                        "else the workspace's game.json)");
        cmd->add_flag("--stdio", stdio_,
                      "talk on stdin and stdout (the only transport; for clients that pass it)");
        cmd->footer("Editors: docs/editor.md (VS Code, Neovim, Helix, Emacs).");
        return cmd;
    }

    int run() override {
        std::signal(SIGPIPE, SIG_IGN); // a client that goes away ends the loop through write()'s failure
        LanguageServer server(game_);
        MessageStream stream(0, 1);
        std::string body, problem;
        while (!server.exited()) {
            const MessageStream::Read got = stream.read(body, problem);
            if (got == MessageStream::Read::End) break;
            std::vector<Json> out;
            if (got == MessageStream::Read::Skipped) {
                std::fprintf(stderr, "casework lsp: %s\n", problem.c_str());
                out.push_back(LanguageServer::logMessage(problem));
            } else {
                out = server.handle(body);
            }
            for (const Json& message : out)
                if (!stream.write(message.dump(-1, ' ', false, Json::error_handler_t::replace)))
                    return exit_code::kIoError;
        }
        return server.exitCode(); // 0 after shutdown; 1 when the client went away without one
    }

private:
    std::string game_;
    bool stdio_ = false; // accepted and ignored: stdio is the only transport
};

const CommandRegistration kLsp{kOrderLsp, "lsp", [] { return std::unique_ptr<Command>(new LspCommand); }};

} // namespace
} // namespace casework
