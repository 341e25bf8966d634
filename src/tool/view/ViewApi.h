#pragma once
// ViewApi: the viewer's API ("/api/state", "/api/step", "/api/restart", "/api/timeline",
// "/api/transcript"; docs/viewer.md) answered from a ViewSession, apart from any transport: the tool's
// HTTP server routes to it after its checks (ViewServer.cpp), and the WebAssembly player runtime calls it
// in process for the page (src/web/PlayerRuntime.cpp), so that the page talks to one API either way.

#include "casework/engine/core/Reflection.h"
#include "tool/view/HttpServer.h"

#include <string>

namespace casework {

class ViewSession;

/// Answers `req` when it is a call of the API (its method and path): true, with `res` filled in (a 4xx
/// status with {"error": message} for a call that cannot be served). False, `res` untouched, for any
/// other path. The caller has checked who may call.
bool serveApi(const HttpServer::Request& req, HttpServer::Response& res, ViewSession& session);

/// `body` as the JSON response, never cached.
void sendJson(HttpServer::Response& res, const Json& body, int status = 200);
/// {"error": message} with `status`.
void sendError(HttpServer::Response& res, int status, const std::string& message);

} // namespace casework
