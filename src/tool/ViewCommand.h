#pragma once
// ViewCommand: `casework view`: an HTTP server on the loopback interface that runs one game frame by frame
// at the pace of the page that shows it (src/tool/view/page/), records every input made in the page as
// timeline lines, and reloads the game when one of its files changes, replaying the inputs made so far.
// The page and its API are described in docs/viewer.md.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace casework {

class HttpServer;
class PrefsStore;
class ViewSession;

struct ViewOptions {
    std::filesystem::path game;                  ///< the game's manifest
    std::optional<std::filesystem::path> input;  ///< a timeline replayed as the page steps the game
    std::optional<std::filesystem::path> prefs;  ///< default: defaultPrefsPath(game name)
    bool fresh = false;                          ///< as `play --fresh`
    std::optional<std::filesystem::path> locale; ///< a translation table, as `play --locale` (and on reload)
    int port = 0;                                ///< 0: the system picks a free port
    int pollMilliseconds = 250;                  ///< how often the game's folder is checked for edits
    /// Set by a host that keeps the progress itself (the WebAssembly runtime: the browser's storage): the
    /// store of every run, as ViewStore::HostStore; `prefs` is then not used.
    std::function<std::unique_ptr<PrefsStore>(bool fromStart, std::string& error)> hostStore;
};

/// Serves until SIGINT or SIGTERM; prints the page's URL (with its token) as the first line of stdout once
/// it listens.
/// Returns the exit code (see ExitCode.h): 0 after a clean stop, 65/66 for a game or timeline that cannot
/// be used, 74 when the store cannot be opened or the port cannot be bound.
int view(const ViewOptions& options);

/// The file `name` of the viewer's page ("index.html", "main.js", ...: src/tool/view/page/) as built into
/// the tool; empty when there is none. `casework export web` writes the page from these.
std::string_view viewerPageFile(std::string_view name);

/// Who may use a viewer: the page at the address it printed, and nothing else on this machine.
struct ViewAccess {
    std::string token; ///< required on every API call: header X-Casework-Token, or ?token= (downloads)
    std::string host;  ///< "127.0.0.1:PORT": the one Host accepted, and (as http://HOST) the one Origin
};

/// A new token for ViewAccess: 128 bits from the system's entropy source as 32 hex digits; empty when
/// there is no entropy to be had.
std::string newViewToken();

/// Makes `server` answer the page ("/", "/page/FILE"), the game's pictures ("/game/PATH") and the API
/// ("/api/...") from `session` (which must outlive the server), for requests that `access` allows (any
/// other gets 403). Every response carries a Content-Security-Policy and X-Content-Type-Options: nosniff.
/// A request that cannot be served gets a 4xx status with {"error": message}.
void addViewRoutes(HttpServer& server, ViewSession& session, const ViewAccess& access);

} // namespace casework
