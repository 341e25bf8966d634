/*
 * Answers reads as the in-memory store does, but first notes the key and the type asked for, so a
 * key that turns out to be missing is noted too.
 */
#include "tool/TracedPrefsStore.h"

namespace casework {

int TracedPrefsStore::getInt(std::string_view key, int defaultValue) const {
    noteRead(key, ReadType::Int);
    return MemoryPrefsStore::getInt(key, defaultValue);
}

std::string TracedPrefsStore::getString(std::string_view key, std::string_view defaultValue) const {
    noteRead(key, ReadType::String);
    return MemoryPrefsStore::getString(key, defaultValue);
}

void TracedPrefsStore::noteRead(std::string_view key, ReadType type) const {
    // The map compares with std::less<>, so the lookup takes the view directly and a string is
    // built only for a key's first read.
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
