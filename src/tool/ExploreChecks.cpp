/*
 * Turns the text of a check into its parsed form and tests a run's store writes and scene loads
 * against it. A small cursor splits the text into words and operators and knows the column of
 * each, so a refusal can point at the spot. An empty key marks an order check, and both watching
 * methods use that to tell the two kinds apart. Loaded scene names pile up during a run because an
 * order check depends on what came earlier, while a value check needs nothing but the write at
 * hand. The watch holds a reference to its checks, so that vector must outlive it.
 */
#include "tool/ExploreChecks.h"

#include "casework/loader/TextFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sstream>

namespace casework {
namespace {

// Tried in this order as prefixes, so the two-character operators must stay ahead of "<" and ">":
// with "<" first, "<= 100" would give "<" and leave "= 100" as the number.
constexpr std::array<std::string_view, 6> kOps = {"<=", ">=", "==", "!=", "<", ">"};
constexpr const char* kValueExample = "e.g. \"affection <= 100\"";
constexpr const char* kOrderExample = "e.g. \"never scene Level3 before Level2\"";

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Reads words and operators from a check, keeping each one's column for the errors.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    void skip() {
        while (at_ < text_.size() && blank(text_[at_]))
            ++at_;
    }
    bool done() {
        skip();
        return at_ >= text_.size();
    }
    // Skips blanks first, so it gives the 1-based column of the next token, or one past the text
    // at its end. Callers take it before reading the token, since reading moves the cursor on.
    std::size_t column() {
        skip();
        return at_ + 1;
    }
    // A run of characters that are neither blanks nor operator characters.
    std::string_view word() {
        // Stopping at operator characters lets "affection<=100" split without blanks. The word
        // comes back empty at the end of the text or when an operator is next; callers read that
        // as a missing word.
        skip();
        const std::size_t from = at_;
        while (at_ < text_.size() && !blank(text_[at_]) &&
               std::string_view("<>=!").find(text_[at_]) == std::string_view::npos)
            ++at_;
        return text_.substr(from, at_ - from);
    }
    std::string_view op() {
        skip();
        // With no match the cursor stays where it is and the result is empty.
        for (std::string_view o : kOps)
            if (text_.substr(at_).starts_with(o)) {
                at_ += o.size();
                return o;
            }
        return {};
    }
    std::string_view rest() {
        skip();
        return text_.substr(at_);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

std::string trimmed(std::string_view text) {
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && (blank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

std::string sceneList(const std::vector<std::string>& scenes) {
    std::string out;
    for (const std::string& s : scenes)
        out += (out.empty() ? "" : ", ") + s;
    return out;
}

// The whole text must be one finite number: from_chars stops at the first character it can't use,
// so "100x" fails the end test, "1e999" is out of range, and "inf" parses but is refused as not
// finite. It reads both the bound of a check and the stored values, so the two follow the same
// rules.
std::optional<double> number(std::string_view text) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Compares doubles exactly, with no tolerance. The last line stands for "!=", so an operator added
// to kOps needs its own line here.
bool holds(double value, const std::string& op, double bound) {
    if (op == "<=") return value <= bound;
    if (op == "<") return value < bound;
    if (op == ">=") return value >= bound;
    if (op == ">") return value > bound;
    if (op == "==") return value == bound;
    return value != bound;
}

} // namespace

// The first word picks the form: "never" starts an order check, and any other word is the key of a
// value check. Each failing path sets the error, starting with "column N: ", before it returns;
// read() cuts that prefix off, so the wording must keep it.
std::optional<ExploreCheck> ExploreCheck::parse(std::string_view text, const std::vector<std::string>& scenes,
                                                std::string& error) {
    ExploreCheck check;
    check.text = trimmed(text);
    Reader in(text); // columns count from the start of what was written
    auto fail = [&](std::size_t column, const std::string& what) {
        error = fmt::format("column {}: {}", column, what);
        return std::nullopt;
    };
    const std::size_t first = in.column();
    const std::string_view head = in.word();
    if (head.empty())
        return fail(first,
                    fmt::format("expected a store key or \"never\"; {} or {}", kValueExample, kOrderExample));
    if (head == "never") {
        auto sceneAt = [&](std::string& into, const char* role) -> bool {
            const std::size_t col = in.column();
            // A scene name is read as one word, so a name with a blank or an operator character in
            // it can't be matched here.
            into = std::string(in.word());
            if (into.empty()) {
                error =
                    fmt::format("column {}: expected the name of the scene {}; {}", col, role, kOrderExample);
                return false;
            }
            if (std::find(scenes.begin(), scenes.end(), into) != scenes.end()) return true;
            error = fmt::format("column {}: no scene named \"{}\"; the game's scenes are {}", col, into,
                                sceneList(scenes));
            return false;
        };
        if (const std::size_t col = in.column(); in.word() != "scene")
            return fail(col, fmt::format("expected \"scene\" after \"never\"; {}", kOrderExample));
        if (!sceneAt(check.scene, "that must not come first")) return std::nullopt;
        const std::size_t col = in.column();
        if (in.word() != "before") return fail(col, fmt::format("expected \"before\"; {}", kOrderExample));
        if (!sceneAt(check.before, "that must come first")) return std::nullopt;
        if (!in.done())
            return fail(in.column(),
                        fmt::format("unexpected \"{}\" after the check; {}", in.rest(), kOrderExample));
        // Such a check would break at the scene's first load, as the scene is not yet among the
        // loaded ones when it is tested.
        if (check.scene == check.before)
            return fail(first, "a scene is never loaded before itself: name two scenes");
        return check;
    }
    // The alias is resolved here because writes are compared by the store's own key. Other words
    // are taken as they stand, with no test that such a key exists.
    check.key = head == "affection"         ? "ValueLoveScale"
                : head == "affection-level" ? "ValueLoveLevel"
                                            : std::string(head);
    // For "affection = 5" this is 11: the word ends at column 9, the lone "=" is no operator, and
    // the error points at it.
    const std::size_t opColumn = in.column();
    check.op = std::string(in.op());
    if (check.op.empty())
        return fail(opColumn,
                    fmt::format("expected one of <= < >= > == != after \"{}\"; {}", head, kValueExample));
    const std::size_t numberColumn = in.column();
    const std::string_view bound = in.word();
    const std::optional<double> value = number(bound);
    if (!value)
        return fail(numberColumn,
                    fmt::format("expected a number after \"{}\", written as in JSON (100, -3, 0.5); {}",
                                check.op, kValueExample));
    check.bound = *value;
    // Catches leftovers such as the 200 in "affection <= 100 200".
    if (!in.done())
        return fail(in.column(),
                    fmt::format("unexpected \"{}\" after the check; {}", in.rest(), kValueExample));
    return check;
}

// Appends to `out` without clearing it. On a bad line the checks read before it stay there, so a
// caller must go by the result.
bool ExploreCheck::read(const std::filesystem::path& file, const std::vector<std::string>& scenes,
                        std::vector<ExploreCheck>& out, std::string& error) {
    std::string text, why;
    if (!readTextFile(file, text, why)) {
        error = fmt::format("{}: cannot read the checks: {}", file.string(), why);
        return false;
    }
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string check = trimmed(line);
        if (check.empty() || check[0] == '#') continue;
        std::string what;
        std::optional<ExploreCheck> parsed = parse(line, scenes, what);
        if (!parsed) {
            // "column N: WHAT" becomes "FILE:LINE:N: WHAT".
            error = fmt::format("{}:{}:{}", file.string(), number,
                                what.substr(std::string_view("column ").size()));
            return false;
        }
        out.push_back(std::move(*parsed));
    }
    return true;
}

void CheckWatch::breaks(const ExploreCheck& check, std::string detail) {
    // Keeps the first break; later ones, even from the same event, change nothing. With several
    // broken at once, the order of the checks decides which is reported.
    if (broken()) return;
    brokenCheck_ = check.text;
    detail_ = std::move(detail);
}

void CheckWatch::stored(std::string_view key, std::string_view value) {
    for (const ExploreCheck& check : checks_) {
        // An order check has no key and is passed over, even if the written key were empty.
        if (check.key.empty() || check.key != key) continue;
        const std::optional<double> v = number(value);
        if (v && !holds(*v, check.op, check.bound)) breaks(check, fmt::format("{} = {}", key, value));
    }
}

void CheckWatch::sceneLoaded(std::string_view name) {
    for (const ExploreCheck& check : checks_)
        if (check.key.empty() && check.scene == name &&
            std::find(loaded_.begin(), loaded_.end(), check.before) == loaded_.end())
            breaks(check, fmt::format("{} loaded before {}", name, check.before));
    // Added after the tests, so they see just the scenes loaded earlier. For "never scene Level3
    // before Level2", loading Level1 then Level3 breaks it; Level2 then Level3 does not.
    loaded_.emplace_back(name);
}

} // namespace casework
