#pragma once
// SourceFiles: the JSON files and dialogue scripts of one game, each read and parsed once, named in
// messages by their path relative to the game's folder. Every path a game writes is resolved here, and only
// to a file inside the game's folder (see docs/reliability.md).

#include "casework/engine/core/Reflection.h"
#include "casework/loader/DialogueScript.h"
#include "casework/loader/LoadError.h"
#include "casework/loader/SourceOverlay.h"
#include "casework/loader/SourcePositions.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace casework {

/// The deepest nesting of lists and objects in one JSON file. The parser keeps its own stack, but a limit
/// keeps every later walk of a document (and its memory) bounded.
inline constexpr std::size_t kMaxJsonDepth = 256;

struct SourceFile {
    std::filesystem::path path; ///< absolute path with symlinks resolved (identity of the file)
    std::string name;           ///< as messages show it: relative to the game's folder, '/' separated
    Json json;
    SourcePositions positions; ///< line and column of every value of `json`

    /// Where `value` (a value of `json`) was written.
    SourcePosition positionOf(const Json* value) const { return positions.of(value); }
};

/// Whether a parse error may quote the text it stopped at. A file holding secrets (the manifest holds the
/// advertising service's key) is never quoted.
enum class Excerpts { Quoted, Hidden };

class SourceFiles {
public:
    /// `root` is the game's folder (the manifest's folder): names are relative to it, and no path leads
    /// out of it. With an `overlay` (which must outlive this object), a file it holds is read from it
    /// instead of the disk.
    explicit SourceFiles(const std::filesystem::path& root, const SourceOverlay* overlay = nullptr);

    /// The parsed file at `path` (as locate() or the manifest gives it). On failure reports "cannot open
    /// the file (...)", "not a regular file ...", a file over kMaxFileBytes, or "malformed JSON" with line
    /// and column (1-based, columns counted in bytes), and returns null; a file that failed once is not
    /// reported again.
    const SourceFile* load(const std::filesystem::path& path, LoadErrors& errors,
                           Excerpts excerpts = Excerpts::Quoted);
    /// Sets `out` to the file that `written` names when it is written in a file of `folder` (it is
    /// relative to that folder), with symlinks resolved. False, with `error` saying why, when it is empty,
    /// absolute, holds a control character, or leads outside the game's folder.
    bool locate(const std::string& written, const std::filesystem::path& folder, std::filesystem::path& out,
                std::string& error) const;
    /// The dialogue script at `path`, read by the same rules as JSON files. On failure reports why it
    /// cannot be read, or each syntax error at "file:line:column", and returns null; a file is reported once.
    const DialogueScript* loadScript(const std::filesystem::path& path, LoadErrors& errors);
    /// The string of the top-level "name" of the JSON file at `path` (the last one, as a parse keeps it),
    /// read from its text without building or keeping its document: empty when the file cannot be read
    /// or parsed, or names nothing so. Reports nothing: load() reports the file's problems.
    std::string nameIn(const std::filesystem::path& path) const;
    /// Forgets every file read so far but `keep` (their documents, positions and scripts are freed, and a
    /// later load reads a file again), except the ones that failed, so that no failure is reported twice.
    void release(const std::filesystem::path& keep);
    /// The message name of a path.
    std::string nameOf(const std::filesystem::path& path) const;
    const std::filesystem::path& root() const { return root_; }

    /// Parses `text` as one JSON document of at most kMaxJsonDepth levels; never throws. On failure sets
    /// `error` to "line:column: message"; with Excerpts::Hidden the message never quotes the text.
    static bool parse(const std::string& text, Json& out, std::string& error,
                      Excerpts excerpts = Excerpts::Quoted);

private:
    /// The bytes of the file at `path`: the overlay's text, or the disk's (see readTextFile); reports why
    /// not under `name` and returns false.
    bool readText(const std::filesystem::path& path, const std::string& name, std::string& text,
                  LoadErrors& errors) const;

    std::filesystem::path root_;
    const SourceOverlay* overlay_ = nullptr;
    std::map<std::filesystem::path, std::unique_ptr<SourceFile>> files_;       // null: failed
    std::map<std::filesystem::path, std::unique_ptr<DialogueScript>> scripts_; // null: failed
};

} // namespace casework
