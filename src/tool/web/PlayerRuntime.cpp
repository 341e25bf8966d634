// The WebAssembly player runtime's C interface (cmake/WebPlayer.cmake), called from JavaScript with JSON
// text: `casework play` for a test harness (Node, a page), and one viewer session whose API the viewer's
// page calls in process, as it calls the tool's HTTP server (src/tool/view/page/main.js, docs/web.md).
// The game's files are in the runtime's in-memory file system, written there by the page first.
//
// The session's progress lives in the page's storage object (Module.caseworkStorage: localStorage in a
// browser, or what the host gave): one item holds the whole store (TextItemPrefsStore), written through
// once per frame.
#include "casework/engine/core/JsonText.h"
#include "casework/engine/store/TextItemPrefsStore.h"
#include "tool/Player.h"
#include "tool/ViewCommand.h"
#include "tool/view/HttpServer.h"
#include "tool/view/ViewApi.h"
#include "tool/view/ViewSession.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// The page's storage: getItem/setItem/removeItem of Module.caseworkStorage (the page sets it; without
// one, localStorage where there is one). A storage that throws (full, or refused by the browser) has
// refused the write.
// clang-format off
EM_JS(char*, casework_storage_read, (const char* key), {
    var s = Module.caseworkStorage || (typeof localStorage !== 'undefined' ? localStorage : null);
    var v = null;
    try { v = s ? s.getItem(UTF8ToString(key)) : null; } catch (e) { v = null; }
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
EM_JS(int, casework_storage_write, (const char* key, const char* text), {
    var s = Module.caseworkStorage || (typeof localStorage !== 'undefined' ? localStorage : null);
    if (!s) return 0;
    try {
        if (text) s.setItem(UTF8ToString(key), UTF8ToString(text)); else s.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) { return 0; }
});
// clang-format on

std::string readItem(const std::string& key) {
    char* text = casework_storage_read(key.c_str());
    if (!text) return {};
    std::string out(text);
    std::free(text);
    return out;
}

std::unique_ptr<casework::ViewSession> session;
std::string reply; // the last answer handed to JavaScript, alive until the next call

std::optional<std::filesystem::path> optionalPath(const casework::Json& in, const char* key) {
    if (!in.contains(key) || !in[key].is_string()) return std::nullopt;
    return std::filesystem::path(in[key].get<std::string>());
}

bool flag(const casework::Json& in, const char* key) {
    return in.contains(key) && in[key].is_boolean() && in[key].get<bool>();
}

// The whole store of the session's runs, from and to the storage's item `key`. A run from the start reads
// the progress the page opened with (kept aside, and put back in the storage first, as the viewer puts
// back its store file); a run after a restart starts from nothing.
decltype(casework::ViewOptions::hostStore) browserStore(const std::string& key) {
    return [key, start = readItem(key)](bool fromStart, std::string& error) {
        const std::string item = fromStart ? start : std::string();
        if (!casework_storage_write(key.c_str(), item.empty() ? nullptr : item.c_str()))
            std::fprintf(stderr,
                         "casework: the browser's storage refused the progress; playing on without\n");
        auto store = std::make_unique<casework::TextItemPrefsStore>(
            item,
            [key](const std::string& text) { return casework_storage_write(key.c_str(), text.c_str()) != 0; },
            error);
        if (!error.empty()) std::fprintf(stderr, "casework: %s\n", error.c_str());
        error.clear();
        store->setErrorHandler([](std::string_view message) {
            std::fprintf(stderr, "casework: %.*s\n", static_cast<int>(message.size()), message.data());
        });
        return store;
    };
}

} // namespace

extern "C" {

/// `casework play` with {"game", "input", "locale", "expect": paths; "trace", "traceLines", "fresh":
/// true/false}: the transcript goes to stdout (Module.print, line by line), the messages to stderr.
/// Returns the exit code, as the tool's (docs/player.md); 2 for arguments that are not such an object.
EMSCRIPTEN_KEEPALIVE int casework_play(const char* argumentsJson) {
    const casework::Json in = casework::Json::parse(argumentsJson, nullptr, false);
    if (!in.is_object() || !optionalPath(in, "game")) return 2;
    casework::PlayOptions opt;
    opt.game = *optionalPath(in, "game");
    opt.input = optionalPath(in, "input");
    opt.locale = optionalPath(in, "locale");
    opt.expect = optionalPath(in, "expect");
    opt.trace = flag(in, "trace") || flag(in, "traceLines");
    opt.traceLines = flag(in, "traceLines");
    opt.fresh = flag(in, "fresh");
    const int code = casework::play(opt);
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}

/// Opens the viewer session on {"game", "input", "locale": paths; "storageKey": the storage's item for
/// the progress (none: kept in memory); "fresh": start from an empty store}, closing the one before.
/// Returns 0, or the exit code of `casework view` (65, 66, 74) with the reason on stderr.
EMSCRIPTEN_KEEPALIVE int casework_view_open(const char* optionsJson) {
    session.reset();
    const casework::Json in = casework::Json::parse(optionsJson, nullptr, false);
    if (!in.is_object() || !optionalPath(in, "game")) return 2;
    casework::ViewOptions options;
    options.game = *optionalPath(in, "game");
    options.input = optionalPath(in, "input");
    options.locale = optionalPath(in, "locale");
    options.fresh = flag(in, "fresh");
    if (in.contains("storageKey") && in["storageKey"].is_string()) {
        options.hostStore = browserStore(in["storageKey"].get<std::string>());
    } else {
        options.fresh = true; // in memory
    }
    int code = 0;
    session = casework::ViewSession::open(options, code);
    std::fflush(stderr);
    return session ? 0 : code;
}

/// One call of the viewer's API, {"method", "path", "query": {name: value}, "body": text}, answered as
/// {"status", "contentType", "headers": [[name, value]], "body": text}; 503 before a session is open.
EMSCRIPTEN_KEEPALIVE const char* casework_view_call(const char* requestJson) {
    const casework::Json in = casework::Json::parse(requestJson, nullptr, false);
    casework::HttpServer::Request req;
    casework::HttpServer::Response res;
    if (!in.is_object()) {
        casework::sendError(res, 400, "a call is a JSON object {\"method\", \"path\", \"query\", \"body\"}");
    } else if (!session) {
        casework::sendError(res, 503, "no game is open");
    } else {
        req.method = in.value("method", "GET");
        req.path = in.value("path", "");
        req.body = in.value("body", "");
        if (in.contains("query") && in["query"].is_object())
            for (const auto& [name, value] : in["query"].items())
                if (value.is_string()) req.query.emplace_back(name, value.get<std::string>());
        if (!casework::serveApi(req, res, *session))
            casework::sendError(res, 404, req.method + " " + req.path + ": no such API (see docs/viewer.md)");
    }
    casework::Json out = {{"status", res.status}, {"contentType", res.contentType}, {"body", res.body}};
    out["headers"] = res.headers;
    reply = out.dump(-1, ' ', false, casework::Json::error_handler_t::replace);
    std::fflush(stderr);
    return reply.c_str();
}

/// Closes the session (its last batch was written with its frame).
EMSCRIPTEN_KEEPALIVE void casework_view_close() {
    session.reset();
}

} // extern "C"
