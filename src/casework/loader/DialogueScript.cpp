/*
 * Turns the text of a dialogue script into JSON records and notes where each part stands, so that
 * later messages can point at the script. The parser goes line by line: a cursor splits one line
 * into words, texts and [ ] groups, and the line's first characters choose which method reads it.
 * What a line means depends on state carried from the lines above it: the open dialogue, its
 * phase, its speaker and the @ defaults. A bad line throws, is reported and is passed over, and
 * reading goes on with the next line. The lookups at the end take a path into the records and
 * return the position noted for it or for the nearest enclosing part.
 */
#include "casework/loader/DialogueScript.h"

#include "casework/engine/math/Utf.h"

#include <fmt/format.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <optional>

namespace casework {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}
// Characters of a bare word: anything but blanks and the characters that delimit words and groups.
bool isBare(char c) {
    // Since = ends a bare word, "speed=0.5" splits into a key and a value. A colon, a dot or a
    // dash does not end one, so "Door.Open" is a single word, and a caller that needs to stop at a
    // colon passes it as `stop`.
    return !isSpace(c) && c != '[' && c != ']' && c != '"' && c != '=';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A syntax error: thrown inside one line's parse and caught per line, so that one run reports every bad
// line. It never leaves this file.
struct LineError {
    SourcePosition at;
    std::string message;
};

// A word or a quoted string, with where it starts.
struct Token {
    std::string text;
    bool quoted = false;
    SourcePosition at;
};

// One item of a trailing "[...]" group: "key=value", a flag word, or a lone value.
struct Attribute {
    // In [v12 speed=0.5 nolink] the first and last items are flags with an empty key, and the
    // middle one has the key "speed" and the value "0.5". A lone quoted value has an empty key too
    // but is no flag, so quoting a word keeps it from being taken as one.
    SourcePosition at; ///< where the item starts
    std::string key;   ///< empty for a lone value
    Token value;       ///< the flag word itself for a flag
    bool flag = false;
};

// A cursor over one line.
class Cursor {
public:
    Cursor(std::string_view line, int number) : line_(line), number_(number) {}

    SourcePosition here() const { return at(pos_); }
    SourcePosition at(std::size_t pos) const {
        // Lines and columns count from 1. The column counts bytes, not letters, so a two-byte
        // UTF-8 letter moves the next column on by two.
        return {static_cast<std::uint32_t>(number_), static_cast<std::uint32_t>(pos + 1)};
    }
    bool atEnd() const { return pos_ >= line_.size(); }
    // Past the end of the line this gives '\0', so looking ahead needs no bounds check of its own.
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < line_.size() ? line_[pos_ + ahead] : '\0';
    }
    void skip(std::size_t n = 1) { pos_ += n; }
    void skipSpace() {
        while (!atEnd() && isSpace(line_[pos_]))
            ++pos_;
    }
    bool startsWith(std::string_view s) const { return line_.substr(pos_).starts_with(s); }
    // Reports at the cursor's present place. When the cursor has already moved past the start of
    // the bad part, the caller keeps that start and uses failAt() instead.
    [[noreturn]] void fail(std::string message) const { throw LineError{here(), std::move(message)}; }
    [[noreturn]] void failAt(SourcePosition at, std::string message) const {
        throw LineError{at, std::move(message)};
    }

    /// A bare word (stopping also at `stop`) or a quoted string with JSON escapes.
    Token value(std::string_view what, char stop = '\0') {
        Token t{{}, false, here()};
        if (peek() == '"') {
            std::size_t end = pos_ + 1;
            // A backslash is stepped over together with the character after it, so \" does not end
            // the string. When a backslash is the last character, `end` passes the line's size,
            // which the test below takes as unclosed.
            while (end < line_.size() && line_[end] != '"')
                end += line_[end] == '\\' ? 2 : 1;
            if (end >= line_.size())
                fail("a quoted string is not closed: expected \" before the end of the line");
            // The slice includes both quotes and so is a complete JSON string. With exceptions
            // turned off, a bad one comes back as a discarded value, which is not a string and
            // fails on the next line.
            const Json j = Json::parse(line_.substr(pos_, end + 1 - pos_), nullptr, false);
            if (!j.is_string()) fail("a quoted string has a bad escape (the escapes are those of JSON)");
            t.text = j.get<std::string>();
            t.quoted = true;
            pos_ = end + 1;
            return t;
        }
        while (!atEnd() && isBare(peek()) && peek() != stop)
            t.text += line_[pos_++];
        // An empty bare word is an error, but a quoted "" has already returned above and gives an
        // empty text.
        if (t.text.empty()) fail("expected " + std::string(what));
        return t;
    }

    /// The "[...]" group that ends a line; the cursor is on its "[".
    std::vector<Attribute> attributes() {
        std::vector<Attribute> out;
        skip();
        for (;;) {
            skipSpace();
            if (atEnd()) fail("the [ group is not closed: expected ] at the end of the line");
            if (peek() == ']') break;
            Attribute a;
            a.at = here();
            if (peek() == '"') {
                a.value = value("a value");
            } else {
                Token word = value("a word inside [ ]");
                if (peek() == '=') {
                    skip();
                    // Without this test "key= next" would fail with a vaguer message from value(),
                    // which does not name the key.
                    if (atEnd() || isSpace(peek()) || peek() == ']')
                        fail("expected a value after \"" + word.text + "=\"");
                    a.key = word.text;
                    a.value = value("a value");
                } else {
                    a.value = std::move(word);
                    a.flag = true;
                }
            }
            // Items must be set apart by blanks: [a"b"] stops here after the word a. The end of
            // the line is let through because the next turn of the loop reports it as an unclosed
            // group.
            if (!atEnd() && !isSpace(peek()) && peek() != ']') fail("expected a blank or ] after a value");
            out.push_back(std::move(a));
        }
        skip();
        skipSpace();
        if (!atEnd()) fail("nothing may follow the [ ] group at the end of a line");
        return out;
    }

    /// Text up to the end of the line or an unescaped "[", with escapes resolved and unescaped blanks at
    /// either end dropped. In an answer the text also stops before "->" and before an affection "(+N)".
    std::string text(bool answer) {
        skipSpace();
        std::string out;
        std::size_t kept = 0; // length of `out` up to its last character that is not a trailing blank
        while (!atEnd()) {
            const char c = peek();
            // In a speech only an unescaped [ ends the text, so "->" and "(+2)" are ordinary words
            // there. In an answer they end it, and answer() then reads them from where the cursor
            // stands.
            if (c == '[' || (answer && (startsWith("->") || affectionAhead()))) break;
            if (c == ']') fail("a ] in a text is written \\]");
            if (c == '\\') {
                escape(out);
                // Whatever an escape yields is kept, even a blank or a line break, so `kept` moves
                // to the full length without the blank test used for plain characters.
                kept = out.size();
                continue;
            }
            out += c;
            skip();
            if (!isSpace(c)) kept = out.size();
        }
        out.resize(kept);
        return out;
    }

    /// True when the cursor is on "(+N)", "(-N)" or "(N)".
    bool affectionAhead() const {
        if (peek() != '(') return false;
        std::size_t k = 1;
        if (peek(k) == '+' || peek(k) == '-') ++k;
        // At least one digit is needed, and the closing parenthesis must follow the digits at
        // once. So "(3 people)" stays text, while "(3)" in an answer is a change of 3 unless its
        // parenthesis is escaped.
        if (!isDigit(peek(k))) return false;
        while (isDigit(peek(k)))
            ++k;
        return peek(k) == ')';
    }

    /// Reads "(+N)" (affectionAhead() is true); the value must fit an int.
    int affection() {
        const SourcePosition start = here();
        skip();
        std::string digits;
        while (peek() != ')')
            digits += line_[pos_++];
        skip();
        try {
            std::size_t used = 0;
            // Text such as "+3" or "-1" is read with its sign. A number too long for long long
            // throws and one outside int falls through, so both end in the same error below. That
            // failAt() stands outside the try.
            const long long v = std::stoll(digits, &used);
            if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
        } catch (const std::exception&) {
        }
        failAt(start, "the affection change (" + digits + ") is out of range (an int)");
    }

private:
    void escape(std::string& out) {
        // The place of the backslash is kept before the cursor moves, because the errors below
        // point at the start of the escape.
        const SourcePosition start = here();
        const char e = peek(1);
        skip(2);
        if (e == '\0')
            failAt(start, "a \\ at the end of a line escapes nothing (a backslash is written \\\\)");
        if (e == 'n') return void(out += '\n');
        if (e == 't') return void(out += '\t');
        if (e == 'u') {
            if (peek() != '{') failAt(start, "\\u is followed by a code point in braces: \\u{1F50D}");
            skip();
            std::string hex;
            while (!atEnd() && peek() != '}')
                hex += line_[pos_++];
            // The limit of six digits also keeps std::stoul below from overflowing: the largest
            // value it can meet is FFFFFF, which the range test then refuses.
            if (atEnd() || hex.empty() || hex.size() > 6 ||
                hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                failAt(start, "\\u is followed by 1 to 6 hex digits in braces: \\u{1F50D}");
            skip();
            const auto cp = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                failAt(start, "\\u{" + hex + "} is not a Unicode scalar value");
            return appendUtf8(out, cp);
        }
        // A letter or digit other than n, t and u is refused instead of standing for itself, so a
        // mistyped escape is reported. Bytes outside ASCII fail the range test and are refused as
        // well.
        if (e == ' ' || (e > ' ' && e < 0x7F && !std::isalnum(static_cast<unsigned char>(e))))
            return void(out += e);
        failAt(start, fmt::format("unknown escape \\{}; the escapes are \\n, \\t, \\u{{...}} and a backslash "
                                  "before a punctuation mark or a blank",
                                  e));
    }

    std::string_view line_;
    int number_;
    std::size_t pos_ = 0;
};

// A JSON number from a word ("0.25", "-1", "3e-2"): numbers are written as in JSON.
Json number(const Token& t, std::string_view key, Cursor& c, bool integer) {
    // A quoted "5" becomes null and is refused: a number has to be a bare word. The whole word
    // must be JSON, so "1.", "+1" and ".5" fail, and with `integer` set so does "1.0", which JSON
    // reads as a floating-point number.
    Json j = t.quoted ? Json() : Json::parse(t.text, nullptr, false);
    if (!j.is_number() || (integer && !j.is_number_integer()))
        c.failAt(t.at, fmt::format("{}= takes {}, not \"{}\"", key,
                                   integer ? "an integer" : "a number (0.25)", t.text));
    // An integer above 2^63 is kept unsigned: reading it as signed would wrap it into range.
    if (integer && (j.is_number_unsigned() ? j.get<std::uint64_t>() > std::uint64_t{INT_MAX}
                                           : j.get<long long>() < INT_MIN || j.get<long long>() > INT_MAX))
        c.failAt(t.at, fmt::format("{}={} is out of range (an int)", key, t.text));
    return j;
}

// An object id, or null for "-".
Json idOrNone(const Token& t) {
    // Only a bare dash means none; a quoted "-" is kept as an id of one character.
    return !t.quoted && t.text == "-" ? Json() : Json(t.text);
}

class Parser {
public:
    Parser(DialogueScript& out, std::string_view name, LoadErrors& errors)
        : out_(out), name_(name), errors_(errors) {}

    void run(std::string_view text) {
        int number = 0;
        std::size_t start = 0;
        // Using <= lets an empty text, or the empty piece after a final line break, count as a
        // line. The break below ends the loop once `end` has reached the end of the text.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (line.ends_with('\r')) line.remove_suffix(1);
            ++number;
            // The check is made for each line, so one bad byte costs only its own line and the
            // rest of the script is still read. The column is that of the first invalid byte.
            if (const std::size_t bad = firstInvalidUtf8(line); bad != std::string_view::npos) {
                errors_.add(std::string(name_), "", "the file is not UTF-8 text (an invalid byte sequence)",
                            {static_cast<std::uint32_t>(number), static_cast<std::uint32_t>(bad + 1)});
            } else {
                try {
                    Cursor c(line, number);
                    readLine(c);
                } catch (const LineError& e) {
                    errors_.add(std::string(name_), "", e.message, e.at);
                }
            }
            if (end == text.size()) break;
            start = end + 1;
        }
        // The last dialogue has no header after it to close it, so its speaker is filled in here.
        finishDialog();
    }

private:
    enum class Phase { Speeches, EndCalls, Answers };

    void readLine(Cursor& c) {
        c.skipSpace();
        // Comments and blank lines are dropped before the test for an open dialogue, so they may
        // stand anywhere in the script, also before the first header.
        if (c.atEnd() || c.peek() == '#') return;
        // Headers and @ settings are tested before the need for an open dialogue, since both may
        // come first. A speech is what remains when no other mark fits, so a speaker whose name
        // starts with * or > has to be quoted.
        if (c.startsWith("==")) return header(c);
        if (c.peek() == '@') return directive(c);
        if (!dialog_) c.fail("a dialogue starts with \"== id\"; only comments and @ settings come before it");
        if (c.peek() == '*') return answer(c);
        if (c.peek() == '>') return call(c);
        speech(c);
    }

    void at(const std::string& path, SourcePosition p) {
        // Paths look like "[0].Answers[1].Prefab". Noting a path again replaces its place, which
        // is how panel= in a header takes over from the place of the @panel default.
        if (p.line > 0) out_.positions[path] = p; // a default never set has no place
    }
    // Needs at least one dialogue, since it names the last one added: the first gives "[0]".
    std::string dialogPath() const { return fmt::format("[{}]", out_.dialogs.size() - 1); }

    void directive(Cursor& c) {
        const SourcePosition start = c.here();
        c.skip();
        const Token name = c.value("a setting name after @ (@panel or @prefab)");
        // An unknown name leaves `slot` null and `where` on the prefab's place, but the test below
        // throws before either is used.
        Json* slot = name.text == "panel" ? &panel_ : name.text == "prefab" ? &prefab_ : nullptr;
        SourcePosition* where = name.text == "panel" ? &panelAt_ : &prefabAt_;
        if (!slot || name.quoted)
            c.failAt(start, "unknown setting @" + name.text + " (settings: @panel, @prefab)");
        c.skipSpace();
        const Token v = c.value("an object id, or - for none, after @" + name.text);
        c.skipSpace();
        // The default is stored only after the whole line has proved good, so a bad @ line leaves
        // the earlier default in force.
        if (!c.atEnd()) c.fail("@" + name.text + " takes one value");
        *slot = idOrNone(v);
        *where = v.at;
    }

    void header(Cursor& c) {
        // The dialogue before is closed first, even if this header then turns out bad. Lines under
        // a header without a valid id are therefore reported as standing outside a dialogue and
        // are not added to the one above.
        finishDialog();
        const SourcePosition start = c.here();
        c.skip(2);
        if (!c.atEnd() && !isSpace(c.peek())) c.fail("expected a blank after ==");
        c.skipSpace();
        const Token id = c.value("a dialogue id after ==");
        // The panel is copied now, so a later @panel changes only the dialogues whose headers come
        // after it. `dialog_` points into this list, and a further addition could move its
        // elements, so it is set anew after each one.
        out_.dialogs.push_back({{"id", id.text},
                                {"ExecutorId", ""},
                                {"Event", nullptr},
                                {"Speechs", Json::array()},
                                {"AnswerPanel", panel_},
                                {"Answers", Json::array()},
                                {"LastDiologue", false},
                                {"HideВialogue", true}});
        dialog_ = &out_.dialogs.back();
        phase_ = Phase::Speeches;
        // Without the reset the last dialogue's speaker would be demanded of this one's speeches.
        speaker_.reset();
        const std::string path = dialogPath();
        at(path, start);
        at(path + ".id", id.at);
        at(path + ".AnswerPanel", panelAt_);
        c.skipSpace();
        if (c.atEnd()) return;
        if (c.peek() != '[') c.fail("after the dialogue id only a [ ] group may follow");
        for (const Attribute& a : c.attributes()) {
            // A flag word sits in `value` with an empty key, so the name to compare is taken from
            // there. A quoted "last" is no flag and ends in the error below, with an empty name.
            const std::string key = a.flag ? a.value.text : a.key;
            if (a.flag && key == "last") {
                (*dialog_)["LastDiologue"] = true;
            } else if (a.flag && key == "keep") {
                (*dialog_)["HideВialogue"] = false;
            } else if (!a.flag && key == "speaker") {
                speaker_ = a.value;
            } else if (!a.flag && key == "gate") {
                (*dialog_)["Event"] = idOrNone(a.value);
                at(path + ".Event", a.value.at);
            } else if (!a.flag && key == "panel") {
                (*dialog_)["AnswerPanel"] = idOrNone(a.value);
                at(path + ".AnswerPanel", a.value.at);
            } else {
                c.failAt(a.at, fmt::format("unknown {} \"{}\" for a dialogue (it takes speaker=, gate=, "
                                           "panel= and the flags last, keep)",
                                           a.flag ? "flag" : "setting", key));
            }
        }
        if (speaker_) at(path + ".ExecutorId", speaker_->at);
    }

    void speech(Cursor& c) {
        if (phase_ != Phase::Speeches)
            c.fail(phase_ == Phase::Answers ? "a speech after the answers; speeches come first"
                                            : "a speech after the dialogue's > calls; the calls come after "
                                              "the last speech");
        // The colon stops a bare name, and a quoted name may itself contain one, as in "Guard:
        // night": Halt.
        const Token who = c.value("a line \"speaker: text\", or one starting with ==, *, >, @ or #", ':');
        if (c.peek() != ':')
            c.failAt(who.at,
                     "expected \"speaker: text\" (a speech), or a line starting with ==, *, >, @ or #");
        c.skip();
        // Names are compared by their text, so quoting makes no difference. The speaker may come
        // from speaker= in the header or from the first speech, and the message names the line
        // that set it.
        if (speaker_ && speaker_->text != who.text)
            c.failAt(who.at, fmt::format("a dialogue has one speaker: \"{}\" (line {}) already speaks here, "
                                         "not \"{}\"",
                                         speaker_->text, speaker_->at.line, who.text));
        if (!speaker_) {
            speaker_ = who;
            at(dialogPath() + ".ExecutorId", who.at);
        }
        const SourcePosition textAt = c.here();
        const std::string text = c.text(false);
        // The speech is built apart and added at the end of the method, so a line with an error
        // leaves no half-read record. Its index in the path is the list's size before it is added.
        Json s = {{"AudioClip", nullptr}, {"StartDelay", 0}, {"Speed", 0},
                  {"Text", text},         {"EndDelay", 0},   {"AudioLink", true}};
        const std::string path = fmt::format("{}.Speechs[{}]", dialogPath(), (*dialog_)["Speechs"].size());
        at(path, who.at);
        at(path + ".Text", textAt);
        if (!c.atEnd()) {
            bool clip = false;
            for (const Attribute& a : c.attributes()) {
                if (a.flag && a.value.text == "nolink") {
                    s["AudioLink"] = false;
                } else if (a.key.empty()) {
                    // A bare word other than nolink arrives here as a flag with an empty key and
                    // is taken as the clip, as is a quoted word. So [v12 "nolink"] is refused as
                    // two clips.
                    if (clip)
                        c.failAt(a.value.at, "a speech has one voice clip; quote a clip named like a flag");
                    clip = true;
                    s["AudioClip"] = a.value.text;
                    at(path + ".AudioClip", a.value.at);
                } else if (a.key == "start" || a.key == "speed" || a.key == "end") {
                    const char* field = a.key == "start"   ? "StartDelay"
                                        : a.key == "speed" ? "Speed"
                                                           : "EndDelay";
                    // The JSON number is stored as parsed, so 2 stays an integer and 0.5 a
                    // floating-point number.
                    s[field] = number(a.value, a.key, c, false);
                    at(path + "." + field, a.value.at);
                } else if (a.key == "note") {
                    s["Note"] = a.value.text;
                    at(path + ".Note", a.value.at);
                } else {
                    lineSetting(a, s, path, c,
                                "a speech takes a voice clip, start=, speed=, end=, id=, max=, note= "
                                "and the flag nolink");
                }
            }
        }
        (*dialog_)["Speechs"].push_back(std::move(s));
    }

    void answer(Cursor& c) {
        // From here on > lines belong to an answer and a speech is an error. The phase changes
        // before the line is parsed, so this holds even if the answer is bad.
        phase_ = Phase::Answers;
        const SourcePosition start = c.here();
        c.skip();
        c.skipSpace();
        // The prefab default is copied for each answer, so an @prefab line between two answers
        // affects only the later one.
        Json a = {{"Type", "Answer"},
                  {"AddingScaleLove", 0},
                  {"Text", ""},
                  {"Prefab", prefab_},
                  {"IDNextDialog", ""}};
        const std::string path = fmt::format("{}.Answers[{}]", dialogPath(), (*dialog_)["Answers"].size());
        at(path, start);
        at(path + ".Prefab", prefabAt_);
        // The mark counts only right after the * and its blanks. Further on, [ad] is read as an
        // ordinary group and refused as an unknown flag.
        if (c.startsWith("[ad]")) {
            at(path + ".Type", c.here());
            a["Type"] = "AnswerWithAdvertising";
            c.skip(4);
        }
        at(path + ".Text", c.here());
        // For "* Leave \(now\) (+2) -> hall [max=40]" the text is "Leave (now)", the change 2, the
        // next dialogue "hall" and the longest translation 40. The parts are read in this fixed
        // order, each one optional.
        a["Text"] = c.text(true);
        if (c.affectionAhead()) {
            at(path + ".AddingScaleLove", c.here());
            a["AddingScaleLove"] = c.affection();
            c.skipSpace();
        }
        if (c.startsWith("->")) {
            c.skip(2);
            c.skipSpace();
            const Token next = c.value("the id of the next dialogue after ->");
            a["IDNextDialog"] = next.text;
            at(path + ".IDNextDialog", next.at);
            c.skipSpace();
        }
        if (!c.atEnd() && c.peek() != '[')
            c.fail("after an answer's text come only (+N), -> next and a [ ] group, in this order; a "
                   "literal ( or -> in the text is written \\( or \\->");
        if (!c.atEnd()) {
            for (const Attribute& attr : c.attributes()) {
                if (!attr.flag && attr.key == "prefab") {
                    a["Prefab"] = idOrNone(attr.value);
                    at(path + ".Prefab", attr.value.at);
                } else if (!attr.flag && attr.key == "type") {
                    // The type is no longer "Answer" once [ad] or an earlier type= has set it, so
                    // either of them makes this one fail.
                    if (a["Type"] != "Answer") c.failAt(attr.value.at, "type= and [ad] together; keep one");
                    a["Type"] = number(attr.value, "type", c, true);
                    at(path + ".Type", attr.value.at);
                } else {
                    lineSetting(attr, a, path, c, "an answer takes prefab=, type=, id= and max=");
                }
            }
        }
        (*dialog_)["Answers"].push_back(std::move(a));
    }

    // Settings that speeches and answers share: the line id and the longest translation.
    void lineSetting(const Attribute& a, Json& record, const std::string& path, Cursor& c,
                     std::string_view takes) {
        if (!a.flag && a.key == "id") {
            record["LineId"] = a.value.text;
            at(path + ".LineId", a.value.at);
            return;
        }
        if (!a.flag && a.key == "max") {
            Json n = number(a.value, "max", c, true);
            // number() has already held the value within int, so only its sign is left to test.
            if (n.get<long long>() < 0) c.failAt(a.value.at, "max= is a length (0 or more; 0: no limit)");
            record["MaxLength"] = std::move(n);
            at(path + ".MaxLength", a.value.at);
            return;
        }
        // Speeches and answers hand over whatever they do not know themselves, so this is where
        // their unknown settings end. `takes` carries the caller's own list for the message.
        c.failAt(a.at, fmt::format("unknown {} \"{}\"; {}", a.flag ? "flag" : "setting",
                                   a.flag ? a.value.text : a.key, takes));
    }

    void call(Cursor& c) {
        Json* list = nullptr;
        std::string path;
        if (phase_ == Phase::Answers) {
            // The answer line above had an error (reported) and added nothing: its calls have no owner.
            if ((*dialog_)["Answers"].empty()) return;
            Json& answer = (*dialog_)["Answers"].back();
            if (!answer.contains("OnPressing")) answer["OnPressing"] = Json::array();
            list = &answer["OnPressing"];
            path = fmt::format("{}.Answers[{}].OnPressing", dialogPath(), (*dialog_)["Answers"].size() - 1);
        } else {
            // A call before the first answer belongs to the end of the dialogue and closes its
            // speeches. Answers may still follow, and calls after them go to the latest answer.
            phase_ = Phase::EndCalls;
            if (!dialog_->contains("OnEndDialog")) (*dialog_)["OnEndDialog"] = Json::array();
            list = &(*dialog_)["OnEndDialog"];
            path = dialogPath() + ".OnEndDialog";
        }
        const SourcePosition start = c.here();
        c.skip();
        c.skipSpace();
        const Token target = c.value("the target's object id after >");
        c.skipSpace();
        const Token op = c.value("the operation after the target (SetActive, or Type.Operation)");
        c.skipSpace();
        Json binding = {{"target", target.text}, {"call", op.text}};
        // The index is the list's size before the call is added, so the first call on an answer
        // gets the path "[0].Answers[0].OnPressing[0]".
        path += fmt::format("[{}]", list->size());
        at(path, start);
        at(path + ".target", target.at);
        at(path + ".call", op.at);
        if (!c.atEnd()) {
            const SourcePosition argAt = c.here();
            std::string rest;
            while (!c.atEnd()) {
                rest += c.peek();
                c.skip();
            }
            // The whole rest of the line must be one JSON value, so blanks within quotes or at the
            // end do no harm, but "1 2" and a bare word are refused. "> door SetActive true" gives
            // the argument true.
            Json arg = Json::parse(rest, nullptr, false);
            if (arg.is_discarded() || arg.is_structured())
                c.failAt(argAt, "the argument is one value: true, false, a number or a \"quoted string\"");
            binding["arg"] = std::move(arg);
            at(path + ".arg", argAt);
        }
        list->push_back(std::move(binding));
    }

    // The speaker is known only once the dialogue's speeches have been read.
    void finishDialog() {
        // A dialogue with neither a speech nor speaker= keeps the empty ExecutorId its header gave
        // it.
        if (dialog_ && speaker_) (*dialog_)["ExecutorId"] = speaker_->text;
        dialog_ = nullptr;
    }

    DialogueScript& out_;
    std::string_view name_;
    LoadErrors& errors_;
    Json* dialog_ = nullptr;
    Phase phase_ = Phase::Speeches;
    std::optional<Token> speaker_;
    Json panel_, prefab_; // @panel and @prefab: null until set
    SourcePosition panelAt_, prefabAt_;
};

} // namespace

SourcePosition DialogueScript::find(std::string_view place) const {
    for (;;) {
        // A path not noted falls back to its parent: "[0].Speechs[2].Speed" without a speed= gives
        // the place of "[0].Speechs[2]". The dialogue itself, "[0]", is looked up before the cut
        // at 0 ends the search with a default position.
        if (auto it = positions.find(place); it != positions.end()) return it->second;
        const std::size_t cut = place.find_last_of(".[");
        if (cut == std::string_view::npos || cut == 0) return {};
        place = place.substr(0, cut);
    }
}

bool DialogueScript::holds(std::string_view componentField, SourcePosition& at) const {
    constexpr std::string_view kDialogs = "Dialogs";
    if (!componentField.starts_with(kDialogs) || componentField.size() <= kDialogs.size() ||
        componentField[kDialogs.size()] != '[')
        return false;
    // "Dialogs[1].Answers" is looked up as "[1].Answers", since noted paths start at the bracket.
    // The result is true for any path into the list, even if `at` is then a default position.
    at = find(componentField.substr(kDialogs.size()));
    return true;
}

DialogueScript DialogueScript::parse(std::string_view text, std::string_view name, LoadErrors& errors) {
    DialogueScript out;
    out.name = name;
    // Editors on some systems save UTF-8 with a byte-order mark; it is no part of the script.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Nothing is returned to tell success from failure: the caller learns of bad lines only
    // through `errors`, and the result holds the records that could be read.
    Parser(out, name, errors).run(text);
    return out;
}

} // namespace casework
