/*
 * Runs a local HTTP server through which a browser page watches and drives one ViewSession.
 * addViewRoutes() registers the embedded page, the game's pictures and the JSON API, whose state
 * and step handlers check their input before they call the session. Handlers run on the server's
 * threads while the main thread polls for changes, so both rely on the mutex that the session
 * locks in its own methods. view() opens the session, binds the port, listens on a second thread,
 * waits for a stop signal and then takes these down in order.
 */
#include "tool/ViewCommand.h"

#include "tool/ExitCode.h"
#include "tool/view/PageFiles.h"
#include "tool/view/ViewSession.h"

#include <fmt/format.h>
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <pthread.h>

namespace casework {
namespace {

constexpr std::size_t kMaxBody = 1 << 20; // a step request is a few hundred bytes

void sendJson(httplib::Response& res, const Json& body, int status = 200) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    // With the replace handler, text that is not valid UTF-8 gets replacement characters; the
    // default handler would throw.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void sendError(httplib::Response& res, int status, const std::string& message) {
    sendJson(res, Json{{"error", message}}, status);
}

// The parameters shared by the state and step requests, from the query (GET) or the JSON body (POST).
bool readStateRequest(const Json& in, ViewSession::StateRequest& out, std::string& error) {
    // An absent key leaves the field at its default. The range is tested as a 64-bit value before
    // the conversion to the field's own type. The test on the key's first letter lets "generation"
    // go down to -1, while "since" starts at 0.
    auto integer = [&](const char* key, auto& field) {
        if (!in.contains(key)) return true;
        if (!in[key].is_number_integer() || in[key].get<std::int64_t>() < (key[0] == 'g' ? -1 : 0)) {
            error = fmt::format("\"{}\" is a whole number", key);
            return false;
        }
        field = in[key].get<std::remove_reference_t<decltype(field)>>();
        return true;
    };
    if (!integer("since", out.since) || !integer("generation", out.generation)) return false;
    if (in.contains("tree")) {
        // The comma operator stores the message first and then returns false.
        if (!in["tree"].is_boolean()) return error = "\"tree\" is true or false", false;
        out.tree = in["tree"].get<bool>();
    }
    if (in.contains("select")) {
        if (!in["select"].is_string()) return error = "\"select\" is an object path", false;
        out.selected = in["select"].get<std::string>();
    }
    return true;
}

// A query string's values as JSON (numbers where they read as whole numbers, "1"/"0" for tree).
Json queryJson(const httplib::Request& req, std::string& error) {
    Json q = Json::object();
    // A key given twice keeps its later value, since each pass assigns over the one before.
    for (const auto& [key, value] : req.params) {
        if (key == "select") {
            q[key] = value;
        } else if (key == "tree") {
            if (value != "0" && value != "1") return error = "tree is 0 or 1", nullptr;
            q[key] = value == "1";
        } else if (key == "since" || key == "generation") {
            std::int64_t n = 0;
            std::istringstream in(value);
            // The whole value has to be used up: "12" passes, "12x" stops before the end, and an
            // empty or overflowing value fails to read. A negative number passes here and is left
            // to readStateRequest().
            if (!(in >> n) || !in.eof()) return error = key + " is a whole number", nullptr;
            q[key] = n;
        } else {
            // Stricter than the POST body, where readStateRequest() passes over keys it does not
            // know.
            return error = "unknown parameter \"" + key + "\"", nullptr;
        }
    }
    return q;
}

// Binary mode keeps a PNG's bytes as they are. A file that cannot be opened gives an empty string,
// not an error.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void servePage(httplib::Server& server) {
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        const PageFile* f = findPageFile("index.html");
        res.set_content(std::string(f->bytes), std::string(contentTypeOf(f->path)));
    });
    server.Get(R"(/page/(.+))", [](const httplib::Request& req, httplib::Response& res) {
        // The name is only compared with the embedded paths, so no request on this route reaches
        // the disk.
        const PageFile* f = findPageFile(req.matches[1].str());
        if (!f) return sendError(res, 404, "no such page file: " + req.matches[1].str());
        res.set_content(std::string(f->bytes), std::string(contentTypeOf(f->path)));
    });
}

void servePictures(httplib::Server& server, ViewSession& session) {
    server.Get(R"(/game/(.+))", [&session](const httplib::Request& req, httplib::Response& res) {
        std::string why;
        std::optional<std::filesystem::path> file = session.folder().picture(req.matches[1].str(), why);
        // The status hangs on the exact text that GameFolder::picture() sets, so rewording "not
        // found" there would turn a 404 into a 403.
        if (!file) return sendError(res, why == "not found" ? 404 : 403, req.matches[1].str() + ": " + why);
        res.set_content(readAll(*file), std::string(contentTypeOf(file->string())));
    });
}

void serveApi(httplib::Server& server, ViewSession& session) {
    server.Get("/api/state", [&session](const httplib::Request& req, httplib::Response& res) {
        std::string error;
        const Json q = queryJson(req, error);
        ViewSession::StateRequest sr;
        // The error is tested first because queryJson() returns null, not an object, when it
        // fails.
        if (!error.empty() || !readStateRequest(q, sr, error)) return sendError(res, 400, error);
        sendJson(res, session.state(sr));
    });
    server.Post("/api/step", [&session](const httplib::Request& req, httplib::Response& res) {
        // Parsing without exceptions gives a discarded value for bad JSON, which the object test
        // below refuses too.
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object())
            return sendError(res, 400, "the body is a JSON object: {\"frames\":1,\"inputs\":[]}");
        std::string error;
        ViewSession::StateRequest sr;
        // Checked before any frame is played, so a refused request leaves the run where it was.
        if (!readStateRequest(body, sr, error)) return sendError(res, 400, error);
        int frames = 1;
        if (body.contains("frames")) {
            if (!body["frames"].is_number_integer())
                return sendError(res, 400, "\"frames\" is a whole number");
            const std::int64_t n = body["frames"].get<std::int64_t>();
            // A count outside the range becomes -1 before the narrowing cast, so that a huge
            // number cannot wrap into a valid one. step() then refuses it with the message that
            // names the range.
            frames = n < 0 || n > ViewSession::kMaxFramesPerStep ? -1 : static_cast<int>(n);
        }
        std::vector<std::string> inputs;
        if (body.contains("inputs")) {
            if (!body["inputs"].is_array())
                return sendError(res, 400, "\"inputs\" is a list of timeline actions");
            for (const Json& i : body["inputs"]) {
                if (!i.is_string()) return sendError(res, 400, "\"inputs\" is a list of timeline actions");
                inputs.push_back(i.get<std::string>());
            }
        }
        // An empty result also comes back when the run has already ended; the state sent below
        // then carries the reason in "ended".
        if (std::string problem = session.step(frames, inputs); !problem.empty())
            return sendError(res, 400, problem);
        sendJson(res, session.state(sr));
    });
    server.Post("/api/restart", [&session](const httplib::Request&, httplib::Response& res) {
        session.restart();
        sendJson(res, Json{{"restarted", true}});
    });
    server.Get("/api/timeline", [&session](const httplib::Request&, httplib::Response& res) {
        // Makes the browser save the reply as a file instead of showing it.
        res.set_header("Content-Disposition", "attachment; filename=\"recorded.timeline\"");
        res.set_content(session.timeline(), "text/plain; charset=utf-8");
    });
    server.Get("/api/transcript", [&session](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Disposition", "attachment; filename=\"recorded.transcript\"");
        res.set_content(session.transcript(), "text/plain; charset=utf-8");
    });
}

// Blocks the stop signals in every thread (the server's workers inherit the mask), so that the main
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

void addViewRoutes(httplib::Server& server, ViewSession& session) {
    server.set_payload_max_length(kMaxBody);
    servePage(server);
    servePictures(server, session);
    serveApi(server, session);
    // Requests that no route answered: unknown paths, and those the server refused before routing them.
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // The server calls this handler for error statuses that routes set as well; a body means
        // that sendError() has already given the reason, which must stay.
        if (!res.body.empty()) return;
        const char* why = res.status == 404 ? "no such page or API (see docs/viewer.md)"
                          : res.status == 413
                              ? "the body is too large (at most 1 MiB)"
                              : "the request cannot be read (a POST needs a Content-Length header)";
        sendError(res, res.status, fmt::format("{} {}: {}", req.method, req.path, why));
    });
}

int view(const ViewOptions& options) {
    // Has to come before the session and the server: a thread started earlier would keep the old
    // mask and could take the signal itself.
    const sigset_t stopSignals = blockStopSignals();
    int code = exit_code::kDone;
    std::unique_ptr<ViewSession> session = ViewSession::open(options, code);
    if (!session) return code;

    httplib::Server server;
    addViewRoutes(server, *session);
    const char* host = "127.0.0.1"; // loopback only: the page drives the game and reads its folder
    int port = options.port;
    if (port == 0) {
        // Port 0 lets the system choose a free port; the returned number is the one to print, and
        // a failure is negative.
        port = server.bind_to_any_port(host);
    } else if (!server.bind_to_port(host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "casework: cannot listen on %s:%d\n", host, options.port);
        return exit_code::kIoError;
    }
    std::printf("http://%s:%d/\n", host, port);
    // Output to a pipe is buffered, so without the flush a program waiting for the address would
    // not see it while the server runs.
    std::fflush(stdout);
    std::thread listener([&server] { server.listen_after_bind(); });

    // Split because the nanosecond part must stay below one second: 1500 ms becomes 1 s and
    // 500000000 ns.
    const timespec poll{options.pollMilliseconds / 1000, (options.pollMilliseconds % 1000) * 1000000L};
    for (;;) {
        // A timeout returns -1, which matches neither signal, so each quiet interval leads on to
        // the check for changed files.
        const int signal = sigtimedwait(&stopSignals, nullptr, &poll);
        if (signal == SIGINT || signal == SIGTERM) break;
        if (session->reloadIfChanged())
            std::fprintf(stderr, "casework: the game changed on disk, reloaded\n");
    }
    // The handlers hold a reference to the session, so the listener must be stopped and joined
    // before the session is destroyed.
    server.stop();
    listener.join();
    // Read while the session still exists; it decides the exit code after the reset.
    const bool failed = session->storeFailed();
    session.reset(); // closes the store: every write was already committed
    std::fprintf(stderr, "casework: stopped\n");
    return failed ? exit_code::kIoError : exit_code::kDone;
}

} // namespace casework
