#pragma once
// The engine's log: information and error lines, delivered in order to every sink that a host or a test
// attaches. Game logic writes here instead of throwing; the player turns each line into a transcript entry.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

enum class LogLevel { Info, Error };

/// Text of a level as the transcript prints it: "info" or "error".
std::string_view toString(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    /// Writes one information line. The text is passed to the sinks unchanged (no prefix, no newline).
    void info(std::string_view text) const { write(LogLevel::Info, text); }
    /// Writes one error line.
    void error(std::string_view text) const { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text) const;

    /// Attaches a sink; returns an id for removeSink. Sinks are called in the order they were added.
    int addSink(Sink sink);
    void removeSink(int id);
    /// Expires when this log is destroyed: a sink's owner that may outlive the log checks it before
    /// removing its sink.
    std::weak_ptr<const void> lifetime() const { return alive_; }

private:
    struct Entry {
        int id;
        Sink sink;
    };
    std::vector<Entry> sinks_;
    int nextId_ = 1;
    std::shared_ptr<const void> alive_ = std::make_shared<char>();
};

} // namespace casework
