/*
 * Answers Language Server Protocol messages about a game's dialogue scripts and JSON files, one
 * message body at a time. handle() parses a body and sends it to request() or notification(), then
 * returns the messages to send back. Edits go into overlay_, and refresh() rebuilds index_ from
 * the overlay and the files on disk, then publishes changed diagnostics. The query methods only
 * read index_, so their answers match the last scan. Protocol positions are converted to byte
 * offsets and back by offsetOf() and positionOf(), in the encoding that initialize() settled.
 * Apart from exit, nothing is served before initialize.
 */
#include "tool/lsp/LanguageServer.h"

#include "casework/engine/core/JsonField.h"
#include "casework/engine/core/JsonText.h"
#include "casework/lint/Linter.h"
#include "casework/loader/DialogueScript.h"
#include "casework/loader/DialogueScriptWriter.h"
#include "casework/loader/Game.h"

#include <fmt/format.h>

#include <algorithm>
#include <regex>

namespace casework {
namespace {

namespace fs = std::filesystem;

// JSON-RPC and protocol error codes.
constexpr int kParseError = -32700, kInvalidRequest = -32600, kMethodNotFound = -32601,
              kInvalidParams = -32602, kNotInitialized = -32002, kRequestFailed = -32803;

// Thrown by the request methods and turned into an error response by handle(). It does not derive
// from std::exception, and the notification path catches only that, so code reached from
// notification() must not throw it.
struct RequestError {
    int code;
    std::string message;
};

Json response(const Json& id, Json result) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}
// The id is null when the failing message had none that could be read, as JSON-RPC asks.
Json errorResponse(const Json& id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}
// Without an id the client knows that no answer is expected.
Json notify(const std::string& method, Json params) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// Gives a shared null for a missing key or a value that is no object, so lookups can be nested
// without checks between them. The result refers into `j`, which must outlive it.
const Json& member(const Json& j, const char* key) {
    static const Json none;
    if (!j.is_object()) return none;
    const auto it = j.find(key);
    return it == j.end() ? none : *it;
}

// Turns `%20` into a space; a `%` without two hex digits after it is kept as it stands. Both
// digits are tested first because std::stoi throws on text such as `zz` and would read `4z` as 4.
std::string percentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::optional<fs::path> pathOfUri(const std::string& uri) {
    if (!uri.starts_with("file://")) return std::nullopt;
    std::string path = percentDecode(uri.substr(7));
    // Checked after decoding, since `%00` becomes a NUL byte only then.
    if (path.find('\0') != std::string::npos || !path.starts_with('/')) return std::nullopt;
    // The same key form is used for game_ and the overlay, so paths can be compared directly.
    return SourceOverlay::key(path);
}

// Byte offsets of the line beginnings: "a\nb" gives 0 and 2. There is always at least one entry,
// and a text that ends in a newline has a last, empty line starting at its size.
std::vector<std::size_t> lineStarts(const std::string& text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx: in `é` (C3 A9) the second
// byte gives A9 & C0 = 80.
bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// How the kinds show in a completion list and an outline (the protocol's CompletionItemKind, SymbolKind).
int completionKind(SymbolKind k) {
    // The protocol numbers completion kinds and symbol kinds separately, so the same kind has
    // different values here and in outlineKind().
    switch (k) {
    case SymbolKind::Dialogue:
        return 18; // Reference
    case SymbolKind::Speaker:
        return 21; // Constant
    case SymbolKind::Scenario:
        return 9; // Module
    case SymbolKind::Entry:
        return 20; // EnumMember
    case SymbolKind::Scene:
        return 17; // File
    }
    // Plain Text, for a value that no case names.
    return 1;
}
int outlineKind(SymbolKind k) {
    switch (k) {
    case SymbolKind::Dialogue:
        return 12; // Function
    case SymbolKind::Speaker:
        return 14; // Constant
    case SymbolKind::Scenario:
        return 2; // Module
    case SymbolKind::Entry:
        return 22; // EnumMember
    case SymbolKind::Scene:
        return 1; // File
    }
    return 13;
}

// The bytes of a line before the cursor that completion reads.
constexpr std::size_t kCompletionContext = 256;

// Whether a script holds a comment line (its first non-blank character '#').
bool hasComment(const std::string& text) {
    // Looks at the first character of each line that is no space or tab. On a blank line that is
    // the newline itself or something on a later line, so the scan stays correct. A `#` after
    // other text does not count.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t first = text.find_first_not_of(" \t", start);
        if (first != std::string::npos && text[first] == '#') return true;
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

bool renamable(SymbolKind k) {
    // A scene's name is also its progress store key and its analytics name: renaming it is no text edit.
    return k != SymbolKind::Scene;
}

// What a name in a dialogue script must look like to stay bare (docs/dialogue-script.md, Words).
bool bareWord(const std::string& name) {
    // A lone `-` is refused too. `Tom` stays bare, while `Old Tom` has to be quoted because of its
    // space; rename() uses this to add or remove quotes.
    return !name.empty() && name != "-" && name.find_first_of(" \t[]\"=:\\") == std::string::npos;
}

// Which kind of id the text before the cursor asks for, from the line it is on.
std::optional<SymbolKind> completionContext(const std::string& before, bool script) {
    // The patterns end in `$`, which is the cursor: they accept a word or string that is still
    // being typed and has no closing quote yet. They are static because building a std::regex is
    // costly and completion runs while the user types.
    static const std::regex scriptAnswer(R"(^\s*\*.*->\s*[^\s\[]*$)");
    static const std::regex scriptSpeaker(R"(^\s*[^\s:*>@#=\["]*$)");
    static const std::regex scriptSetting(R"(speaker=[^\s\]]*$)");
    static const std::regex scriptCall(R"(^\s*>\s*\S+\s+(\S+)\s+"[^"]*$)");
    static const std::regex jsonKey(R"re("(\w+)"\s*:\s*"[^"]*$)re");
    static const std::regex jsonArg(R"re("call"\s*:\s*"([^"]*)"\s*,\s*"arg"\s*:\s*"[^"]*$)re");
    std::smatch m;
    if (script) {
        if (std::regex_search(before, scriptSetting)) return SymbolKind::Speaker;
        if (std::regex_search(before, scriptAnswer)) return SymbolKind::Dialogue;
        if (std::regex_search(before, m, scriptCall)) {
            // Keeps what follows the last dot, so `Manager.StartDialog` gives `StartDialog`.
            // Without a dot find_last_of returns npos, and npos + 1 is 0, which keeps the whole
            // name.
            const std::string op = m[1].str().substr(m[1].str().find_last_of('.') + 1);
            if (op == "StartDialog") return SymbolKind::Dialogue;
            if (op == "SetScenarioIndex") return SymbolKind::Scenario;
            return std::nullopt;
        }
        // Tried last: it matches a first word on the line with nothing but blanks before it, which
        // also includes an empty line.
        if (std::regex_search(before, scriptSpeaker)) return SymbolKind::Speaker;
        return std::nullopt;
    }
    // Has to come before jsonKey, which would also match here with the key `arg` and lose the name
    // of the call that decides the kind. It needs `call` directly before `arg`.
    if (std::regex_search(before, m, jsonArg)) {
        const std::string op = m[1].str().substr(m[1].str().find_last_of('.') + 1);
        if (op == "StartDialog") return SymbolKind::Dialogue;
        if (op == "SetScenarioIndex") return SymbolKind::Scenario;
        return std::nullopt;
    }
    if (!std::regex_search(before, m, jsonKey)) return std::nullopt;
    const std::string key = m[1];
    if (key == "IDNextDialog") return SymbolKind::Dialogue;
    if (key == "ExecutorId") return SymbolKind::Speaker;
    if (key == "ScenarioIndex") return SymbolKind::Scenario;
    if (key == "NextEventsID") return SymbolKind::Entry;
    if (key == "NextLevel" || key == "AdditionalSceneId") return SymbolKind::Scene;
    return std::nullopt;
}

} // namespace

// The path may be empty; initialize() then works it out from what the client sends.
LanguageServer::LanguageServer(fs::path game) : game_(std::move(game)) {}

// Type 2 is the protocol's Warning.
Json LanguageServer::logMessage(const std::string& text) {
    return notify("window/logMessage", {{"type", 2}, {"message", "casework lsp: " + text}});
}

// Returns the messages to send, in order; the list may be empty, as for a notification that
// changes nothing the client sees.
std::vector<Json> LanguageServer::handle(const std::string& body) {
    // The previous call may have moved out_ away, which leaves its content unspecified until it is
    // cleared.
    out_.clear();
    // With exceptions off, bad JSON comes back as a discarded value instead of a throw.
    const Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        out_.push_back(errorResponse(nullptr, kParseError, "the message is no JSON"));
        return std::move(out_);
    }
    const Json& id = member(message, "id");
    const Json& method = member(message, "method");
    // Asks for the key itself, since member() gives null both for a missing id and for an id that
    // is null.
    const bool isRequest = message.is_object() && message.contains("id");
    // Three cases end here: an id with neither a method nor a result or error is an invalid
    // request; an id with a result or error is a response and is ignored; a message without an id
    // gets an error with a null id.
    if (!method.is_string()) {
        if (isRequest && !message.contains("result") && !message.contains("error"))
            out_.push_back(errorResponse(id, kInvalidRequest, "a request without a method"));
        else if (!isRequest)
            out_.push_back(errorResponse(nullptr, kInvalidRequest, "a message that is no request"));
        return std::move(out_); // a response to a request of ours: we send none, so nothing to match
    }
    const std::string name = method.get<std::string>();
    const Json& params = member(message, "params");
    if (!isRequest) {
        try {
            notification(name, params);
        } catch (const std::exception& e) { // a notification has no response: the client sees a log line
            out_.push_back(logMessage(name + " failed: " + e.what()));
        }
        return std::move(out_);
    }
    // The response is collected apart from out_ so that it comes first, ahead of whatever the
    // request left in out_.
    std::vector<Json> queued;
    try {
        Json result = request(name, params);
        queued.push_back(response(id, std::move(result)));
    } catch (const RequestError& e) {
        queued.push_back(errorResponse(id, e.code, e.message));
    } catch (const std::exception& e) { // a malformed parameter met by the library's accessors
        queued.push_back(errorResponse(id, kInvalidParams, std::string("bad parameters: ") + e.what()));
    }
    queued.insert(queued.end(), out_.begin(), out_.end());
    out_.clear();
    return queued;
}

// Runs one request and returns its result; failures leave as exceptions, which handle() turns into
// error responses. Only initialize is accepted before the server is initialized.
Json LanguageServer::request(const std::string& method, Params params) {
    if (method == "initialize") return initialize(params);
    if (!initialized_) throw RequestError{kNotInitialized, "the server is not initialized"};
    // Only notes the wish to stop and answers null; the client's later `exit` notification is what
    // sets exited_.
    if (method == "shutdown") {
        shutdown_ = true;
        return nullptr;
    }
    if (method == "textDocument/completion") return completion(params);
    if (method == "textDocument/definition") return definition(params);
    if (method == "textDocument/references") return references(params);
    if (method == "textDocument/prepareRename") return prepareRename(params);
    if (method == "textDocument/rename") return rename(params);
    if (method == "textDocument/hover") return hover(params);
    if (method == "textDocument/documentSymbol") return documentSymbol(params);
    if (method == "textDocument/formatting") return formatting(params);
    throw RequestError{kMethodNotFound, "no method " + method};
}

Json LanguageServer::initialize(Params params) {
    // A game given to the constructor wins. Otherwise the root is rootUri, then the first
    // workspace folder, and the manifest is the client's `game` option or game.json: root /work/a
    // without an option gives /work/a/game.json. An absolute option replaces the root, as the path
    // operator `/` does.
    if (game_.empty()) {
        const std::string given = stringOf(member(params, "initializationOptions"), "game");
        std::optional<fs::path> root = pathOfUri(stringOf(params, "rootUri"));
        const Json& folders = member(params, "workspaceFolders");
        if (!root && folders.is_array() && !folders.empty()) root = pathOfUri(stringOf(folders[0], "uri"));
        if (!root)
            throw RequestError{kInvalidParams, "no game: give one (casework lsp GAME), an "
                                               "initializationOptions.game, or a workspace folder"};
        game_ = *root / (given.empty() ? "game.json" : given);
    }
    // Done before the first scan, since fileOf() and the overlay compare paths in this form.
    game_ = SourceOverlay::key(game_);
    // UTF-8 positions equal byte counts and are used when the client offers them; otherwise the
    // protocol's default, UTF-16, applies. The choice has to match the positionEncoding announced
    // below.
    const Json& encodings = member(member(member(params, "capabilities"), "general"), "positionEncodings");
    utf8_ = encodings.is_array() &&
            std::find(encodings.begin(), encodings.end(), Json("utf-8")) != encodings.end();
    // Set only once the game's path is settled, so an initialize that failed for lack of one
    // leaves the server uninitialized and can be sent again.
    initialized_ = true;
    // Lets requests be answered at once; diagnostics wait for the `initialized` notification,
    // which calls refresh().
    index_ = SymbolIndex::scan(game_, overlay_);
    // Change kind 1 asks for the full text with every edit. notification() depends on it: it has
    // no code to apply partial edits.
    return {{"capabilities",
             {{"positionEncoding", utf8_ ? "utf-8" : "utf-16"},
              {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", {{"includeText", false}}}}},
              {"completionProvider", {{"triggerCharacters", {"\"", ">", " "}}}},
              {"definitionProvider", true},
              {"referencesProvider", true},
              {"renameProvider", {{"prepareProvider", true}}},
              {"hoverProvider", true},
              {"documentSymbolProvider", true},
              {"documentFormattingProvider", true}}},
            {"serverInfo", {{"name", "casework"}}}};
}

void LanguageServer::notification(const std::string& method, Params params) {
    // Handled ahead of the initialized check, so a client can end the server at any time.
    if (method == "exit") {
        exited_ = true;
        return;
    }
    if (!initialized_) return;
    // The first diagnostics go out here, after the client has received the answer to initialize.
    if (method == "initialized") return refresh();
    const bool open = method == "textDocument/didOpen", change = method == "textDocument/didChange";
    const bool close = method == "textDocument/didClose", save = method == "textDocument/didSave";
    if (!open && !change && !close && !save) return; // $/ notifications and the rest: nothing to do
    const Json& doc = member(params, "textDocument");
    const std::optional<fs::path> file = fileOf(member(doc, "uri"));
    if (!file) return; // outside the game: not ours to read
    if (open) {
        const Json& text = member(doc, "text");
        if (!text.is_string()) return out_.push_back(logMessage("didOpen without a text"));
        // From here on the editor's text stands in for the file on disk in the scan and in the
        // load.
        overlay_.set(*file, text.get<std::string>());
        open_.insert(*file);
    } else if (change) {
        const Json& changes = member(params, "contentChanges");
        // Each change holds a whole text, so only the last one matters. A malformed message
        // returns before refresh(), leaving the overlay as it was.
        if (!changes.is_array() || changes.empty() || !member(changes.back(), "text").is_string())
            return out_.push_back(logMessage("didChange without a full text"));
        overlay_.set(*file, member(changes.back(), "text").get<std::string>());
    } else if (close) {
        // With its overlay entry gone, the file counts as it is on disk, so unsaved edits stop
        // having an effect.
        overlay_.erase(*file);
        open_.erase(*file);
    }
    // A save changes nothing in the overlay and comes straight here, to read the game again.
    refresh();
}

// Rebuilds the index, loads the game, gathers diagnostics by file and sends only the lists that
// differ from those last published. The index and the load use the same overlay, so positions
// found by the load fit the texts held by the index.
void LanguageServer::refresh() {
    index_ = SymbolIndex::scan(game_, overlay_);
    std::map<fs::path, Json> now;
    // Files one diagnostic under its file and works out the range to underline. An error without a
    // file name goes to the manifest.
    auto put = [&](const std::string& name, SourcePosition at, Json diagnostic) {
        const fs::path file = name.empty() ? game_ : SourceOverlay::key(index_.root() / name);
        const std::string* text = index_.text(file);
        std::size_t begin = 0, end = 0;
        if (text && at.known()) {
            const std::vector<std::size_t> starts = lineStarts(*text);
            begin = std::min(text->size(),
                             starts[std::min<std::size_t>(at.line, starts.size()) - 1] + at.column - 1);
            end = begin;
            // A string is marked with both its quotes; if no closing quote follows, only the
            // opening one is marked.
            if (end < text->size() && (*text)[end] == '"') {
                end = text->find('"', end + 1);
                end = end == std::string::npos ? begin + 1 : end + 1;
            } else {
                // Anything else runs to the next blank, comma or closing bracket, so `12,` marks
                // `12`.
                while (end < text->size() && !std::isspace(static_cast<unsigned char>((*text)[end])) &&
                       (*text)[end] != ',' && (*text)[end] != ']' && (*text)[end] != '}')
                    ++end;
            }
            // A position on a blank or a comma would give an empty range, which is hard to see in
            // an editor; it is widened by one byte.
            if (end == begin && end < text->size()) ++end;
        }
        // Without a text there is nothing to convert a position with, so the start of the file is
        // used.
        diagnostic["range"] =
            text ? Json(rangeOf(file, {begin, end}))
                 : Json{{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}};
        diagnostic["source"] = "casework";
        Json& list = now[file];
        if (list.is_null()) list = Json::array();
        list.push_back(std::move(diagnostic));
    };
    LoadErrors errors;
    // Lint findings need a loaded game. While loading fails, only the load errors show (severity
    // 1, Error); the findings return as warnings (severity 2) once it loads.
    if (std::unique_ptr<Game> game = Game::open(game_, errors, &overlay_)) {
        for (const Finding& f : Linter(*game).run())
            put(f.file, f.at,
                {{"severity", 2},
                 {"code", f.code},
                 {"message", f.path.empty() ? f.said() : f.path + ": " + f.said()}});
    } else {
        static const std::regex placed(R"(^(.*):(\d+):(\d+)$)"); // "file:line:column" of a syntax error
        for (const LoadError& e : errors.list()) {
            std::string name = e.file;
            SourcePosition at = e.at;
            std::smatch m;
            if (!at.known() && std::regex_match(e.file, m, placed)) {
                name = m[1];
                at = {static_cast<std::uint32_t>(std::stoul(m[2])),
                      static_cast<std::uint32_t>(std::stoul(m[3]))};
            }
            put(name, at,
                {{"severity", 1}, {"message", e.where.empty() ? e.message : e.where + ": " + e.message}});
        }
    }
    // A file that had diagnostics and has none now gets an empty list, since the client keeps
    // showing the old ones until they are replaced.
    for (auto& [file, list] : published_)
        if (!now.contains(file)) now[file] = Json::array();
    for (auto& [file, list] : now) {
        auto it = published_.find(file);
        // An unchanged list is not sent again, so typing in one file does not resend the
        // diagnostics of the others.
        if (it != published_.end() && it->second == list) continue;
        out_.push_back(
            notify("textDocument/publishDiagnostics", {{"uri", uriOf(file)}, {"diagnostics", list}}));
    }
    // Done after sending, so that published_ holds just the files that still show something at the
    // client.
    std::erase_if(now, [](const auto& kv) { return kv.second.empty(); });
    published_ = std::move(now);
}

// The file a URI names, or nothing when it lies outside the folder of the manifest.
std::optional<fs::path> LanguageServer::fileOf(const Json& uri) const {
    if (!uri.is_string()) return std::nullopt;
    std::optional<fs::path> file = pathOfUri(uri.get<std::string>());
    if (!file) return std::nullopt;
    // Compares path text only. With the manifest in /g, /g/levels/a.dlg becomes levels/a.dlg,
    // while /other/a.dlg becomes ../other/a.dlg and is refused. The whole first component is
    // compared, so a folder whose name merely begins with two dots is accepted.
    const fs::path rel = file->lexically_relative(game_.parent_path());
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return file;
}

// The reverse of pathOfUri(): each byte outside letters, digits and the kept signs is escaped, so
// a space becomes `%20` and `é` becomes `%C3%A9`. The slash is kept to leave the path's structure
// readable.
std::string LanguageServer::uriOf(const fs::path& file) const {
    static const std::string keep = "/-._~";
    std::string out = "file://";
    for (unsigned char c : file.generic_string()) {
        if (std::isalnum(c) || keep.find(static_cast<char>(c)) != std::string::npos)
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// Converts a protocol position to a byte offset in the indexed text; nothing when the file has no
// text there or the numbers are missing or negative.
std::optional<std::size_t> LanguageServer::offsetOf(const fs::path& file, const Json& position) const {
    const std::string* text = index_.text(file);
    const Json& line = member(position, "line");
    const Json& character = member(position, "character");
    if (!text || !line.is_number_unsigned() || !character.is_number_unsigned()) return std::nullopt;
    const std::vector<std::size_t> starts = lineStarts(*text);
    // A line beyond the last one means the end of the text.
    if (line.get<std::size_t>() >= starts.size()) return text->size();
    std::size_t at = starts[line.get<std::size_t>()], units = character.get<std::size_t>();
    // Stopping at the newline makes a character count beyond the line's length mean the end of
    // that line.
    while (units > 0 && at < text->size() && (*text)[at] != '\n') {
        const auto c = static_cast<unsigned char>((*text)[at]);
        std::size_t bytes = 1;
        while (at + bytes < text->size() && continuation(static_cast<unsigned char>((*text)[at + bytes])))
            ++bytes;
        // A character costs its bytes in UTF-8, or its UTF-16 units: 1, or 2 for a 4-byte
        // character (first byte F0 or above), which needs a surrogate pair. After `é`, the offset
        // grows by 2 while the character count drops by 1.
        const std::size_t cost = utf8_ ? bytes : (c >= 0xF0 ? 2 : 1);
        // A position inside a character falls back to its start, so an offset never splits one.
        if (cost > units) break;
        units -= cost;
        at += bytes;
    }
    return at;
}

// The reverse of offsetOf(); an offset beyond the end counts as the end.
Json LanguageServer::positionOf(const std::string& text, std::size_t offset) const {
    offset = std::min(offset, text.size());
    // The search starts one byte before the offset, because a newline at the offset itself still
    // belongs to the line it ends.
    const std::size_t start = offset == 0 ? 0 : text.rfind('\n', offset - 1) + 1; // npos + 1 == 0
    const auto line =
        static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(start), '\n'));
    std::size_t character = 0;
    for (std::size_t i = start; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // UTF-8 counts every byte. For UTF-16 only first bytes count, so a 4-byte emoji adds 2 and
        // its three continuation bytes add nothing.
        if (utf8_)
            ++character;
        else if (!continuation(c))
            character += c >= 0xF0 ? 2 : 1;
    }
    return {{"line", line}, {"character", character}};
}

Json LanguageServer::rangeOf(const fs::path& file, TextSpan span) const {
    const std::string* text = index_.text(file);
    static const std::string none;
    return {{"start", positionOf(text ? *text : none, span.begin)},
            {"end", positionOf(text ? *text : none, span.end)}};
}

Json LanguageServer::location(const Occurrence& o) const {
    return {{"uri", uriOf(o.file)}, {"range", rangeOf(o.file, o.span)}};
}

// The name under the cursor, or null. The pointer leads into index_ and is good only until the
// next scan replaces it.
const Occurrence* LanguageServer::occurrenceAt(Params params) const {
    const std::optional<fs::path> file = fileOf(member(member(params, "textDocument"), "uri"));
    if (!file) return nullptr;
    const std::optional<std::size_t> offset = offsetOf(*file, member(params, "position"));
    return offset ? index_.at(*file, *offset) : nullptr;
}

// Suggests the defined names of the kind that the text before the cursor asks for. Null means the
// file or position is unknown; an empty list means that no id belongs here.
Json LanguageServer::completion(Params params) const {
    const std::optional<fs::path> file = fileOf(member(member(params, "textDocument"), "uri"));
    if (!file) return nullptr;
    const std::optional<std::size_t> offset = offsetOf(*file, member(params, "position"));
    if (!offset) return nullptr;
    // Needs no null check: offsetOf() has found this text already.
    const std::string& text = *index_.text(*file);
    const std::size_t lineStart = *offset == 0 ? 0 : text.rfind('\n', *offset - 1) + 1;
    // The end of the line before the cursor is enough to tell what is typed, and keeps the patterns off a
    // minified file's megabyte-long line (the library's regex recurses per character).
    const std::size_t from =
        std::max(lineStart, *offset > kCompletionContext ? *offset - kCompletionContext : 0);
    const std::string before = text.substr(from, *offset - from);
    const std::optional<SymbolKind> kind = completionContext(before, file->extension() == ".dlg");
    if (!kind) return Json::array();
    std::string scope; // an entry completes within the scenario of the nearest entry before the cursor
    // There is no break, so the last entry at or before the cursor decides; this relies on the
    // occurrences of a file being in text order.
    if (*kind == SymbolKind::Entry)
        for (const Occurrence& o : index_.occurrences())
            if (o.file == *file && o.kind == SymbolKind::Entry && o.span.begin <= *offset) scope = o.scope;
    // The names this file defines come first: the dialogues of the script being written, before those of
    // another level's manager that shares the game.
    std::set<std::string> here;
    for (const Occurrence& o : index_.occurrences())
        if (o.file == *file && o.definition && o.kind == *kind) here.insert(o.name);
    Json items = Json::array();
    // Editors sort by sortText: a name defined in this file gets the prefix `0`, any other `1`, so
    // local names come first and each group is alphabetical.
    for (const std::string& name : index_.defined(*kind, scope))
        items.push_back({{"label", name},
                         {"kind", completionKind(*kind)},
                         {"detail", symbolKindName(*kind)},
                         {"sortText", (here.contains(name) ? "0" : "1") + name}});
    return items;
}

// Several places are returned when a name is defined more than once, and an empty list when it is
// used but defined nowhere.
Json LanguageServer::definition(Params params) const {
    const Occurrence* o = occurrenceAt(params);
    if (!o) return nullptr;
    Json out = Json::array();
    for (const Occurrence* d : index_.same(*o))
        if (d->definition) out.push_back(location(*d));
    return out;
}

Json LanguageServer::references(Params params) const {
    const Occurrence* o = occurrenceAt(params);
    if (!o) return nullptr;
    // Only an explicit false leaves the definitions out; a missing setting reads as null and
    // includes them.
    const bool declarations = member(member(params, "context"), "includeDeclaration") != Json(false);
    Json out = Json::array();
    for (const Occurrence* r : index_.same(*o))
        if (declarations || !r->definition) out.push_back(location(*r));
    return out;
}

// Null tells the editor that nothing here can be renamed. rename() checks again, since a client
// may skip this step.
Json LanguageServer::prepareRename(Params params) const {
    const Occurrence* o = occurrenceAt(params);
    if (!o || !renamable(o->kind)) return nullptr;
    return {{"range", rangeOf(o->file, o->span)}, {"placeholder", o->name}};
}

// Returns the edits for every occurrence of the name in all files; nothing is written here, the
// client applies them.
Json LanguageServer::rename(Params params) const {
    const Occurrence* o = occurrenceAt(params);
    if (!o) throw RequestError{kRequestFailed, "no dialogue id, speaker, scenario or entry here"};
    if (!renamable(o->kind))
        throw RequestError{kRequestFailed, "a scene's name is also its saved progress and analytics name; "
                                           "rename it in the manifest's scene file by hand"};
    const Json& newName = member(params, "newName");
    if (!newName.is_string()) throw RequestError{kInvalidParams, "rename without a newName"};
    const std::string name = newName.get<std::string>();
    if (name.empty() ||
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        throw RequestError{kRequestFailed, "a name is not empty and holds no control character"};
    // The binary search needs defined() to return its names sorted. Renaming to the present name
    // is let through, as it would otherwise clash with itself.
    const std::vector<std::string> taken = index_.defined(o->kind, o->scope);
    if (name != o->name && std::binary_search(taken.begin(), taken.end(), name))
        throw RequestError{kRequestFailed, fmt::format("a {} named \"{}\" is already defined",
                                                       symbolKindName(o->kind), name)};
    // The name as a JSON string with its quotes: `a"b` becomes `"a\"b"`. Most edits replace only
    // what stands between existing quotes, hence the substr() that drops the outer pair.
    const std::string escaped = jsonText(Json(name));
    Json changes = Json::object();
    for (const Occurrence* r : index_.same(*o)) {
        TextSpan span = r->span;
        std::string written = escaped.substr(1, escaped.size() - 2);
        // A bare word `Tom` renamed to `Old Tom` gets its quotes here, because its span has none
        // around it.
        if (r->script && !r->quoted && !bareWord(name)) written = escaped; // the word becomes quoted
        if (r->script && r->quoted && bareWord(name)) {                    // and back to bare
            written = name;
            // The span of a quoted name lies inside the quotes, so it is widened by one byte on
            // each side to replace them too.
            span = {span.begin - 1, span.end + 1};
        }
        changes[uriOf(r->file)].push_back({{"range", rangeOf(r->file, span)}, {"newText", written}});
    }
    return {{"changes", changes}};
}

// Joins up to two independent parts: the name under the cursor and the speech it stands in. Null
// when there is neither, so no box is shown.
Json LanguageServer::hover(Params params) const {
    const std::optional<fs::path> file = fileOf(member(member(params, "textDocument"), "uri"));
    if (!file) return nullptr;
    const std::optional<std::size_t> offset = offsetOf(*file, member(params, "position"));
    if (!offset) return nullptr;
    std::vector<std::string> parts;
    if (const Occurrence* o = index_.at(*file, *offset)) {
        const std::vector<const Occurrence*> all = index_.same(*o);
        const auto defs = static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [](auto* x) { return x->definition; }));
        std::string where = "defined nowhere";
        if (defs > 0) {
            // The first occurrence is taken as the definition, so same() has to list definitions
            // before uses.
            const Json at = rangeOf(all.front()->file, all.front()->span);
            where = fmt::format("defined in {}:{}", index_.nameOf(all.front()->file),
                                at["start"]["line"].get<std::size_t>() + 1);
        }
        // Uses are what is left after the definitions: 4 occurrences with 1 definition show as "3
        // references".
        parts.push_back(fmt::format("{} `{}`: {}, {} reference{}", symbolKindName(o->kind), o->name, where,
                                    all.size() - defs, all.size() - defs == 1 ? "" : "s"));
    }
    if (const ScriptSpeech* s = index_.speechAt(*file, *offset)) {
        parts.push_back(fmt::format("speech {} of dialogue `{}`", s->speechIndex + 1, s->dialog));
        if (s->lineId.empty()) {
            parts.emplace_back("line id: none yet (`casework strings ids` gives one)");
        } else {
            parts.push_back(fmt::format("line id: `{}`", s->lineId));
            const std::vector<std::string> tables = index_.translationsOf(s->lineId);
            parts.push_back(tables.empty() ? std::string("translations: none")
                                           : fmt::format("translations: {}", fmt::join(tables, ", ")));
        }
        parts.push_back(fmt::format("golden timelines reaching it: {} of {} coverage file{}",
                                    index_.coverageOf(*s), index_.coverageFiles(),
                                    index_.coverageFiles() == 1 ? "" : "s"));
    }
    if (parts.empty()) return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", fmt::format("{}", fmt::join(parts, "\n\n"))}}}};
}

// The outline: one item for each definition in the file. It relies on occurrences coming in text
// order, since a script's dialogue ends where the next definition begins.
Json LanguageServer::documentSymbol(Params params) const {
    const std::optional<fs::path> file = fileOf(member(member(params, "textDocument"), "uri"));
    if (!file || !index_.text(*file)) return nullptr;
    const std::string& text = *index_.text(*file);
    std::vector<const Occurrence*> defs;
    for (const Occurrence& o : index_.occurrences())
        if (o.file == *file && o.definition) defs.push_back(&o);
    Json out = Json::array();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        TextSpan whole = defs[i]->span;
        if (defs[i]->script) { // a dialogue runs from its "==" line to the next one
            // Moves the beginning back from the name to the start of its line, so that the `==`
            // mark is included.
            whole.begin =
                text.rfind('\n', whole.begin) == std::string::npos ? 0 : text.rfind('\n', whole.begin) + 1;
            // Ends at the newline before the next definition's line, or at the end of the text for
            // the last one.
            whole.end = i + 1 < defs.size() ? text.rfind('\n', defs[i + 1]->span.begin) : text.size();
            // The protocol requires the selection range to lie within the whole range.
            whole.end = std::max(whole.end, defs[i]->span.end);
        }
        out.push_back({{"name", defs[i]->name},
                       {"detail", symbolKindName(defs[i]->kind)},
                       {"kind", outlineKind(defs[i]->kind)},
                       {"range", rangeOf(*file, whole)},
                       {"selectionRange", rangeOf(*file, defs[i]->span)}});
    }
    return out;
}

// Rewrites a .dlg file in canonical form, refusing with a message whenever the rewrite would lose
// something. Other files get null.
Json LanguageServer::formatting(Params params) const {
    const std::optional<fs::path> file = fileOf(member(member(params, "textDocument"), "uri"));
    if (!file || file->extension() != ".dlg" || !index_.text(*file)) return nullptr;
    const std::string& text = *index_.text(*file);
    LoadErrors errors;
    const DialogueScript script = DialogueScript::parse(text, index_.nameOf(*file), errors);
    if (!errors.empty())
        throw RequestError{kRequestFailed, "the script has errors (" + errors.list().front().text() +
                                               "); it is formatted once it reads"};
    // Checked apart from the parse, because the dialogues that are written back carry no comments.
    if (hasComment(text))
        throw RequestError{kRequestFailed, "the script has comments, which its canonical form (casework "
                                           "dialogue export) does not keep; it is left as it is"};
    std::string canonical, error;
    if (!DialogueScriptWriter::write(script.dialogs, canonical, error))
        throw RequestError{kRequestFailed, "the script cannot be written back: " + error};
    // Reads the result again and compares the dialogues, so a difference between writer and parser
    // stops the edit instead of changing the script's content.
    LoadErrors again;
    if (DialogueScript::parse(canonical, "", again).dialogs != script.dialogs || !again.empty())
        throw RequestError{kRequestFailed, "the canonical form would not read back the same; left as it is"};
    // No edits for a text that is canonical already, so the editor does not mark the file as
    // changed.
    if (canonical == text) return Json::array();
    // A single edit that replaces the whole text, from byte 0 to its end.
    return Json::array({{{"range", rangeOf(*file, {0, text.size()})}, {"newText", canonical}}});
}

} // namespace casework
