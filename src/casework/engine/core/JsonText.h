#pragma once
// JsonText: a JSON value as text, for every place that prints, stores or sends one. Strings in a value
// come from files and command lines that need not be UTF-8 (a timeline, a store key, a folder's name), and
// the library's own dump() throws on such bytes; here each invalid byte becomes U+FFFD, so the text is
// always valid JSON and printing it never aborts.

#include <nlohmann/json.hpp>

#include <string>

namespace casework {

/// `value` as JSON text (compact, or indented by `indent` spaces), invalid UTF-8 replaced by U+FFFD.
template <class JsonValue>
std::string jsonText(const JsonValue& value, int indent = -1) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace casework
