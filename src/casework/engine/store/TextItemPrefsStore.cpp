/*
 * Commits compare the current values with a snapshot of what the storage last took, and only a
 * difference causes the whole map to be written out as JSON. Writes gather in a batch between
 * commits. A successful commit moves the snapshot forward; a failed one puts the values back to it
 * and announces each batched write as lost.
 */
#include "casework/engine/store/TextItemPrefsStore.h"

#include <nlohmann/json.hpp>

namespace casework {

TextItemPrefsStore::TextItemPrefsStore(const std::string& item, Writer write, std::string& error)
    : write_(std::move(write)) {
    if (item.empty()) return;
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // takes the error path below.
    const nlohmann::json parsed = nlohmann::json::parse(item, nullptr, false);
    if (!parsed.is_object()) {
        error = "the stored progress is not a JSON object of keys and values; starting from none";
        return;
    }
    // Filled apart from the store, so one bad entry, such as 2.5 after ten good ones, leaves
    // nothing half loaded.
    Values held;
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_number_integer() && value.get<std::int64_t>() == value.get<int>()) {
            held.emplace(key, value.get<int>());
        } else if (value.is_string()) {
            held.emplace(key, value.get<std::string>());
        } else {
            error = "the stored progress holds \"" + key +
                    "\", neither a whole number nor a text; starting from none";
            return;
        }
    }
    replaceValues(held);
    committed_ = std::move(held);
}

void TextItemPrefsStore::stored(const std::string& key, const PrefsValue& value) {
    batch_.emplace_back(key, value);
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
        // Strings are checked for UTF-8 only here, when dumped, so assigning them above does not
        // fail on bad bytes.
        return out.dump();
    } catch (const nlohmann::json::type_error&) { // a key or a text that is not UTF-8
        utf8 = false;
        return {};
    }
}

bool TextItemPrefsStore::commit() {
    if (batch_.empty()) return true;
    if (values() == committed_) { // every write of the batch put back what was stored
        batch_.clear();
        return true;
    }
    bool utf8 = true;
    const std::string text = itemText(values(), utf8);
    // The order matters: the writer runs inside this expression, and only once the text is known
    // to be valid.
    const char* why = !utf8 ? "a key or a text of the batch is not UTF-8, which the stored item cannot hold"
                      : !write_(text) ? "the storage refused the progress (it may be full)"
                                      : nullptr;
    if (!why) {
        committed_ = values();
        batch_.clear();
        return true;
    }
    replaceValues(committed_);
    std::vector<std::pair<std::string, PrefsValue>> lost;
    // Emptied before the callbacks run, so a write made from one joins a new batch and cannot
    // disturb the loop.
    lost.swap(batch_);
    if (onError_) onError_(std::string("progress not saved: ") + why);
    for (const auto& [key, value] : lost)
        notifyWrite(key, value, why);
    return false;
}

} // namespace casework
