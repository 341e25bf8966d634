#pragma once
// CsvTable: comma-separated values as RFC 4180 defines them, the table format every spreadsheet and
// translation tool opens. Fields holding a comma, a double quote or a line break are quoted ("..."), a
// quote inside doubled (""). Read: records end with CRLF or LF, a UTF-8 byte order mark at the start is
// skipped, and every syntax error is reported at its line and column. Written: CRLF, quoting only where
// needed.
//
//   id,speaker,text
//   l1-intro.1,witness,"I heard a scream, at midnight."

#include "casework/loader/SourcePositions.h"

#include <string>
#include <string_view>
#include <vector>

namespace casework {

struct CsvRecord {
    std::vector<std::string> fields;
    SourcePosition at; ///< where the record starts
};

struct CsvError {
    SourcePosition at;
    std::string message;
};

class CsvTable {
public:
    /// Reads `text` into `records` (blank lines are skipped). False, with the first syntax error or the
    /// first invalid UTF-8 byte in `error`, when it is not a well-formed table; `records` then holds the
    /// records before it.
    static bool parse(std::string_view text, std::vector<CsvRecord>& records, CsvError& error);
    /// One record as a line of the table, ending in CRLF.
    static std::string line(const std::vector<std::string>& fields);
};

} // namespace casework
