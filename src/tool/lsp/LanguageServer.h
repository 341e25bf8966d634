#pragma once
// LanguageServer: `casework lsp`, the editor's view of one game: the diagnostics `casework check` gives
// (load errors, or else lint findings, with the same codes and places) computed from the documents as
// they are typed, and navigation over the ids the game's files define and name (tool/lsp/SymbolIndex.h).
// It speaks the Language Server Protocol's JSON-RPC; MessageStream frames it on stdio.
//
//   LanguageServer server("examples/demo/game.json");
//   for (const Json& out : server.handle(body)) stream.write(out.dump());
//
// Requests: initialize, shutdown, textDocument/ completion, definition, references, prepareRename,
// rename, hover, documentSymbol, formatting. Notifications: initialized, exit, textDocument/ didOpen,
// didChange (full text), didSave, didClose. Only files inside the game's folder are read or served; a
// document elsewhere is ignored. A message that is no JSON, or no request, gets an error response (or,
// for a notification, a log message); nothing a client sends ends the server but "exit".

#include "casework/engine/core/Reflection.h"
#include "casework/loader/SourceOverlay.h"
#include "tool/lsp/SymbolIndex.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace casework {

class LanguageServer {
public:
    /// `game` is the manifest; empty to take it from initialize (initializationOptions.game, relative to
    /// the workspace, else the workspace's game.json).
    explicit LanguageServer(std::filesystem::path game = {});

    /// Handles one message body: the responses and notifications to send, in order.
    std::vector<Json> handle(const std::string& body);
    /// Whether "exit" was received, and the exit code the server ends with, on "exit" or at the end of its
    /// input: 0 after shutdown, else 1.
    bool exited() const { return exited_; }
    int exitCode() const { return shutdown_ ? 0 : 1; }
    /// A log message for the client, for problems found outside any request (broken framing).
    static Json logMessage(const std::string& text);

private:
    using Params = const Json&;
    Json request(const std::string& method, Params params);
    void notification(const std::string& method, Params params);
    Json initialize(Params params);

    Json completion(Params params) const;
    Json definition(Params params) const;
    Json references(Params params) const;
    Json prepareRename(Params params) const;
    Json rename(Params params) const;
    Json hover(Params params) const;
    Json documentSymbol(Params params) const;
    Json formatting(Params params) const;

    /// Re-reads the index and the check, and queues the diagnostics of every file whose list changed.
    void refresh();
    /// The file of a document URI, when it is inside the game's folder.
    std::optional<std::filesystem::path> fileOf(const Json& uri) const;
    std::string uriOf(const std::filesystem::path& file) const;
    /// A text position <-> a byte offset of `file`'s text, in the negotiated encoding.
    std::optional<std::size_t> offsetOf(const std::filesystem::path& file, const Json& position) const;
    Json positionOf(const std::string& text, std::size_t offset) const;
    Json rangeOf(const std::filesystem::path& file, TextSpan span) const;
    Json location(const Occurrence& o) const;
    /// The occurrence under a request's textDocument and position.
    const Occurrence* occurrenceAt(Params params) const;

    std::filesystem::path game_;
    bool initialized_ = false, shutdown_ = false, exited_ = false;
    bool utf8_ = false; ///< positions count bytes (the client accepted "utf-8"), else UTF-16 code units
    SourceOverlay overlay_;
    std::set<std::filesystem::path> open_;
    SymbolIndex index_;
    std::map<std::filesystem::path, Json> published_; // file -> its last diagnostics
    std::vector<Json> out_;                           // notifications queued by the current message
};

} // namespace casework
