/*
 * Finds where each value of a parsed JSON document was written by walking the text a second time
 * beside the document. A cursor keeps the line and column, and a stack pairs each open bracket of
 * the text with the container the document holds for it, so every key or item met can be matched
 * to a value's address. The entries are then sorted by address, which is what lets of() search
 * them. Lookups compare addresses alone, so the document must stay in place and unchanged after
 * scan().
 */
#include "casework/loader/SourcePositions.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace casework {
namespace {

// Walks a JSON text that is known to be well formed, keeping line and column.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[at_]; }
    // With a newline at offset 4, lineStart_ is 5, so offset 7 is column 3.
    SourcePosition position() const { return {line_, static_cast<std::uint32_t>(at_ - lineStart_ + 1)}; }
    // Must not be called at the end, since the byte is read without a check. It is the one place
    // that moves the cursor, so the line count cannot fall out of step with it.
    void advance() {
        if (text_[at_] == '\n') {
            ++line_;
            lineStart_ = at_ + 1;
        }
        ++at_;
    }
    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            advance();
    }
    /// Reads a string literal (the cursor is on its opening quote) and returns its decoded value.
    std::string readString() {
        std::string out;
        advance();
        while (!atEnd() && peek() != '"') {
            if (peek() != '\\') {
                out += peek();
                advance();
                continue;
            }
            advance();
            const char c = peek();
            advance();
            switch (c) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                appendUtf8(out, readCodePoint());
                break;
            default:
                out += c;
                break; // '"', '\\', '/'
            }
        }
        if (!atEnd()) advance();
        return out;
    }
    /// Skips a number, true, false or null.
    void skipScalar() {
        while (!atEnd() && peek() != ',' && peek() != '}' && peek() != ']' && peek() != ' ' &&
               peek() != '\n' && peek() != '\r' && peek() != '\t')
            advance();
    }

private:
    unsigned readHex4() {
        unsigned v = 0;
        for (int i = 0; i < 4 && !atEnd(); ++i) {
            const char c = peek();
            advance();
            // Lower case is tested first because 'a' also compares above 'A'. "00e9" gives 14 * 16
            // + 9 = 233.
            v = v * 16 + static_cast<unsigned>(c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0');
        }
        return v;
    }
    unsigned readCodePoint() {
        const unsigned first = readHex4();
        if (first < 0xD800 || first > 0xDBFF || peek() != '\\') return first;
        advance(); // '\\'
        advance(); // 'u'
        const unsigned second = readHex4();
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }
    // Splits the code point into six-bit groups behind a lead byte that tells the length. 0xE9
    // takes two bytes: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::uint32_t line_ = 1;
    std::size_t lineStart_ = 0;
};

// One container whose closing bracket has not been reached.
struct Open {
    const Json* container; // null inside a value the document does not hold (never for a real parse)
    bool object;           // as the text says: '{' or '['
    std::size_t next = 0;  // the next array item
};

} // namespace

void SourcePositions::scan(std::string_view text, const Json& document) {
    positions_.clear();
    Cursor c(text);
    std::vector<Open> stack; // explicit, so that deep nesting cannot exhaust the call stack
    // In text order; sorted once at the end, where a value recorded twice (a duplicate key) keeps its last.
    auto record = [this](const Json* value, SourcePosition at) { positions_.push_back({value, at}); };
    // Enters the value under the cursor, which the document holds as `value` (may be null).
    auto enter = [&](const Json* value) {
        const char first = c.peek();
        if (first == '{' || first == '[') {
            c.advance();
            stack.push_back({value, first == '{'});
        } else if (first == '"') {
            c.readString();
        } else {
            c.skipScalar();
        }
    };
    c.skipSpace();
    // The root has neither key nor index, so it is recorded here. A document that is a single
    // scalar leaves the stack empty and the loop below never runs.
    positions_.push_back({&document, c.position()});
    enter(&document);
    while (!stack.empty()) {
        c.skipSpace();
        if (c.atEnd()) break;
        const char ch = c.peek();
        // Commas carry no information here, as the item index is counted in `next`.
        if (ch == ',') {
            c.advance();
            continue;
        }
        if (ch == '}' || ch == ']') {
            c.advance();
            stack.pop_back();
            continue;
        }
        Open& top = stack.back();
        const Json* child = nullptr;
        if (top.object) {
            // Taken before the key is read, so that a member is placed at its opening quote.
            const SourcePosition at = c.position();
            const std::string key = c.readString();
            c.skipSpace();
            c.advance(); // ':'
            c.skipSpace();
            // The text and the document can disagree under a duplicate key: in
            // {"a":[1],"a":{"b":2}} the first list is walked against the object kept last.
            // Checking the kind, and the size for lists, leaves such values without a position
            // instead of matching them wrongly.
            if (top.container && top.container->is_object())
                if (auto it = top.container->find(key); it != top.container->end()) child = &*it;
            if (child) record(child, at);
        } else {
            if (top.container && top.container->is_array() && top.next < top.container->size())
                child = &(*top.container)[top.next];
            // Counted even without a child, to stay in step with the text, and before enter(),
            // which may push onto the stack and so invalidate `top`.
            ++top.next;
            if (child) record(child, c.position());
        }
        enter(child);
    }
    // Sorted by address, a value recorded twice (a duplicate key) keeping its last position.
    std::stable_sort(positions_.begin(), positions_.end(),
                     [](const Entry& a, const Entry& b) { return std::less<>()(a.value, b.value); });
    // Running backwards makes unique() keep the last entry of each run and pack the survivors at
    // the back. From A1 A2 B1 it keeps A2 B1, and the erase drops the one slot before last.base().
    auto last = std::unique(positions_.rbegin(), positions_.rend(),
                            [](const Entry& a, const Entry& b) { return a.value == b.value; });
    positions_.erase(positions_.begin(), last.base());
    positions_.shrink_to_fit();
}

SourcePosition SourcePositions::of(const Json* value) const {
    // std::less gives a total order even for pointers into different allocations, and must be the
    // order scan() sorted by.
    auto it = std::lower_bound(positions_.begin(), positions_.end(), value,
                               [](const Entry& e, const Json* v) { return std::less<>()(e.value, v); });
    return it == positions_.end() || it->value != value ? SourcePosition{} : it->at;
}

// Never returns null: for {"a":[1]} and the segments "a", "[3]" the result is the list itself, so
// a message about a missing field can still point at its nearest parent.
const Json* SourcePositions::descend(const Json& root, const std::vector<std::string>& segments) {
    const Json* at = &root;
    for (const std::string& s : segments) {
        // The size test leaves "[]" to be looked up as a member name.
        if (s.size() > 2 && s.front() == '[' && s.back() == ']') {
            if (!at->is_array()) return at;
            const std::size_t i = std::strtoull(s.c_str() + 1, nullptr, 10);
            if (i >= at->size()) return at;
            at = &(*at)[i];
            continue;
        }
        if (!at->is_object()) return at;
        auto it = at->find(s);
        if (it == at->end()) return at;
        at = &*it;
    }
    return at;
}

} // namespace casework
