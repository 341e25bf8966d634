#include "casework/loader/SourceFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace casework {

SourceFiles::SourceFiles(std::filesystem::path root)
    : root_(std::filesystem::absolute(root).lexically_normal()) {}

std::filesystem::path SourceFiles::normalise(const std::filesystem::path& path) const {
    return (path.is_absolute() ? path : root_ / path).lexically_normal();
}

std::string SourceFiles::nameOf(const std::filesystem::path& path) const {
    const std::filesystem::path rel = normalise(path).lexically_relative(root_);
    return (rel.empty() ? normalise(path) : rel).generic_string();
}

bool SourceFiles::parse(const std::string& text, Json& out, std::string& error) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        // The parser gives a byte offset; people need a line and a column.
        const std::size_t at = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        const std::size_t line =
            1 +
            static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
        const std::size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t column = lineStart == std::string::npos || at == 0 ? at + 1 : at - lineStart;
        std::string what = e.what();
        // Keep the parser's explanation, without its own prefix and position.
        if (auto p = what.find("syntax error"); p != std::string::npos)
            what = what.substr(p);
        else if (auto q = what.find(": "); q != std::string::npos)
            what = what.substr(q + 2);
        error = fmt::format("{}:{}: malformed JSON: {}", line, column, what);
        return false;
    }
}

bool SourceFiles::readText(const std::filesystem::path& key, const std::string& name, std::string& text,
                           LoadErrors& errors) {
    std::ifstream in(key, std::ios::binary);
    if (!in || std::filesystem::is_directory(key)) {
        errors.add(name, "", "cannot open the file");
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

const SourceFile* SourceFiles::load(const std::filesystem::path& path, LoadErrors& errors) {
    const std::filesystem::path key = normalise(path);
    if (auto it = files_.find(key); it != files_.end()) return it->second.get();
    auto& slot = files_[key];
    const std::string name = nameOf(key);
    std::string text;
    if (!readText(key, name, text, errors)) return nullptr;
    auto file = std::make_unique<SourceFile>();
    file->path = key;
    file->name = name;
    std::string error;
    if (!parse(text, file->json, error)) {
        const auto colon = error.find(": ");
        errors.add(name + ":" + error.substr(0, colon), "", error.substr(colon + 2));
        return nullptr;
    }
    file->positions.scan(text, file->json);
    slot = std::move(file);
    return slot.get();
}

const DialogueScript* SourceFiles::loadScript(const std::filesystem::path& path, LoadErrors& errors) {
    const std::filesystem::path key = normalise(path);
    if (auto it = scripts_.find(key); it != scripts_.end()) return it->second.get();
    auto& slot = scripts_[key];
    const std::string name = nameOf(key);
    std::string text;
    if (!readText(key, name, text, errors)) return nullptr;
    std::vector<ScriptError> syntax;
    auto script = std::make_unique<DialogueScript>(DialogueScript::parse(text, syntax));
    script->name = name;
    for (const ScriptError& e : syntax)
        errors.add(name, "", e.message, e.at);
    if (!syntax.empty()) return nullptr;
    slot = std::move(script);
    return slot.get();
}

} // namespace casework
