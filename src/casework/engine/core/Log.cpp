/*
 * Hands each message to the registered sinks in the order they were added.
 */
#include "casework/engine/core/Log.h"

#include <algorithm>

namespace casework {

std::string_view toString(LogLevel level) {
    return level == LogLevel::Info ? "info" : "error";
}

void Log::write(LogLevel level, std::string_view text) const {
    for (const Entry& e : sinks_)
        e.sink(level, text);
}

int Log::addSink(Sink sink) {
    sinks_.push_back({nextId_, std::move(sink)});
    // Returns the id just stored; the counter only advances, so removal never frees an id for
    // reuse.
    return nextId_++;
}

void Log::removeSink(int id) {
    // An unknown id removes nothing.
    std::erase_if(sinks_, [id](const Entry& e) { return e.id == id; });
}

} // namespace casework
