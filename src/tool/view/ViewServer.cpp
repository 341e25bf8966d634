#include "tool/ViewCommand.h"

#include "casework/engine/core/JsonText.h"
#include "tool/ExitCode.h"
#include "tool/view/HttpServer.h"
#include "tool/view/PageFiles.h"
#include "tool/view/ViewApi.h"
#include "tool/view/ViewSession.h"

#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace casework {
namespace {

using Request = HttpServer::Request;
using Response = HttpServer::Response;

// The page loads only its own files and talks only to its own server: no inline script, no other origin,
// never framed. A game's picture opened as a document of its own runs nothing (an SVG may hold scripts).
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";
constexpr const char* kPicturePolicy = "default-src 'none'; style-src 'unsafe-inline'; sandbox";

// Binary mode keeps a PNG's bytes as they are. A file that cannot be opened gives an empty string,
// not an error.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool servePage(const Request& req, Response& res) {
    if (req.method != "GET") return false;
    const std::string_view path = req.path;
    const PageFile* f = path == "/"                  ? findPageFile("index.html")
                        : path.starts_with("/page/") ? findPageFile(path.substr(6))
                                                     : nullptr;
    if (!f) {
        if (!path.starts_with("/page/")) return false;
        sendError(res, 404, "no such page file: " + std::string(path.substr(6)));
        return true;
    }
    res.contentType = std::string(contentTypeOf(f->path));
    res.body = std::string(f->bytes);
    return true;
}

bool servePicture(const Request& req, Response& res, ViewSession& session) {
    if (req.method != "GET" || !req.path.starts_with("/game/") || req.path.size() == 6) return false;
    const std::string relative = req.path.substr(6);
    std::string why;
    std::optional<std::filesystem::path> file = session.folder().picture(relative, why);
    if (!file) {
        sendError(res, why == "not found" ? 404 : 403, relative + ": " + why);
        return true;
    }
    res.contentType = std::string(contentTypeOf(file->string()));
    res.headers.emplace_back("Content-Security-Policy", kPicturePolicy);
    res.body = readAll(*file);
    return true;
}

bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0; // every byte compared, so the time says nothing about where they differ
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Why `req` may not be served, or empty. Any program on this machine and any page the user's browser
// shows can reach a loopback port: Host stops a page on another name that resolves here (DNS
// rebinding), Origin a page of another origin, the token everything that did not read the URL printed
// on the terminal, and the JSON content type a "simple" cross-origin form post.
std::string refusal(const Request& req, const ViewAccess& access) {
    const std::string* host = req.header("host");
    if (!host || *host != access.host) return "the Host header must be " + access.host;
    const std::string* origin = req.header("origin");
    if (origin && *origin != "http://" + access.host)
        return "requests come only from the viewer's own page (Origin http://" + access.host + ")";
    if (!req.path.starts_with("/api/")) return "";
    const std::string* token = req.header("x-casework-token");
    std::string_view given = token ? std::string_view(*token) : std::string_view();
    for (const auto& [key, value] : req.query)
        if (!token && key == "token") given = value;
    if (!sameSecret(given, access.token))
        return "the API needs the token of the page's address (open the address casework view printed)";
    if (req.method == "POST" && !req.body.empty()) {
        const std::string* type = req.header("content-type");
        std::string media = type ? type->substr(0, type->find(';')) : "";
        while (!media.empty() && media.back() == ' ')
            media.pop_back();
        if (media != "application/json") return "a body is JSON, sent as Content-Type: application/json";
    }
    return "";
}

void addSecurityHeaders(Response& res) {
    res.headers.emplace_back("X-Content-Type-Options", "nosniff");
    res.headers.emplace_back("Referrer-Policy", "no-referrer");
    res.headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
    const bool picture = std::any_of(res.headers.begin(), res.headers.end(),
                                     [](const auto& h) { return h.first == "Content-Security-Policy"; });
    if (!picture) res.headers.emplace_back("Content-Security-Policy", kPagePolicy);
}

// Blocks the stop signals in every thread (the server's thread inherits the mask), so that the main
// thread alone takes them with sigtimedwait and stops the server from ordinary code.
sigset_t blockStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a page closed mid-response must not end the server
    return set;
}

} // namespace

std::string_view viewerPageFile(std::string_view name) {
    const PageFile* f = findPageFile(name);
    return f ? f->bytes : std::string_view();
}

std::string newViewToken() {
    unsigned char bytes[16];
    if (::getentropy(bytes, sizeof bytes) != 0) return "";
    std::string hex;
    for (unsigned char b : bytes)
        hex += fmt::format("{:02x}", b);
    return hex;
}

void addViewRoutes(HttpServer& server, ViewSession& session, const ViewAccess& access) {
    server.setHandler([&session, access](const Request& req, Response& res) {
        if (const std::string why = refusal(req, access); !why.empty()) {
            sendError(res, 403, fmt::format("{} {}: {}", req.method, req.path, why));
        } else if (!servePage(req, res) && !servePicture(req, res, session) && !serveApi(req, res, session)) {
            sendError(res, 404,
                      fmt::format("{} {}: no such page or API (see docs/viewer.md)", req.method, req.path));
        }
        addSecurityHeaders(res);
    });
}

int view(const ViewOptions& options) {
    const sigset_t stopSignals = blockStopSignals();
    int code = exit_code::kDone;
    std::unique_ptr<ViewSession> session = ViewSession::open(options, code);
    if (!session) return code;

    HttpServer server(HttpServer::Limits{});
    const char* host = "127.0.0.1"; // loopback only: the page drives the game and reads its folder
    const int port = server.bind(host, options.port);
    const std::string token = newViewToken();
    if (port <= 0 || token.empty()) {
        std::fprintf(stderr, "casework: cannot listen on %s:%d\n", host, options.port);
        return exit_code::kIoError;
    }
    addViewRoutes(server, *session, ViewAccess{token, fmt::format("{}:{}", host, port)});
    std::printf("http://%s:%d/?token=%s\n", host, port, token.c_str());
    std::fflush(stdout);
    std::thread listener([&server] { server.run(); });

    const timespec poll{options.pollMilliseconds / 1000, (options.pollMilliseconds % 1000) * 1000000L};
    for (;;) {
        const int signal = sigtimedwait(&stopSignals, nullptr, &poll);
        if (signal == SIGINT || signal == SIGTERM) break;
        if (session->reloadIfChanged())
            std::fprintf(stderr, "casework: the game changed on disk, reloaded\n");
    }
    server.stop();
    listener.join();
    const bool failed = session->storeFailed();
    session.reset(); // closes the store: every write was already committed
    std::fprintf(stderr, "casework: stopped\n");
    return failed ? exit_code::kIoError : exit_code::kDone;
}

} // namespace casework
