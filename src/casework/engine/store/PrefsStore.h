#pragma once

#include <cstdint>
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
///
/// Writes are gathered into batches: a write takes effect at once for every read through this store,
/// and the batch is made durable as one unit by `commit()`, which the world calls at the end of every
/// frame (so all the writes of one frame land together or not at all). A write that stores the value
/// the key already holds changes nothing and writes nothing. A persistent backend shows a batch to other
/// stores on the same file only once it is committed.
/// Reads never fail towards the caller: a key that is missing, holds a value of the other type, or
/// cannot be read gives the caller's default. No key is ever deleted.
class PrefsStore {
public:
    /// Called after every write with the key, the value that the caller wrote and what became of it:
    /// `failure` is empty when the value is held (readable now, on disk once its batch commits), and
    /// otherwise says why the write is lost.
    using WriteObserver =
        std::function<void(std::string_view key, const PrefsValue& value, std::string_view failure)>;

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

    /// Makes every write since the last commit durable, as one unit. Returns true when they all are
    /// (also when there was nothing to commit). On false the failure has gone to the backend's own error
    /// reporting, the observer has been told of every write of the batch that is lost (a second time,
    /// now with its failure, for one it was told of as held), and the store reads as it did before the
    /// batch. A store that only lives in memory always succeeds.
    virtual bool commit() { return true; }

    /// How many writes since the store was created were lost (failed at once, or with their batch's
    /// commit). A host that must not play on with progress it cannot keep stops once this is not 0.
    [[nodiscard]] std::uint64_t lostWrites() const { return lostWrites_; }

    /// Installs the observer that is told of every subsequent write, in the order of the writes and
    /// after the value is stored (so the observer may read it back). It is told of every write call,
    /// also one that repeats the stored value, and of every write that a backend failed to store or
    /// lost with its batch (see `commit`); the details of a failure also go to the backend's own error
    /// reporting. Replaces the previous observer; an empty function removes it. Reads are never
    /// observed.
    void setWriteObserver(WriteObserver observer) { writeObserver_ = std::move(observer); }

protected:
    PrefsStore() = default;

    /// Backends call this at the end of each write, once the statement is finished, with an empty
    /// `failure` when the value is held; and once more, with the failure, for each held write that is
    /// lost with its batch.
    void notifyWrite(std::string_view key, const PrefsValue& value, std::string_view failure = {}) {
        if (!failure.empty()) ++lostWrites_;
        if (writeObserver_) writeObserver_(key, value, failure);
    }

private:
    WriteObserver writeObserver_;
    std::uint64_t lostWrites_ = 0;
};

} // namespace casework
