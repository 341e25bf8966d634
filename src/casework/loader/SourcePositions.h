#pragma once
// SourcePositions: where every value of a parsed JSON file was written, so that messages about a field can
// name its line and column. Built once per file by a second pass over the text, in step with the parsed
// document (the document keeps the order of keys), so the parser itself stays the library's.

#include "casework/engine/core/Reflection.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace casework {

/// A place in a file: 1-based line and column (columns count bytes); line 0 means unknown.
struct SourcePosition {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    bool known() const { return line != 0; }
};

class SourcePositions {
public:
    /// Records the position of every value of `document`, which must be the parse of `text`. A value that
    /// is an object's member is placed at its key (where an editor should put the cursor); an array item
    /// at its first character. With duplicate keys the last one is kept, as the parser keeps it.
    void scan(std::string_view text, const Json& document);

    /// Where `value` (a value inside the scanned document) was written; unknown for any other value.
    SourcePosition of(const Json* value) const;

    /// The deepest value of `root` along `segments` (member names, or "[i]" for array items), stopping at
    /// the first segment that does not exist.
    static const Json* descend(const Json& root, const std::vector<std::string>& segments);

private:
    // By the value's address, sorted once the scan is done: 16 bytes a value and one search per question,
    // where a hash map took a node and a bucket per value (and most of a big scene's load time to fill).
    struct Entry {
        const Json* value;
        SourcePosition at;
    };
    std::vector<Entry> positions_;
};

} // namespace casework
