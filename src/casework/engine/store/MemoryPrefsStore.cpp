/*
 * Serves reads from one in-memory map, falling back to the caller's default, and sends both
 * setters through `store`, which updates the map before telling anyone.
 */
#include "casework/engine/store/MemoryPrefsStore.h"

namespace casework {

int MemoryPrefsStore::getInt(std::string_view key, int defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    // Null when the key holds a string, which is not converted: after setString("a", "5"),
    // getInt("a", 7) returns 7.
    const int* value = std::get_if<int>(&found->second);
    return value != nullptr ? *value : defaultValue;
}

void MemoryPrefsStore::setInt(std::string_view key, int value) {
    store(key, value);
}

std::string MemoryPrefsStore::getString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::string(defaultValue);
    const std::string* value = std::get_if<std::string>(&found->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

void MemoryPrefsStore::setString(std::string_view key, std::string_view value) {
    store(key, std::string(value));
}

bool MemoryPrefsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void MemoryPrefsStore::store(std::string_view key, PrefsValue value) {
    const auto slot = values_.insert_or_assign(std::string(key), std::move(value)).first;
    // `value` has been moved into the map, so the hook and the observer are given the held value
    // through `slot`.
    stored(slot->first, slot->second);
    notifyWrite(key, slot->second);
}

} // namespace casework
