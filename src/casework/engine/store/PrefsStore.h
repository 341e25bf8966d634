#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace casework {

/// A value as it is written to a PrefsStore: an integer or a string.
using PrefsValue = std::variant<int, std::string>;

/// The persistent key-value store through which progress outlives a run.
///
/// Keys are arbitrary byte strings compared exactly (case-sensitive, no trimming or normalisation);
/// any bytes are allowed in keys and string values, including quotes, SQL metacharacters, UTF-8 and
/// embedded NUL characters. Each key holds at most one value, which is either an integer or a string.
/// Writes take effect at once: there is no flush, and a later read (through this store or, for a
/// persistent backend, through another store on the same file) sees the value just written.
/// Reads never fail towards the caller: a key that is missing, holds a value of the other type, or
/// cannot be read gives the caller's default. No key is ever deleted.
class PrefsStore {
public:
    /// Called after every write with the key and the value that the caller wrote.
    using WriteObserver = std::function<void(std::string_view key, const PrefsValue& value)>;

    virtual ~PrefsStore() = default;
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// The integer stored under `key`; `defaultValue` when the key is missing or holds a string.
    [[nodiscard]] virtual int getInt(std::string_view key, int defaultValue = 0) const = 0;

    /// Stores `value` under `key`, replacing whatever the key held (of either type), then notifies
    /// the write observer.
    virtual void setInt(std::string_view key, int value) = 0;

    /// The string stored under `key`; `defaultValue` when the key is missing or holds an integer.
    /// An empty string that was written is returned as such, not replaced by the default.
    [[nodiscard]] virtual std::string getString(std::string_view key,
                                                std::string_view defaultValue = "") const = 0;

    /// Stores `value` under `key`, replacing whatever the key held (of either type), then notifies
    /// the write observer.
    virtual void setString(std::string_view key, std::string_view value) = 0;

    /// True when a value of either type is stored under `key`.
    [[nodiscard]] virtual bool hasKey(std::string_view key) const = 0;

    /// Installs the observer that is told of every subsequent write, in the order of the writes and
    /// after the value is stored (so the observer may read it back). It is told of every write call,
    /// also one that repeats the stored value and one that a backend failed to store (such a
    /// failure goes to the backend's own error reporting). Replaces the previous observer; an empty
    /// function removes it. Reads are never observed.
    void setWriteObserver(WriteObserver observer) { writeObserver_ = std::move(observer); }

protected:
    PrefsStore() = default;

    /// Backends call this at the end of each write, once the statement is finished.
    void notifyWrite(std::string_view key, const PrefsValue& value) const {
        if (writeObserver_) writeObserver_(key, value);
    }

private:
    WriteObserver writeObserver_;
};

} // namespace casework
