/*
 * Turns a list of dialogue records held as JSON into the text of a dialogue script. The entry
 * point hands its output string to a Writer, which first counts panels and button templates to
 * settle the defaults, then walks dialogues, speeches, answers and calls in order, appending lines
 * as it goes. Field readers check a value's kind before it is used, and text helpers quote or
 * escape what the script syntax would take for something else. A value that cannot be written
 * throws an Unwritable from any depth, which the entry point turns into a message and an emptied
 * output.
 */
#include "casework/loader/DialogueScriptWriter.h"

#include "casework/engine/core/JsonText.h"

#include <fmt/format.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <map>

namespace casework {
namespace {

// A value that cannot be written; thrown and caught inside this file only.
struct Unwritable {
    // Empty when the list as a whole is at fault; write() then shows the message without a prefix.
    std::string path;
    std::string message;
};

bool isBare(char c) {
    // The cast matters where char is signed: without it, UTF-8 bytes from 0x80 up would be
    // negative, fail the comparison and force quotes.
    return c != ' ' && c != '\t' && c != '[' && c != ']' && c != '"' && c != '=' &&
           static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
}

// A word as the script reads it back: bare when it can be, else a JSON string. `flags` are words that
// would read as something else when bare.
std::string word(const std::string& s, std::initializer_list<std::string_view> flags = {}, char stop = '\0') {
    // An empty word is never bare, since nothing would mark its place in the line; it comes out as
    // a quoted empty string.
    bool bare = !s.empty();
    for (char c : s)
        bare = bare && isBare(c) && c != stop;
    for (std::string_view f : flags)
        bare = bare && s != f;
    return bare ? s : jsonText(Json(s));
}

// Whether an affection change such as "(+10)" starts at `i`: a parenthesis, an optional sign, at
// least one digit and a closing parenthesis. "(5)" counts too, while "(video)" and "(+)" do not.
// `i` must be inside the string.
bool affectionAt(const std::string& s, std::size_t i) {
    if (s[i] != '(') return false;
    std::size_t k = i + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (k >= s.size() || !std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
        ++k;
    return k < s.size() && s[k] == ')';
}

// A text with every character that the script would read otherwise escaped.
std::string escapeText(const std::string& s, bool answer) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Only the outermost space at each end needs a backslash: it shields the spaces further in
        // from being at the edge.
        const bool edge = i == 0 || i + 1 == s.size();
        // In an answer, "Go (+5)" becomes "Go \(+5)" and "a -> b" becomes "a \-> b", so neither is
        // taken for the affection change or the next dialogue that answer() appends after the
        // label. Speech lines have no such parts and keep both as they are.
        if (c == '\\' || c == '[' || c == ']' || (c == ' ' && edge) ||
            (answer &&
             ((c == '(' && affectionAt(s, i)) || (c == '-' && i + 1 < s.size() && s[i + 1] == '>'))))
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            out += fmt::format("\\u{{{:X}}}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        else
            out += c;
    }
    return out;
}

// A speaker as the first word of a speech line: quoted when it would read as another kind of line.
std::string speakerWord(const std::string& s) {
    const bool other =
        !s.empty() && (s[0] == '#' || s[0] == '*' || s[0] == '>' || s[0] == '@' || s.starts_with("=="));
    // The colon is the stop character because speech() ends the speaker with one: a name like
    // "a:b" is quoted. An empty speaker gives "" before the colon.
    return other ? jsonText(Json(s)) : word(s, {}, ':');
}

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

    void run(const Json& dialogs) {
        if (!dialogs.is_array()) fail("", "expected the list of dialogues (a JSON array)");
        // The defaults must be settled before any dialogue is written, because dialog() and
        // answer() leave out values equal to them.
        chooseDefaults(dialogs);
        if (!panel_.is_null()) out_ += "@panel " + word(panel_.get<std::string>(), {"-"}) + "\n";
        if (!prefab_.is_null()) out_ += "@prefab " + word(prefab_.get<std::string>(), {"-"}) + "\n";
        for (std::size_t i = 0; i < dialogs.size(); ++i) {
            // A blank line separates blocks; the first block gets none when no default was
            // written, which relies on the output starting empty.
            if (!out_.empty()) out_ += "\n";
            dialog(dialogs[i], fmt::format("[{}]", i));
        }
    }

    [[noreturn]] static void fail(std::string path, std::string message) {
        throw Unwritable{std::move(path), std::move(message)};
    }

private:
    // The answer panel and the button template most dialogues use become the file's defaults.
    void chooseDefaults(const Json& dialogs) {
        std::map<std::string, int> panels, prefabs;
        for (const Json& d : dialogs) {
            // Values of the wrong kind are only passed over here; dialog() and answer() meet them
            // again and report them with their path.
            if (!d.is_object()) continue;
            if (d.contains("AnswerPanel") && d["AnswerPanel"].is_string())
                ++panels[d["AnswerPanel"].get<std::string>()];
            if (d.contains("Answers") && d["Answers"].is_array())
                for (const Json& a : d["Answers"])
                    if (a.is_object() && a.contains("Prefab") && a["Prefab"].is_string())
                        ++prefabs[a["Prefab"].get<std::string>()];
        }
        panel_ = mostCommon(panels);
        prefab_ = mostCommon(prefabs);
    }
    static Json mostCommon(const std::map<std::string, int>& counts) {
        Json best;
        int most = 0;
        for (const auto& [name, n] : counts)
            if (n > most) best = name, most = n;
        return best;
    }

    // Refuses a record that is no object or has a field outside `known`, rather than dropping that
    // field silently from the script. It runs first for each record, so the readers below can look
    // up keys in an object.
    static void keys(const Json& j, const std::string& path, std::initializer_list<std::string_view> known,
                     std::string_view record) {
        if (!j.is_object()) fail(path, fmt::format("expected {} (a JSON object)", record));
        for (const auto& [key, value] : j.items()) {
            bool ok = false;
            for (std::string_view k : known)
                ok = ok || key == k;
            if (!ok) fail(path + "." + key, fmt::format("{} has no field \"{}\"", record, key));
        }
    }
    // A missing field gives null, but a field that is present must pass the check `is`, so an
    // explicit JSON null fails here, unlike in id(). The pointer leads into `j` and lives no
    // longer than it.
    static const Json* get(const Json& j, const char* key, const std::string& path, bool (Json::*is)() const,
                           std::string_view what) {
        if (!j.contains(key)) return nullptr;
        const Json& v = j[key];
        if (!(v.*is)()) fail(path + "." + key, "expected " + std::string(what));
        return &v;
    }
    static std::string text(const Json& j, const char* key, const std::string& path) {
        const Json* v = get(j, key, path, &Json::is_string, "a string");
        return v ? v->get<std::string>() : std::string();
    }
    // A missing id and an explicit null both come back as null, so callers can compare the result
    // directly with the file's default.
    static Json id(const Json& j, const char* key, const std::string& path) {
        if (!j.contains(key) || j[key].is_null()) return nullptr;
        if (!j[key].is_string()) fail(path + "." + key, "expected an object id (a string) or null");
        return j[key];
    }
    static bool flag(const Json& j, const char* key, const std::string& path, bool otherwise) {
        const Json* v = get(j, key, path, &Json::is_boolean, "true or false");
        return v ? v->get<bool>() : otherwise;
    }
    static long long integer(const Json& j, const char* key, const std::string& path) {
        const Json* v = get(j, key, path, &Json::is_number_integer, "an integer");
        if (!v) return 0;
        // Unsigned values are compared as unsigned: one above the long long range would otherwise
        // wrap, possibly to a negative number, and slip past the upper limit.
        if (v->is_number_unsigned() ? v->get<unsigned long long>() > INT_MAX
                                    : v->get<long long>() < INT_MIN || v->get<long long>() > INT_MAX)
            fail(path + "." + key, "out of range (an int)");
        return v->get<long long>();
    }
    // " key=N", or nothing for 0 (the default).
    static std::string number(const Json& j, const char* key, const char* as, const std::string& path) {
        const Json* v = get(j, key, path, &Json::is_number, "a number");
        // Negative zero is written, as it is not the same value as the default 0.
        if (!v || (v->get<double>() == 0.0 && !std::signbit(v->get<double>()))) return {};
        return fmt::format(" {}={}", as, v->dump());
    }
    // A lone dash stands for null, so an id that really is "-" gets quotes.
    static std::string idText(const Json& v) { return v.is_null() ? "-" : word(v.get<std::string>(), {"-"}); }
    static std::string group(const std::string& items) {
        // Each item brings its own leading space, and the first is dropped: " start=0.1 nolink"
        // becomes " [start=0.1 nolink]".
        return items.empty() ? "" : " [" + items.substr(1) + "]";
    }

    void dialog(const Json& d, const std::string& path) {
        keys(d, path,
             {"id", "ExecutorId", "Event", "Speechs", "OnEndDialog", "AnswerPanel", "Answers", "LastDiologue",
              "HideВialogue"},
             "a dialogue");
        const std::string speaker = text(d, "ExecutorId", path);
        const Json* speeches = get(d, "Speechs", path, &Json::is_array, "a list of speeches");
        const Json* answers = get(d, "Answers", path, &Json::is_array, "a list of answers");
        const Json panel = id(d, "AnswerPanel", path);
        std::string items;
        // The speaker normally stands on each speech line; a dialogue without speeches has no such
        // line, so its header carries the name.
        if ((!speeches || speeches->empty()) && !speaker.empty())
            items += " speaker=" + word(speaker, {}, ':');
        if (const Json gate = id(d, "Event", path); !gate.is_null()) items += " gate=" + idText(gate);
        // A dialogue without a panel in a file that has a default writes "panel=-", or it would
        // take the default on reading.
        if (panel != panel_) items += " panel=" + idText(panel);
        if (flag(d, "LastDiologue", path, false)) items += " last";
        if (!flag(d, "HideВialogue", path, true)) items += " keep";
        out_ += "== " + word(text(d, "id", path)) + group(items) + "\n";
        if (speeches)
            for (std::size_t i = 0; i < speeches->size(); ++i)
                speech((*speeches)[i], speaker, fmt::format("{}.Speechs[{}]", path, i));
        // The dialogue's own calls come before the first answer, as the calls that follow an
        // answer line belong to that answer.
        calls(d, "OnEndDialog", path, "");
        if (answers)
            for (std::size_t i = 0; i < answers->size(); ++i)
                answer((*answers)[i], fmt::format("{}.Answers[{}]", path, i));
    }

    void speech(const Json& s, const std::string& speaker, const std::string& path) {
        keys(s, path,
             {"AudioClip", "StartDelay", "Speed", "Text", "EndDelay", "AudioLink", "LineId", "MaxLength",
              "Note"},
             "a speech");
        std::string items;
        if (const Json clip = id(s, "AudioClip", path); !clip.is_null())
            items += " " + word(clip.get<std::string>(), {"nolink"});
        items += number(s, "StartDelay", "start", path) + number(s, "Speed", "speed", path) +
                 number(s, "EndDelay", "end", path);
        if (!flag(s, "AudioLink", path, true)) items += " nolink";
        items += lineSettings(s, path);
        if (const std::string note = text(s, "Note", path); !note.empty()) items += " note=" + word(note);
        const std::string said = escapeText(text(s, "Text", path), false);
        out_ += speakerWord(speaker) + ":" + (said.empty() ? "" : " " + said) + group(items) + "\n";
    }

    void answer(const Json& a, const std::string& path) {
        keys(a, path,
             {"Type", "AddingScaleLove", "Text", "Prefab", "OnPressing", "IDNextDialog", "LineId",
              "MaxLength"},
             "an answer");
        std::string line = "*";
        std::string items;
        if (a.contains("Type")) {
            const Json& t = a["Type"];
            // The name and the number 1 both become the [ad] mark. Other integers, such as 2, go
            // into the group as "type=2", while "Answer", 0 and a missing type write nothing.
            if (t == "AnswerWithAdvertising" || t == 1)
                line += " [ad]";
            else if (t.is_number_integer() && t != 0)
                items += " type=" + jsonText(t);
            else if (t != "Answer" && t != 0)
                fail(path + ".Type", "expected \"Answer\", \"AnswerWithAdvertising\" or an integer");
        }
        const std::string label = escapeText(text(a, "Text", path), true);
        if (!label.empty()) line += " " + label;
        if (const long long love = integer(a, "AddingScaleLove", path); love != 0)
            line += fmt::format(" ({}{})", love > 0 ? "+" : "", love);
        if (const std::string next = text(a, "IDNextDialog", path); !next.empty())
            line += " -> " + word(next);
        if (const Json prefab = id(a, "Prefab", path); prefab != prefab_)
            items += " prefab=" + idText(prefab);
        items += lineSettings(a, path);
        out_ += line + group(items) + "\n";
        calls(a, "OnPressing", path, "  ");
    }

    static std::string lineSettings(const Json& j, const std::string& path) {
        std::string items;
        if (const std::string lineId = text(j, "LineId", path); !lineId.empty())
            items += " id=" + word(lineId);
        // A length of 0 equals a missing one and is left out; a negative one is refused.
        if (const long long max = integer(j, "MaxLength", path); max < 0)
            fail(path + ".MaxLength", "a length is 0 or more");
        else if (max > 0)
            items += fmt::format(" max={}", max);
        return items;
    }

    // Writes one line per call, indented by `indent`; a missing or null list writes nothing.
    void calls(const Json& owner, const char* key, const std::string& path, const char* indent) {
        if (!owner.contains(key) || owner[key].is_null()) return;
        const Json& list = owner[key];
        if (!list.is_array()) fail(path + "." + key, "expected a list of calls");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = fmt::format("{}.{}[{}]", path, key, i);
            const Json& b = list[i];
            keys(b, at, {"target", "call", "arg"}, "a call");
            if (!b.contains("target") || !b["target"].is_string() || !b.contains("call") ||
                !b["call"].is_string())
                fail(at, "a call needs \"target\" and \"call\" (strings)");
            out_ += indent + std::string("> ") + word(b["target"].get<std::string>()) + " " +
                    word(b["call"].get<std::string>());
            // Presence decides, not the value: an argument that is null is still written, which
            // keeps it distinct from a call without one.
            if (b.contains("arg")) {
                if (b["arg"].is_structured())
                    fail(at + ".arg", "an argument is one value, not a list or object");
                out_ += " " + jsonText(b["arg"]);
            }
            out_ += "\n";
        }
    }

    // The caller's string, filled in place; it must outlive the Writer.
    std::string& out_;
    // The file's defaults, each null when no record names one.
    Json panel_, prefab_;
};

} // namespace

// `out` is replaced, not appended to, and is empty after a failure, so no half-written script is
// left. `error` is set only on failure; on success it keeps its earlier content.
bool DialogueScriptWriter::write(const Json& dialogs, std::string& out, std::string& error) {
    out.clear();
    try {
        Writer(out).run(dialogs);
        return true;
    } catch (const Unwritable& e) {
        error = e.path.empty() ? e.message : e.path + ": " + e.message;
        out.clear();
        return false;
    }
}

} // namespace casework
