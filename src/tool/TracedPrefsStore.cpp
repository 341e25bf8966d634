#include "tool/TracedPrefsStore.h"

namespace casework {

int TracedPrefsStore::getInt(std::string_view key, int defaultValue) const {
    noteRead(key, ReadType::Int);
    const auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&found->second);
    return value != nullptr ? *value : defaultValue;
}

void TracedPrefsStore::setInt(std::string_view key, int value) {
    store(key, value);
}

std::string TracedPrefsStore::getString(std::string_view key, std::string_view defaultValue) const {
    noteRead(key, ReadType::String);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::string(defaultValue);
    const std::string* value = std::get_if<std::string>(&found->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

void TracedPrefsStore::setString(std::string_view key, std::string_view value) {
    store(key, std::string(value));
}

bool TracedPrefsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void TracedPrefsStore::store(std::string_view key, PrefsValue value) {
    auto& slot = values_[std::string(key)];
    slot = std::move(value);
    notifyWrite(key, slot);
}

void TracedPrefsStore::noteRead(std::string_view key, ReadType type) const {
    auto found = reads_.find(key);
    if (found == reads_.end()) found = reads_.emplace(std::string(key), std::set<ReadType>{}).first;
    found->second.insert(type);
}

const char* readTypeName(TracedPrefsStore::ReadType type) {
    return type == TracedPrefsStore::ReadType::Int ? "int" : "string";
}

TracedPrefsStore::ReadType storedType(const PrefsValue& value) {
    return std::holds_alternative<int>(value) ? TracedPrefsStore::ReadType::Int
                                              : TracedPrefsStore::ReadType::String;
}

} // namespace casework
