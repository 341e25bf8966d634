#pragma once

#include "casework/engine/store/PrefsStore.h"

#include <map>
#include <string>

namespace casework {

/// A PrefsStore that keeps its values in memory for the lifetime of the object, for tests and for
/// runs that must leave nothing behind. It follows every contract of PrefsStore; it never fails.
///
/// It is also the map of values behind the stores that keep all they hold in memory and only add to what
/// a write does (TextItemPrefsStore, which writes each batch through to a storage item, and the tool's
/// TracedPrefsStore, which remembers what was read): they read and write through it and hear of each
/// write through `stored`.
class MemoryPrefsStore : public PrefsStore {
public:
    /// Every key with its value, in key order (bytewise).
    using Values = std::map<std::string, PrefsValue, std::less<>>;

    MemoryPrefsStore() = default;
    /// A store holding `values`, as a file would before a run opens it.
    explicit MemoryPrefsStore(Values values) : values_(std::move(values)) {}

    [[nodiscard]] int getInt(std::string_view key, int defaultValue = 0) const override;
    void setInt(std::string_view key, int value) override;
    [[nodiscard]] std::string getString(std::string_view key,
                                        std::string_view defaultValue = "") const override;
    void setString(std::string_view key, std::string_view value) override;
    [[nodiscard]] bool hasKey(std::string_view key) const override;

    /// Every key and its value now.
    [[nodiscard]] const Values& values() const { return values_; }

protected:
    /// Called with each write once its value is held and before the write observer is told of it.
    virtual void stored(const std::string& key, const PrefsValue& value) {
        (void)key;
        (void)value;
    }
    /// Makes the store hold `values` in place of what it holds, telling no one (a batch that is undone).
    void replaceValues(Values values) { values_ = std::move(values); }

private:
    void store(std::string_view key, PrefsValue value);

    Values values_;
};

} // namespace casework
