// The viewer's server as a module of its own (casework-view.so), which `casework view` loads when it starts
// (ViewLoader.cpp): the HTTP library and what it links (OpenSSL, zlib, brotli) are mapped and initialised
// for that command alone, not at every start of the tool. The module calls into the tool for everything
// else (the session, the game, the engine), which the tool exports for it.
#include "tool/ViewCommand.h"

extern "C" __attribute__((visibility("default"))) int
casework_view_module(const casework::ViewOptions* options) {
    return casework::view(*options);
}
