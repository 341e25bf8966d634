#include "casework/loader/SourceFiles.h"

#include "casework/engine/core/JsonText.h"
#include "casework/loader/TextFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string_view>

namespace casework {
namespace {

// The longest piece of the text that a parse error quotes.
constexpr std::size_t kExcerptBytes = 32;

// "line:column" of the byte at `at` (0-based), as editors count them (1-based, columns in bytes).
std::string lineAndColumn(const std::string& text, std::size_t at) {
    at = std::min(at, text.size());
    const auto begin = text.begin();
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(begin, begin + static_cast<long>(at), '\n'));
    const std::size_t lineStart = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    const std::size_t column = lineStart == std::string::npos ? at + 1 : at - lineStart;
    return fmt::format("{}:{}", line, column);
}

// Where the first list or object deeper than kMaxJsonDepth opens, or npos. Strings are skipped, so that
// brackets inside them do not count.
std::size_t tooDeepAt(const std::string& text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // An unmatched closer at depth 0 is ignored, as the count would wrap; the parser
            // reports it later.
            --depth;
        }
    }
    return std::string::npos;
}

// The top-level "name" of a well-formed JSON text as NameReader finds it, by a walk over its bytes that
// builds nothing (a tenth of the parser's time): null when a top-level key or the name holds an escape,
// which only the parser decodes.
std::optional<std::string> plainTopLevelName(std::string_view text) {
    // The end of the string literal that opens at `at` (its closing quote, or the text's end), and whether
    // it holds an escape.
    auto stringEnd = [&](std::size_t at, bool& escaped) {
        escaped = false;
        std::size_t i = at + 1;
        for (; i < text.size() && text[i] != '"'; ++i)
            if (text[i] == '\\') {
                escaped = true;
                ++i;
            }
        return i;
    };
    std::string name;
    std::size_t depth = 0;
    bool object = false;  // the text is an object
    bool keyNext = false; // at depth 1 of it, after '{' or ','
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t end = stringEnd(i, escaped);
            const std::string_view key = text.substr(i + 1, end - i - 1);
            i = end;
            if (!keyNext) continue;
            keyNext = false;
            if (escaped) return std::nullopt;
            if (key != "name") continue;
            const std::size_t value = text.find_first_not_of(" \t\r\n:", i + 1);
            if (value == std::string_view::npos || text[value] != '"') {
                name.clear(); // a value of another kind, read on as any other
                continue;
            }
            i = stringEnd(value, escaped);
            if (escaped) return std::nullopt;
            name = text.substr(value + 1, i - value - 1);
        } else if (c == '{' || c == '[') {
            if (depth == 0) object = c == '{';
            keyNext = depth == 0 && object;
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth > 0) --depth;
        } else if (c == ',') {
            keyNext = depth == 1 && object;
        }
    }
    return name;
}

// A short, printable piece of a token: bytes outside printable ASCII are shown as \xNN.
std::string excerpt(const std::string& token) {
    std::string out;
    for (std::size_t i = 0; i < token.size() && i < kExcerptBytes; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        out += c >= 0x20 && c < 0x7f ? std::string(1, static_cast<char>(c)) : fmt::format("\\x{:02x}", c);
    }
    return token.size() > kExcerptBytes ? out + "..." : out;
}

// The library's DOM builder, keeping where and why the parse stopped instead of throwing: every failure,
// a number too large for a double included, then comes with its position.
class DomParser : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    // False turns off the base class's throwing. sax_parse() is a template over the handler's
    // type, so it calls the parse_error() below without that being virtual.
    explicit DomParser(Json& out) : nlohmann::detail::json_sax_dom_parser<Json>(out, false) {}
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        failedAt = position;
        lastToken = token;
        id = e.id;
        what = e.what();
        return false;
    }
    std::size_t failedAt = 0; // 1-based: the count of bytes read
    std::string lastToken;
    int id = 0;
    std::string what;
};

// The parser's explanation without its prefix and position, quoting at most an excerpt of the text.
std::string explanation(const DomParser& dom, Excerpts excerpts) {
    const bool quote = excerpts == Excerpts::Quoted;
    // The library's own text for this error quotes the number, so it is replaced as a whole and
    // the number is added only when quoting is allowed.
    if (dom.id == 406)
        return std::string("number out of range (a number must fit a 64-bit float: at most about 1.8e308 "
                           "in magnitude)") +
               (quote ? ": " + excerpt(dom.lastToken) : "");
    std::string what = dom.what;
    if (auto p = what.find("syntax error"); p != std::string::npos)
        what = what.substr(p);
    else if (auto q = what.find("] "); q != std::string::npos)
        what = what.substr(q + 2);
    // The token is cut out by its known length, because it may hold quotes itself. With the marker
    // at 40 and a token of 3 bytes, the rest starts at 40 + 14 + 3 + 1 = 58.
    const std::string marker = "; last read: '";
    if (auto p = what.find(marker);
        p != std::string::npos && what.size() >= p + marker.size() + dom.lastToken.size() + 1) {
        const std::string rest = what.substr(p + marker.size() + dom.lastToken.size() + 1);
        what = what.substr(0, p) + (quote ? marker + excerpt(dom.lastToken) + "'" : "") + rest;
    }
    return what;
}

// The parser's events of a document, keeping only the last value given to a top-level "name" if it is a
// string (a later value of another kind replaces it, as in the parsed document).
class NameReader : public nlohmann::json_sax<Json> {
public:
    std::string name;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t& s) override {
        if (nameKey_) name = s;
        nameKey_ = false;
        return true;
    }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        nameKey_ = depth_ == 1 && k == "name";
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        name.clear();
        return false;
    }

private:
    bool scalar() {
        if (nameKey_) name.clear();
        nameKey_ = false;
        return true;
    }
    bool open() {
        scalar();
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }
    std::size_t depth_ = 0;
    bool nameKey_ = false;
};

// Compares whole path elements, so /games/ab is not inside /games/a. Both paths must already be
// canonical, as nothing here resolves dots or symlinks. The root itself counts as inside.
bool inside(const std::filesystem::path& root, const std::filesystem::path& path) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty()) continue; // a trailing separator of the root
        if (p == path.end() || *r != *p) return false;
    }
    return true;
}

} // namespace

SourceFiles::SourceFiles(const std::filesystem::path& root, const SourceOverlay* overlay)
    : overlay_(overlay) {
    std::error_code ec;
    root_ = std::filesystem::weakly_canonical(std::filesystem::absolute(root), ec);
    if (ec) root_ = std::filesystem::absolute(root).lexically_normal();
}

std::string SourceFiles::nameOf(const std::filesystem::path& path) const {
    const std::filesystem::path rel = path.lexically_relative(root_);
    return (rel.empty() ? path : rel).generic_string();
}

bool SourceFiles::locate(const std::string& written, const std::filesystem::path& folder,
                         std::filesystem::path& out, std::string& error) const {
    const std::string shown = jsonText(Json(written));
    if (written.empty()) {
        error = "an empty path; write a file path relative to this file";
        return false;
    }
    if (std::any_of(written.begin(), written.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        error = fmt::format("the path {} holds a control character", shown);
        return false;
    }
    const std::filesystem::path given(written);
    if (given.is_absolute()) {
        error = fmt::format("{} is an absolute path; paths are relative to the file that names them and "
                            "stay inside the game's folder",
                            shown);
        return false;
    }
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(folder / given, ec);
    if (ec) {
        error = fmt::format("cannot resolve the path {} ({})", shown, ec.message());
        return false;
    }
    if (!inside(root_, resolved)) {
        error = fmt::format("{} leads outside the game's folder {} (symlinks followed); a game reads only "
                            "files inside its folder",
                            shown, root_.string());
        return false;
    }
    out = resolved;
    return true;
}

bool SourceFiles::parse(const std::string& text, Json& out, std::string& error, Excerpts excerpts) {
    // Runs before the parser, so a document nested too deep is never built. In this case out stays
    // as it was, while a failed parse resets it to null.
    if (const std::size_t deep = tooDeepAt(text); deep != std::string::npos) {
        error = fmt::format("{}: nested deeper than {} levels of lists and objects (the limit of a file)",
                            lineAndColumn(text, deep), kMaxJsonDepth);
        return false;
    }
    try {
        DomParser dom(out);
        if (Json::sax_parse(text, &dom)) return true;
        out = Json();
        error = fmt::format("{}: malformed JSON: {}",
                            lineAndColumn(text, dom.failedAt > 0 ? dom.failedAt - 1 : 0),
                            explanation(dom, excerpts));
    } catch (const std::exception& e) {
        // Only running out of memory is left to throw here; the caller reports it as any other failure.
        out = Json();
        error = fmt::format("1:1: cannot parse the file ({})", e.what());
    }
    return false;
}

bool SourceFiles::readText(const std::filesystem::path& path, const std::string& name, std::string& text,
                           LoadErrors& errors) const {
    if (const std::string* open = overlay_ ? overlay_->find(path) : nullptr) {
        if (open->size() <= kMaxFileBytes) {
            text = *open;
            return true;
        }
        errors.add(name, "",
                   fmt::format("the file is larger than the {} MiB limit for a file that casework reads",
                               kMaxFileBytes >> 20));
        return false;
    }
    std::string error;
    if (readTextFile(path, text, error)) return true;
    errors.add(name, "", error);
    return false;
}

const SourceFile* SourceFiles::load(const std::filesystem::path& path, LoadErrors& errors,
                                    Excerpts excerpts) {
    if (auto it = files_.find(path); it != files_.end()) return it->second.get();
    // The empty slot is made before the file is read, so a failure below leaves a null that later
    // calls return without reporting again. For the same reason excerpts matters only on the first
    // call for a path.
    auto& slot = files_[path];
    const std::string name = nameOf(path);
    std::string text, error;
    if (!readText(path, name, text, errors)) return nullptr;
    auto file = std::make_unique<SourceFile>();
    file->path = path;
    file->name = name;
    if (!parse(text, file->json, error, excerpts)) {
        // Splits at the first colon followed by a space: "3:7: malformed JSON" becomes the place
        // 3:7, joined to the file's name, and the message.
        const auto colon = error.find(": ");
        errors.add(name + ":" + error.substr(0, colon), "", error.substr(colon + 2));
        return nullptr;
    }
    // Positions are asked for by a value's address, so the scan is given the document in its final
    // place; moving the unique_ptr afterwards does not move it.
    file->positions.scan(text, file->json);
    slot = std::move(file);
    return slot.get();
}

std::string SourceFiles::nameIn(const std::filesystem::path& path) const {
    std::string text;
    LoadErrors ignored;
    if (!readText(path, nameOf(path), text, ignored)) return {};
    if (std::optional<std::string> name = plainTopLevelName(text)) return *name;
    if (tooDeepAt(text) != std::string::npos) return {};
    NameReader reader;
    try {
        Json::sax_parse(text, &reader);
    } catch (const std::exception&) {
        return {}; // only running out of memory
    }
    return reader.name;
}

void SourceFiles::release(const std::filesystem::path& keep) {
    std::erase_if(files_, [&](const auto& f) { return f.second && f.first != keep; });
    std::erase_if(scripts_, [](const auto& s) { return s.second != nullptr; });
}

const DialogueScript* SourceFiles::loadScript(const std::filesystem::path& path, LoadErrors& errors) {
    if (auto it = scripts_.find(path); it != scripts_.end()) return it->second.get();
    auto& slot = scripts_[path];
    const std::string name = nameOf(path);
    std::string text;
    if (!readText(path, name, text, errors)) return nullptr;
    // parse() returns a script even when it reports errors, so the error count before and after
    // decides. A script with errors is dropped and its slot stays null.
    const std::size_t before = errors.size();
    auto script = std::make_unique<DialogueScript>(DialogueScript::parse(text, name, errors));
    script->path = path;
    if (errors.size() != before) return nullptr;
    slot = std::move(script);
    return slot.get();
}

} // namespace casework
