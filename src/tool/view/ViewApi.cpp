/*
 * Turns API requests into calls on a ViewSession and its answers into JSON or text downloads.
 * serveApi() picks the call by method and path. The query of a state request is first turned into
 * a JSON object, so that it and the JSON body of a step pass through the same checks in
 * readStateRequest(). A step is checked, played and then answered with the state that follows it,
 * in one round trip. Nothing is kept here between requests; the session holds it all and does its
 * own locking.
 */
#include "tool/view/ViewApi.h"

#include "casework/engine/core/JsonText.h"
#include "tool/view/ViewSession.h"

#include <fmt/format.h>

#include <cstdint>
#include <sstream>
#include <type_traits>

namespace casework {

namespace {
using Request = HttpServer::Request;
using Response = HttpServer::Response;
} // namespace

void sendJson(Response& res, const Json& body, int status) {
    res.status = status;
    // Appended, not replaced: a second sendJson() on the same response would send Cache-Control
    // twice.
    res.headers.emplace_back("Cache-Control", "no-store");
    res.contentType = "application/json";
    res.body = jsonText(body);
}

void sendError(Response& res, int status, const std::string& message) {
    sendJson(res, Json{{"error", message}}, status);
}

namespace {

// The parameters shared by the state and step requests, from the query (GET) or the JSON body (POST).
bool readStateRequest(const Json& in, ViewSession::StateRequest& out, std::string& error) {
    // An absent key passes and leaves the field at its default. The bound depends on the key's
    // first letter: -1 is accepted for "generation", but "since" starts at 0.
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
        if (!in["tree"].is_boolean()) return error = "\"tree\" is true or false", false;
        out.tree = in["tree"].get<bool>();
    }
    if (in.contains("select")) {
        if (!in["select"].is_string()) return error = "\"select\" is an object path", false;
        out.selected = in["select"].get<std::string>();
    }
    return true;
}

// A query string's values as JSON (numbers where they read as whole numbers, "1"/"0" for tree). The
// token was checked before.
Json queryJson(const Request& req, std::string& error) {
    Json q = Json::object();
    for (const auto& [key, value] : req.query) {
        // serveApi()'s caller has checked it; without this skip a token in the address would be
        // refused below as an unknown parameter.
        if (key == "token") continue;
        if (key == "select") {
            q[key] = value;
        } else if (key == "tree") {
            if (value != "0" && value != "1") return error = "tree is 0 or 1", nullptr;
            q[key] = value == "1";
        } else if (key == "since" || key == "generation") {
            std::int64_t n = 0;
            std::istringstream in(value);
            // The number must reach the end of the value: "12" passes, while "12x" stops before
            // the end and an empty value reads nothing, so both are errors.
            if (!(in >> n) || !in.eof()) return error = key + " is a whole number", nullptr;
            q[key] = n;
        } else {
            return error = "unknown parameter \"" + key + "\"", nullptr;
        }
    }
    return q;
}
void step(const Request& req, Response& res, ViewSession& session) {
    // With exceptions off, malformed or empty text gives a discarded value, which is no object and
    // so gets the 400 below.
    const Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_object())
        return sendError(res, 400, "the body is a JSON object: {\"frames\":1,\"inputs\":[]}");
    std::string error;
    ViewSession::StateRequest sr;
    if (!readStateRequest(body, sr, error)) return sendError(res, 400, error);
    int frames = 1;
    if (body.contains("frames")) {
        if (!body["frames"].is_number_integer()) return sendError(res, 400, "\"frames\" is a whole number");
        const std::int64_t n = body["frames"].get<std::int64_t>();
        // Compared in 64 bits before narrowing, so that a huge count cannot wrap into a valid one.
        // Out of range becomes -1, which session.step() refuses with its message naming the range;
        // 0 passes here and is refused there too.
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
    // step() and state() lock separately, so a reload may come between them. The generation then
    // differs from the one the page sent, and state() returns every line with "reset" true.
    if (std::string problem = session.step(frames, inputs); !problem.empty())
        return sendError(res, 400, problem);
    sendJson(res, session.state(sr));
}

void download(Response& res, const char* name, std::string text) {
    res.headers.emplace_back("Content-Disposition", fmt::format("attachment; filename=\"{}\"", name));
    res.headers.emplace_back("Cache-Control", "no-store");
    res.contentType = "text/plain; charset=utf-8";
    res.body = std::move(text);
}

} // namespace

// A known path with the wrong method, such as GET /api/step, also returns false.
bool serveApi(const Request& req, Response& res, ViewSession& session) {
    const bool get = req.method == "GET", post = req.method == "POST";
    if (get && req.path == "/api/state") {
        std::string error;
        const Json q = queryJson(req, error);
        ViewSession::StateRequest sr;
        // After a query error q is null, so the error is tested first and readStateRequest() is
        // not reached.
        if (!error.empty() || !readStateRequest(q, sr, error)) return sendError(res, 400, error), true;
        sendJson(res, session.state(sr));
    } else if (post && req.path == "/api/step") {
        step(req, res, session);
    } else if (post && req.path == "/api/restart") {
        session.restart();
        sendJson(res, Json{{"restarted", true}});
    } else if (get && req.path == "/api/timeline") {
        download(res, "recorded.timeline", session.timeline());
    } else if (get && req.path == "/api/transcript") {
        download(res, "recorded.transcript", session.transcript());
    } else {
        return false;
    }
    return true;
}
} // namespace casework
