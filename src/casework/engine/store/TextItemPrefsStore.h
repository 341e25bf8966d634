#pragma once
// TextItemPrefsStore: a progress store kept whole as one text item of a key-value storage that holds
// strings and replaces an item in one step (a web browser's localStorage, written through the player
// runtime). Every batch writes the whole store as one JSON object ({"key": 3, "other": "text"}), so a
// batch lands whole or not at all: the storage holds either the item as it was or the item as it is now.
// What a closed tab or a crash keeps is then every batch up to the last one that the storage took (the
// world commits one batch per frame); what a storage that refuses the item (full) loses is the batch, which
// the store reports, as a file store reports a failed commit, and reads as it did before it.

#include "casework/engine/store/MemoryPrefsStore.h"

#include <functional>
#include <string>
#include <vector>

namespace casework {

class TextItemPrefsStore : public MemoryPrefsStore {
public:
    /// Writes `text` as the storage's item; false when the storage refused it (the item is unchanged).
    using Writer = std::function<bool(const std::string& text)>;
    using ErrorHandler = std::function<void(std::string_view message)>;

    /// A store holding what `item` (the storage's item, as a store of this kind wrote it; empty: nothing
    /// stored) holds, writing every batch through `write`. An item that is not such an object is not
    /// read: the store starts empty, and `error` says why (the item stays as it is until the first
    /// commit replaces it).
    TextItemPrefsStore(const std::string& item, Writer write, std::string& error);

    /// Writes the whole store when anything changed since the last commit. On a refusal (or a key or
    /// string value that is not UTF-8 text, which the item cannot hold) the batch is lost: the error
    /// handler is told, every write of it is reported lost, and the store reads as it did before it.
    bool commit() override;
    void setErrorHandler(ErrorHandler handler) { onError_ = std::move(handler); }

    /// The item that holds `values` (for tests and for a host that seeds a storage).
    static std::string itemText(const Values& values, bool& utf8);

private:
    void stored(const std::string& key, const PrefsValue& value) override;

    Values committed_; ///< as the storage holds it
    std::vector<std::pair<std::string, PrefsValue>> batch_;
    Writer write_;
    ErrorHandler onError_;
};

} // namespace casework
