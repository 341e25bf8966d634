#pragma once
// SourceFiles: the JSON files and dialogue scripts of one game, each read and parsed once, named in
// messages by their path relative to the game's folder.

#include "casework/engine/core/Reflection.h"
#include "casework/loader/DialogueScript.h"
#include "casework/loader/LoadError.h"
#include "casework/loader/SourcePositions.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace casework {

struct SourceFile {
    std::filesystem::path path; ///< normalised absolute path (identity of the file)
    std::string name;           ///< as messages show it: relative to the game's folder, '/' separated
    Json json;
    SourcePositions positions; ///< line and column of every value of `json`

    /// Where `value` (a value of `json`) was written.
    SourcePosition positionOf(const Json* value) const { return positions.of(value); }
};

class SourceFiles {
public:
    /// `root` is the folder that names are relative to (the manifest's folder).
    explicit SourceFiles(std::filesystem::path root);

    /// The parsed file at `path` (absolute, or relative to the root). On failure reports "cannot open" or
    /// "malformed JSON" with line and column (1-based, columns counted in bytes) and returns null; a file
    /// that failed once is not reported again.
    const SourceFile* load(const std::filesystem::path& path, LoadErrors& errors);
    /// The dialogue script at `path`, read by the same rules as JSON files. On failure reports "cannot
    /// open" or each syntax error at "file:line:column" and returns null; a file is reported once.
    const DialogueScript* loadScript(const std::filesystem::path& path, LoadErrors& errors);
    /// The identity that load() would give `path` (to detect include cycles before loading).
    std::filesystem::path normalise(const std::filesystem::path& path) const;
    /// The message name of a path.
    std::string nameOf(const std::filesystem::path& path) const;

    /// Parses `text` as one JSON document; on failure sets `error` to "line:column: message".
    static bool parse(const std::string& text, Json& out, std::string& error);

private:
    /// The bytes of the file at `key` (normalised); reports "cannot open" under `name` and returns false.
    bool readText(const std::filesystem::path& key, const std::string& name, std::string& text,
                  LoadErrors& errors);

    std::filesystem::path root_;
    std::map<std::filesystem::path, std::unique_ptr<SourceFile>> files_;       // null: failed
    std::map<std::filesystem::path, std::unique_ptr<DialogueScript>> scripts_; // null: failed
};

} // namespace casework
