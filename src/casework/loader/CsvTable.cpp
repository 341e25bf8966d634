#include "casework/loader/CsvTable.h"

#include "casework/engine/math/Utf.h"

namespace casework {
namespace {

// A cursor over the whole text that knows the line and column it is on.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {
        // Moving lineStart_ along with pos_ makes the first character after the mark column 1.
        if (text_.starts_with("\xEF\xBB\xBF")) pos_ = lineStart_ = 3;
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    SourcePosition here() const { return {line_, static_cast<std::uint32_t>(pos_ - lineStart_ + 1)}; }
    // Consumes one character, keeping count of lines.
    char take() {
        // Not checked against the end: callers test atEnd() first or have just peeked a real
        // character.
        const char c = text_[pos_++];
        if (c == '\n') {
            ++line_;
            lineStart_ = pos_;
        }
        return c;
    }
    // True (and consumed) at a record's end: CRLF, LF, or the end of the text.
    bool recordEnd() {
        if (atEnd()) return true;
        if (peek() == '\n') return take(), true;
        if (peek() == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
            take();
            return take(), true;
        }
        // A lone carriage return ends no record and is left unread.
        return false;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0, lineStart_ = 0;
    std::uint32_t line_ = 1;
};

// One field, the reader on its first character; false with `error` set on a syntax error.
bool field(Reader& r, std::string& out, CsvError& error) {
    if (r.peek() != '"') {
        while (!r.atEnd() && r.peek() != ',' && r.peek() != '\n' && r.peek() != '\r') {
            if (r.peek() == '"') {
                error = {r.here(), "a \" inside a field that does not start with one; quote the whole field "
                                   "and double the quote: \"say \"\"hi\"\"\""};
                return false;
            }
            out += r.take();
        }
        return true;
    }
    // Kept for the error: the end of the file says little about where an unclosed quote began.
    const SourcePosition open = r.here();
    r.take();
    for (;;) {
        if (r.atEnd()) {
            error = {open, "a quoted field is not closed: expected \" before the end of the file"};
            return false;
        }
        const char c = r.take();
        if (c != '"') {
            out += c;
            continue;
        }
        // In "a""b" the first inner quote is followed by another, so one quote is added; a quote
        // followed by something else closes the field.
        if (r.peek() != '"') break;
        out += r.take();
    }
    if (!r.atEnd() && r.peek() != ',' && r.peek() != '\n' && r.peek() != '\r') {
        error = {r.here(), "after a quoted field's closing \" comes a comma or the end of the line"};
        return false;
    }
    return true;
}

// A spreadsheet reads a cell that starts with one of these as a formula (and may run what it calls),
// so such a cell is written with an apostrophe before it, which the spreadsheet shows as text and drops.
// A cell that starts with apostrophes and then one of these gets one more, so that reading drops exactly
// the one writing added.
bool readsAsFormula(std::string_view cell) {
    const std::size_t first = cell.find_first_not_of('\'');
    return first != std::string_view::npos &&
           std::string_view("=+-@\t\r").find(cell[first]) != std::string_view::npos;
}

} // namespace

bool CsvTable::parse(std::string_view text, std::vector<CsvRecord>& records, CsvError& error) {
    if (const std::size_t bad = firstInvalidUtf8(text); bad != std::string_view::npos) {
        Reader r(text.substr(0, bad));
        while (!r.atEnd())
            r.take();
        error = {r.here(), "the table is not UTF-8 text (an invalid byte sequence); save it as UTF-8"};
        return false;
    }
    Reader r(text);
    while (!r.atEnd()) {
        CsvRecord record{{}, r.here()};
        if (r.recordEnd()) continue; // a blank line
        for (;;) {
            std::string value;
            if (!field(r, value, error)) return false;
            if (value.starts_with('\'') && readsAsFormula(value)) value.erase(0, 1);
            record.fields.push_back(std::move(value));
            if (r.peek() == ',') {
                r.take();
                continue;
            }
            if (r.recordEnd()) break;
            error = {r.here(), "a carriage return alone inside an unquoted field; quote the field"};
            return false;
        }
        records.push_back(std::move(record));
    }
    return true;
}

std::string CsvTable::line(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        const std::string f = readsAsFormula(fields[i]) ? "'" + fields[i] : fields[i];
        if (f.find_first_of(",\"\r\n") == std::string::npos && f == fields[i]) {
            out += f;
            continue;
        }
        out += '"';
        for (const char c : f)
            out += c == '"' ? std::string("\"\"") : std::string(1, c);
        out += '"';
    }
    return out + "\r\n";
}

} // namespace casework
