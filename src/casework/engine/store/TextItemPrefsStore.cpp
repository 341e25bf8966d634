#include "casework/engine/store/TextItemPrefsStore.h"

#include <nlohmann/json.hpp>

namespace casework {

TextItemPrefsStore::TextItemPrefsStore(const std::string& item, Writer write, std::string& error)
    : write_(std::move(write)) {
    if (item.empty()) return;
    const nlohmann::json parsed = nlohmann::json::parse(item, nullptr, false);
    if (!parsed.is_object()) {
        error = "the stored progress is not a JSON object of keys and values; starting from none";
        return;
    }
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_number_integer() && value.get<std::int64_t>() == value.get<int>()) {
            values_.emplace(key, value.get<int>());
        } else if (value.is_string()) {
            values_.emplace(key, value.get<std::string>());
        } else {
            values_.clear();
            error = "the stored progress holds \"" + key +
                    "\", neither a whole number nor a text; starting from none";
            return;
        }
    }
    committed_ = values_;
}

int TextItemPrefsStore::getInt(std::string_view key, int defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&found->second);
    return value != nullptr ? *value : defaultValue;
}

void TextItemPrefsStore::setInt(std::string_view key, int value) {
    store(key, value);
}

std::string TextItemPrefsStore::getString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::string(defaultValue);
    const std::string* value = std::get_if<std::string>(&found->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

void TextItemPrefsStore::setString(std::string_view key, std::string_view value) {
    store(key, std::string(value));
}

bool TextItemPrefsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void TextItemPrefsStore::store(std::string_view key, PrefsValue value) {
    auto& slot = values_[std::string(key)];
    slot = std::move(value);
    batch_.emplace_back(std::string(key), slot);
    notifyWrite(key, slot);
}

std::string TextItemPrefsStore::itemText(const Values& values, bool& utf8) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        if (const int* n = std::get_if<int>(&value)) {
            out[key] = *n;
        } else {
            out[key] = std::get<std::string>(value);
        }
    }
    utf8 = true;
    try {
        return out.dump();
    } catch (const nlohmann::json::type_error&) { // a key or a text that is not UTF-8
        utf8 = false;
        return {};
    }
}

bool TextItemPrefsStore::commit() {
    if (batch_.empty()) return true;
    if (values_ == committed_) { // every write of the batch put back what was stored
        batch_.clear();
        return true;
    }
    bool utf8 = true;
    const std::string text = itemText(values_, utf8);
    const char* why = !utf8 ? "a key or a text of the batch is not UTF-8, which the stored item cannot hold"
                      : !write_(text) ? "the storage refused the progress (it may be full)"
                                      : nullptr;
    if (!why) {
        committed_ = values_;
        batch_.clear();
        return true;
    }
    values_ = committed_;
    std::vector<std::pair<std::string, PrefsValue>> lost;
    lost.swap(batch_);
    if (onError_) onError_(std::string("progress not saved: ") + why);
    for (const auto& [key, value] : lost)
        notifyWrite(key, value, why);
    return false;
}

} // namespace casework
