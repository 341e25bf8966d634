#pragma once
// JsonField: a field of an authored JSON record read as it is meant, or nothing. Authored data may hold a
// field of the wrong type or none at all; the loader reports that, and whatever reads the record again
// (a translator's line list, a dialogue's context) takes such a field as empty rather than throwing.

#include <string>

namespace casework {

/// The text field `key` of `record`; empty when `record` is no object, the field is missing, or it is not
/// a string.
template <class JsonValue>
std::string stringOf(const JsonValue& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->template get<std::string>() : std::string();
}

/// The whole-number field `key` of `record`; 0 when `record` is no object, the field is missing, or it is
/// not an integer.
template <class JsonValue>
int intOf(const JsonValue& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_number_integer() ? it->template get<int>() : 0;
}

} // namespace casework
