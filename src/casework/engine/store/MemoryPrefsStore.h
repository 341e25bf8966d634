#pragma once

#include "casework/engine/store/PrefsStore.h"

#include <map>
#include <string>

namespace casework {

/// A PrefsStore that keeps its values in memory for the lifetime of the object, for tests and for
/// runs that must leave nothing behind. It follows every contract of PrefsStore; it never fails.
class MemoryPrefsStore : public PrefsStore {
public:
    MemoryPrefsStore() = default;

    [[nodiscard]] int getInt(std::string_view key, int defaultValue = 0) const override;
    void setInt(std::string_view key, int value) override;
    [[nodiscard]] std::string getString(std::string_view key,
                                        std::string_view defaultValue = "") const override;
    void setString(std::string_view key, std::string_view value) override;
    [[nodiscard]] bool hasKey(std::string_view key) const override;

private:
    void store(std::string_view key, PrefsValue value);

    std::map<std::string, PrefsValue, std::less<>> values_;
};

} // namespace casework
