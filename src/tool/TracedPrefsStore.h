#pragma once
// TracedPrefsStore: a progress store in memory that can be copied and that remembers which keys were read
// as which type, for `casework compat`: a save taken from one run is opened by another, and what that run
// looked up tells whether the save still means anything to it. It follows every contract of PrefsStore and
// never fails.
//
//   TracedPrefsStore old;                 // ... a run plays on it ...
//   TracedPrefsStore resumed(old.values()); // the same save, with no reads yet
//   resumed.reads();                      // {"saveScene": {int}}, once a run has played on it

#include "casework/engine/store/MemoryPrefsStore.h"

#include <map>
#include <set>
#include <string>

namespace casework {

class TracedPrefsStore : public MemoryPrefsStore {
public:
    /// What a read asked for.
    enum class ReadType { Int, String };
    using Reads = std::map<std::string, std::set<ReadType>, std::less<>>;

    TracedPrefsStore() = default;
    /// A store holding `values`, as a save on disk would before a run opens it.
    explicit TracedPrefsStore(Values values) : MemoryPrefsStore(std::move(values)) {}

    [[nodiscard]] int getInt(std::string_view key, int defaultValue = 0) const override;
    [[nodiscard]] std::string getString(std::string_view key,
                                        std::string_view defaultValue = "") const override;

    /// Every key read since the store was made (also a key that was missing), with the types asked for.
    /// `hasKey` is no read of a type and is not counted.
    const Reads& reads() const { return reads_; }

private:
    void noteRead(std::string_view key, ReadType type) const;

    // Reads are const on the store's interface; remembering them changes nothing a reader sees.
    mutable Reads reads_;
};

/// "int" or "string".
const char* readTypeName(TracedPrefsStore::ReadType type);
/// The type a value is stored as.
TracedPrefsStore::ReadType storedType(const PrefsValue& value);

} // namespace casework
