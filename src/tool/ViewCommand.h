#pragma once
// ViewCommand: `casework view`: an HTTP server on the loopback interface that runs one game frame by frame
// at the pace of the page that shows it (src/tool/view/page/), records every input made in the page as
// timeline lines, and reloads the game when one of its files changes, replaying the inputs made so far.
// The page and its API are described in docs/viewer.md.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace httplib {
class Server;
}

namespace casework {

class ViewSession;

struct ViewOptions {
    std::filesystem::path game;                  ///< the game's manifest
    std::optional<std::filesystem::path> input;  ///< a timeline replayed as the page steps the game
    std::optional<std::filesystem::path> prefs;  ///< default: defaultPrefsPath(game name)
    bool fresh = false;                          ///< as `play --fresh`
    std::optional<std::filesystem::path> locale; ///< a translation table, as `play --locale` (and on reload)
    int port = 0;                                ///< 0: the system picks a free port
    int pollMilliseconds = 250;                  ///< how often the game's folder is checked for edits
};

/// Serves until SIGINT or SIGTERM; prints the page's URL as the first line of stdout once it listens.
/// Returns the exit code (see ExitCode.h): 0 after a clean stop, 65/66 for a game or timeline that cannot
/// be used, 74 when the store cannot be opened, the port cannot be bound or the viewer's module cannot be
/// loaded. The tool's own definition (view/ViewLoader.cpp) loads the module that serves (view/ViewServer.cpp,
/// linked with the HTTP library), so that only this command pays for that library.
int view(const ViewOptions& options);

/// Adds the page ("/", "/page/FILE"), the game's pictures ("/game/PATH") and the API ("/api/...") to
/// `server`, every request answered from `session` (which must outlive the server). A request that cannot
/// be served gets a 4xx status with {"error": message}.
void addViewRoutes(httplib::Server& server, ViewSession& session);

} // namespace casework
