#pragma once
// SymbolIndex: every id that a game's files define or name, with the exact span of text where it is
// written, for an editor's navigation: go to definition, find references, rename, completion. It reads the
// text (an open document's, else the disk's) of every scene, part, asset and manifest file and every
// dialogue script in the game's folder, and needs none of them to load: while the writer types, the files
// that still parse keep their ids, and a script is read line by line, so one broken line hides only itself.
//
//   SymbolIndex index = SymbolIndex::scan("/games/demo/game.json", openDocuments);
//   if (const Occurrence* o = index.at(file, offset))
//       for (const Occurrence* r : index.same(*o)) ...   // the definition and every reference
//
// Kinds and where they are written:
// - dialogue: a DialogManager's Dialogs[].id and a script's "== id" (defined); IDNextDialog, a script's
//   "-> id", and the argument of every binding whose operation names a dialogue (StartDialog).
// - speaker: a DialogManager's Executors[].id (defined); ExecutorId, a script's "speaker:" and speaker=.
// - scenario: an EventsSystem's Scenarios[].id (defined); ScenarioIndex, SetScenarioIndex's argument.
// - entry: EventsSettings[].id (defined) and NextEventsID, within one scenario (its scope).
// - scene: a scene file's "name" (defined); a ScenesManager's NextLevel and AdditionalSceneId.
// Ids are matched by kind and name across the game (an entry: within its scenario), which is how the
// writer thinks of them; two DialogManagers that both define "intro" share it.

#include "casework/engine/core/Reflection.h"
#include "casework/loader/SourceOverlay.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace casework {

enum class SymbolKind { Dialogue, Speaker, Scenario, Entry, Scene };
/// "dialogue", "speaker", "scenario", "entry", "scene".
const char* symbolKindName(SymbolKind kind);

/// Bytes [begin, end) of a file's text.
struct TextSpan {
    std::size_t begin = 0, end = 0;
    bool contains(std::size_t offset) const { return offset >= begin && offset <= end; }
};

struct Occurrence {
    SymbolKind kind = SymbolKind::Dialogue;
    std::string name;
    std::string scope; ///< an entry's scenario ("scenes/level1.json Runner main"); empty for the rest
    std::filesystem::path file;
    TextSpan span; ///< the name as written, without its quotes
    bool definition = false;
    bool quoted = false; ///< written as a JSON string (a rename writes the new name escaped)
    bool script = false; ///< in a dialogue script (a rename writes a bare word when it can)
};

/// A speech of a dialogue script, for hover.
struct ScriptSpeech {
    std::filesystem::path file;
    TextSpan line;             ///< the whole line
    std::string dialog;        ///< its dialogue's id
    std::size_t dialogIndex{}; ///< that dialogue's place in the script, from 0
    std::size_t speechIndex{}; ///< the speech's place in the dialogue, from 0
    std::string lineId;        ///< its id=, or empty
};

/// The most files that one scan reads: a folder holding more is not a game's (a home folder opened by
/// mistake), and the scan stops there rather than read the disk for minutes.
inline constexpr std::size_t kMaxIndexedFiles = 4096;

class SymbolIndex {
public:
    /// Reads the game of `manifest`: every .json, .dlg and .csv file inside its folder (not in folders
    /// whose name starts with '.', not through a symlink leading out of it), at most kMaxIndexedFiles, and
    /// every such document of `overlay` inside it, saved or not.
    static SymbolIndex scan(const std::filesystem::path& manifest, const SourceOverlay& overlay);

    /// The game's folder (absolute, symlinks resolved).
    const std::filesystem::path& root() const { return root_; }
    /// The text that was read for `file`, or null when it is not a file of the index.
    const std::string* text(const std::filesystem::path& file) const;
    /// Every occurrence, file by file in path order, each file's in text order.
    const std::vector<Occurrence>& occurrences() const { return occurrences_; }
    /// The occurrence whose span holds `offset` (its end included, where a cursor sits after a word).
    const Occurrence* at(const std::filesystem::path& file, std::size_t offset) const;
    /// Every occurrence of the symbol `o` is one of (same kind, name and scope), definitions first.
    std::vector<const Occurrence*> same(const Occurrence& o) const;
    /// The names defined of `kind` (within `scope` for an entry), sorted, each once.
    std::vector<std::string> defined(SymbolKind kind, const std::string& scope = {}) const;
    /// The dialogue scripts' speeches, for hover.
    const ScriptSpeech* speechAt(const std::filesystem::path& file, std::size_t offset) const;

    /// The names of the translation tables (.csv files with "id" and "translation" columns) that give
    /// `lineId` a translation.
    std::vector<std::string> translationsOf(const std::string& lineId) const;
    /// How many coverage files (written by `casework play --coverage`) reached speech `speech`, in a scene
    /// whose files include its script.
    std::size_t coverageOf(const ScriptSpeech& speech) const;
    /// How many coverage files the game's folder holds.
    std::size_t coverageFiles() const { return coverage_.size(); }
    /// The name of `file` as messages show it (relative to the game's folder).
    std::string nameOf(const std::filesystem::path& file) const;

private:
    void scanJson(const std::filesystem::path& file, const std::string& text);
    void scanScript(const std::filesystem::path& file, const std::string& text);
    void scanTable(const std::filesystem::path& file, const std::string& text);
    bool includes(const std::filesystem::path& from, const std::filesystem::path& to) const;
    friend class JsonWalk;

    std::filesystem::path root_;
    std::map<std::filesystem::path, std::string> texts_;
    std::map<std::filesystem::path, Json> documents_; // the JSON files that parse
    std::vector<Occurrence> occurrences_;
    std::vector<ScriptSpeech> speeches_;
    std::map<std::filesystem::path, std::set<std::filesystem::path>> includes_; // file -> files it includes
    std::map<std::filesystem::path, std::string> managerOf_;    // script -> object path of its DialogManager
    std::map<std::string, std::set<std::string>> translations_; // line id -> tables translating it
    std::map<std::filesystem::path, std::string> sceneOf_;      // scene file -> scene name
    std::vector<Json> coverage_;                                // the coverage documents
};

} // namespace casework
