/*
 * Builds an index of the ids that a game folder's JSON files, dialogue scripts and CSV tables
 * define or name, each with its byte span, and answers lookups on it. scan gathers the files,
 * prefers an open document's text to the one on disk, and hands each to scanJson, scanScript or
 * scanTable by its extension. JsonWalk does the work for JSON and writes straight into the index's
 * own tables. The queries afterwards only read those tables, and coverageOf joins several of them:
 * the include edges, the manager paths, the scene names and the coverage files.
 */
#include "tool/lsp/SymbolIndex.h"

#include "casework/lint/LintRules.h"
#include "casework/loader/CsvTable.h"
#include "casework/loader/SourceFiles.h"
#include "casework/loader/SourcePositions.h"
#include "casework/loader/TextFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <optional>

namespace casework {
namespace {

namespace fs = std::filesystem;

// Compares the paths as text, without touching the disk, so both must already be resolved. With
// root /g, /g/a/b.json gives a/b.json and is inside, while /h/x gives ../h/x and is not.
bool inside(const fs::path& root, const fs::path& path) {
    const fs::path rel = path.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

// The kind of symbol a binding's argument names, by its operation (StartDialog, SetScenarioIndex), as the
// lint rules register them.
std::optional<SymbolKind> argumentKind(const std::string& call) {
    // Without a dot, find_last_of gives npos, and npos + 1 wraps to 0, so the whole call is taken
    // as the operation.
    const std::string operation = call.substr(call.find_last_of('.') + 1);
    for (const LintRules::NamedArgument& na : LintRules::namedArguments()) {
        if (na.operation != operation) continue;
        if (na.what == "dialogue") return SymbolKind::Dialogue;
        if (na.what == "scenario") return SymbolKind::Scenario;
    }
    return std::nullopt;
}

// The end of the JSON string that opens at `at` (its closing quote's offset), or npos.
std::size_t stringEnd(const std::string& text, std::size_t at) {
    // A backslash also steps over the character after it, so an escaped quote does not end the
    // string. A line break does end the search, because a JSON string cannot hold a raw one.
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i;
        else if (text[i] == '\n')
            return std::string::npos;
    }
    return std::string::npos;
}

std::size_t skipBlanks(const std::string& text, std::size_t i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    return i;
}

// A word of a dialogue script starting at `i`: a "JSON string", or bare up to a blank, bracket, quote,
// '=' (and ':' for a speaker).
struct Word {
    std::string text;
    // The place of the word without its quotes, relative to the line until scanScript adds the
    // line's offset.
    TextSpan span;
    bool quoted = false;
    std::size_t next = 0; // the offset after it (after the closing quote)
    bool empty() const { return span.begin == span.end && !quoted; }
};

Word readWord(const std::string& line, std::size_t i, bool speaker = false) {
    Word w;
    if (i < line.size() && line[i] == '"') {
        const std::size_t end = stringEnd(line, i);
        if (end == std::string::npos) return w;
        w.quoted = true;
        w.span = {i + 1, end};
        w.next = end + 1;
        // The text is unescaped but the span still covers the raw characters, so their lengths can
        // differ. Parsing is told not to throw: a bad escape leaves the raw characters as the
        // text.
        const Json parsed = Json::parse(line.substr(i, end - i + 1), nullptr, false);
        w.text = parsed.is_string() ? parsed.get<std::string>() : line.substr(i + 1, end - i - 1);
        return w;
    }
    std::size_t end = i;
    const std::string stops = speaker ? " \t[]\"=:" : " \t[]\"=";
    while (end < line.size() && stops.find(line[end]) == std::string::npos)
        ++end;
    w.span = {i, end};
    w.next = end;
    w.text = line.substr(i, end - i);
    return w;
}

// Where the line's trailing [...] group opens, or npos: the last '[' not escaped, on a line that ends in ']'.
std::size_t groupStart(const std::string& line) {
    // Lines are cut at the line feed alone, so a carriage return can still end one and is passed
    // over here.
    std::size_t end = line.find_last_not_of(" \t\r");
    if (end == std::string::npos || line[end] != ']') return std::string::npos;
    // The search runs backwards from the closing bracket: in "Bob: a [b] c [id=x]" it stops at the
    // second group, and "[b]" stays part of the speech.
    for (std::size_t i = end; i-- > 0;)
        if (line[i] == '[' && (i == 0 || line[i - 1] != '\\')) return i;
    return std::string::npos;
}

// The settings of a [...] group opening at `at`: each word, with the value of key=value.
struct Setting {
    Word key, value;
};
// Reads up to the closing bracket or the first thing that is no word. "[speaker=bob once]" gives
// two settings: speaker with the value bob, and once with an empty value.
std::vector<Setting> settings(const std::string& line, std::size_t at) {
    std::vector<Setting> out;
    std::size_t i = at + 1;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] == ']') return out;
        Setting s;
        s.key = readWord(line, i);
        if (s.key.next == i) return out; // nothing readable: a broken group
        i = s.key.next;
        if (i < line.size() && line[i] == '=') {
            s.value = readWord(line, i + 1);
            // The offset moves at least past the '=', whatever readWord found, so the loop cannot
            // stay on the same character.
            i = std::max(s.value.next, i + 1);
        }
        out.push_back(std::move(s));
    }
}

} // namespace

const char* symbolKindName(SymbolKind kind) {
    switch (kind) {
    case SymbolKind::Dialogue:
        return "dialogue";
    case SymbolKind::Speaker:
        return "speaker";
    case SymbolKind::Scenario:
        return "scenario";
    case SymbolKind::Entry:
        return "entry";
    case SymbolKind::Scene:
        return "scene";
    }
    // Reached only by a value that is none of the enumerators.
    return "id";
}

// One JSON file's walk: components and bindings, with the object path (names from the file's top objects
// down) that coverage keys use.
class JsonWalk {
public:
    // Keeps references to file and text, so both must outlive the walk. Positions are looked up by
    // the address of a value inside doc, so run must get this same doc, neither copied nor changed
    // in between.
    JsonWalk(SymbolIndex& index, const fs::path& file, const std::string& text, const Json& doc)
        : index_(index), file_(file), text_(text) {
        positions_.scan(text, doc);
        std::size_t start = 0;
        lineStarts_.push_back(0);
        // Each entry is the offset of a line's first character: "a\nbc" gives 0 and 2. The
        // increment steps past the line break and also sets where the next search starts.
        while ((start = text.find('\n', start)) != std::string::npos)
            lineStarts_.push_back(++start);
    }

    void run(const Json& doc) {
        if (doc.is_object() && doc.contains("objects"))
            add(doc, "name", SymbolKind::Scene, true); // a scene file (a part has no name)
        visit(doc, "");
    }

private:
    // Goes down through each array and object, and carries the path of the enclosing named
    // objects. Only an object with both components and a string name adds to the path: Hero inside
    // Level gives "Level/Hero".
    void visit(const Json& v, const std::string& objectPath) {
        if (v.is_array()) {
            for (const Json& item : v)
                visit(item, objectPath);
            return;
        }
        if (!v.is_object()) return;
        std::string path = objectPath;
        if (v.contains("components") && v.contains("name") && v["name"].is_string())
            path = (path.empty() ? "" : path + "/") + v["name"].get<std::string>();
        include(v);
        if (v.contains("type") && v["type"].is_string()) component(v, path);
        if (v.contains("call") && v["call"].is_string())
            if (auto kind = argumentKind(v["call"].get<std::string>())) add(v, "arg", *kind, false);
        // These two members are left to dialogManager and eventsSystem, which visit the items
        // themselves. Going into them here as well would record the calls inside them twice.
        for (const auto& [key, member] : v.items())
            if (key != "Dialogs" && key != "Scenarios") visit(member, path);
    }

    // Accepts one path or an array of them. An edge is kept whether or not the target exists, and
    // a path that resolve refuses adds none.
    void include(const Json& v) {
        const auto it = v.find("include");
        if (it == v.end()) return;
        auto edge = [&](const Json& written) {
            if (!written.is_string()) return;
            if (auto to = resolve(written.get<std::string>())) index_.includes_[file_].insert(*to);
        };
        if (it->is_array())
            for (const Json& w : *it)
                edge(w);
        else
            edge(*it);
    }

    std::optional<fs::path> resolve(const std::string& written) const {
        if (written.empty() || fs::path(written).is_absolute()) return std::nullopt;
        std::error_code ec;
        // Resolves links and ".." in the part of the path that exists, and accepts a missing rest.
        // inside needs this, as it would not see a link that leads out of the folder.
        fs::path p = fs::weakly_canonical(file_.parent_path() / written, ec);
        if (ec || !inside(index_.root_, p)) return std::nullopt;
        return p;
    }

    void component(const Json& c, const std::string& path) {
        const std::string& type = c["type"].get_ref<const std::string&>();
        if (type == "DialogManager") return dialogManager(c, path);
        if (type == "EventsSystem") return eventsSystem(c, path);
        if (type == "ScenesManager") {
            add(c, "NextLevel", SymbolKind::Scene, false);
            add(c, "AdditionalSceneId", SymbolKind::Scene, false);
        }
    }

    // The dialogues are either written in place or taken from an included script. In the second
    // case only the link is stored here, and scanScript finds the ids in the script itself.
    void dialogManager(const Json& c, const std::string& path) {
        for (const Json& e : list(c, "Executors"))
            add(e, "id", SymbolKind::Speaker, true);
        const auto dialogs = c.find("Dialogs");
        if (dialogs == c.end()) return;
        if (dialogs->is_object() && dialogs->contains("include") && (*dialogs)["include"].is_string()) {
            if (auto script = resolve((*dialogs)["include"].get<std::string>())) {
                // coverageOf needs this path to build its key. Each script keeps one path, that of
                // the manager walked last.
                index_.managerOf_[*script] = path;
                // visit does not enter Dialogs, so include would miss this edge, and includes
                // could not lead from a scene to its script.
                index_.includes_[file_].insert(*script);
            }
            return;
        }
        for (const Json& d : list(c, "Dialogs")) {
            add(d, "id", SymbolKind::Dialogue, true);
            add(d, "ExecutorId", SymbolKind::Speaker, false);
            for (const Json& a : list(d, "Answers"))
                add(a, "IDNextDialog", SymbolKind::Dialogue, false);
            // Finds the calls and includes nested in the dialogue, which the lines above do not
            // look at.
            visit(d, path);
        }
    }

    void eventsSystem(const Json& c, const std::string& path) {
        add(c, "ScenarioIndex", SymbolKind::Scenario, false);
        for (const Json& s : list(c, "Scenarios")) {
            add(s, "id", SymbolKind::Scenario, true);
            const std::string id = s.contains("id") && s["id"].is_string() ? s["id"].get<std::string>() : "";
            // Entry ids count only within their scenario, so the scope joins file, object path and
            // scenario id, as in "a.json Level/Events intro". Two scenarios can then both have an
            // entry "start" without being taken for the same symbol.
            const std::string scope = index_.nameOf(file_) + " " + path + " " + id;
            for (const Json& e : list(s, "EventsSettings")) {
                add(e, "id", SymbolKind::Entry, true, scope);
                add(e, "NextEventsID", SymbolKind::Entry, false, scope);
            }
            visit(s, path);
        }
    }

    // A missing member, or one that is no array, gives a shared empty array, so callers can loop
    // without a check. It is static because the function returns a reference.
    static const Json& list(const Json& obj, const char* key) {
        static const Json none = Json::array();
        const auto it = obj.find(key);
        return it != obj.end() && it->is_array() ? *it : none;
    }

    // The member `key` of `obj` when it is a string: its span found from the key's position.
    void add(const Json& obj, const char* key, SymbolKind kind, bool definition,
             const std::string& scope = {}) {
        const auto it = obj.find(key);
        if (it == obj.end() || !it->is_string()) return;
        const SourcePosition at = positions_.of(&*it);
        if (!at.known() || at.line > lineStarts_.size()) return;
        std::size_t i = lineStarts_[at.line - 1] + at.column - 1;
        if (i >= text_.size() || text_[i] != '"') return;
        i = stringEnd(text_, i); // past the key
        if (i == std::string::npos) return;
        i = skipBlanks(text_, i + 1);
        if (i >= text_.size() || text_[i] != ':') return;
        i = skipBlanks(text_, i + 1);
        const std::size_t end = i < text_.size() && text_[i] == '"' ? stringEnd(text_, i) : std::string::npos;
        if (end == std::string::npos) return;
        index_.occurrences_.push_back(
            {kind, it->get<std::string>(), scope, file_, {i + 1, end}, definition, true, false});
    }

    SymbolIndex& index_;
    const fs::path& file_;
    const std::string& text_;
    SourcePositions positions_;
    std::vector<std::size_t> lineStarts_;
};

// Builds a new index from nothing on each call. A file that cannot be read is left out, and an
// error while walking the folders ends the walk but keeps the files found so far.
SymbolIndex SymbolIndex::scan(const fs::path& manifest, const SourceOverlay& overlay) {
    SymbolIndex index;
    const fs::path real = SourceOverlay::key(manifest);
    index.root_ = real.parent_path();
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it =
             fs::recursive_directory_iterator(index.root_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator() && files.size() < kMaxIndexedFiles;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory(ec)) {
            // Only stops the walk from going down into the folder; the walk goes on with its
            // siblings.
            if (name.starts_with('.') || name == "node_modules") it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".json" && ext != ".dlg" && ext != ".csv") continue;
        // The check is made on the key, which is the path the index stores, and not on the path as
        // walked.
        const fs::path file = SourceOverlay::key(it->path());
        if (inside(index.root_, file)) files.push_back(file);
    }
    for (const fs::path& open : overlay.paths()) { // documents not saved yet
        const std::string ext = open.extension().string();
        if ((ext == ".json" || ext == ".dlg" || ext == ".csv") && inside(index.root_, open))
            files.push_back(open);
    }
    // A document that is open and also on disk was added twice, and unique drops only neighbours,
    // so the sort must come first. It also fixes the order of the occurrences, whatever order the
    // folder was walked in.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    for (const fs::path& file : files) {
        std::string text, error;
        if (const std::string* open = overlay.find(file)) {
            if (open->size() > kMaxFileBytes) continue; // refused by the loader too (a load error)
            text = *open;
        } else if (!readTextFile(file, text, error))
            continue;
        const std::string ext = file.extension().string();
        if (ext == ".json")
            index.scanJson(file, text);
        else if (ext == ".dlg")
            index.scanScript(file, text);
        else
            index.scanTable(file, text);
        // Moved only after the scan, which still reads from text. It is stored even when the JSON
        // did not parse, so text() still finds a file that is broken in mid-edit.
        index.texts_[file] = std::move(text);
    }
    return index;
}

void SymbolIndex::scanJson(const fs::path& file, const std::string& text) {
    Json doc;
    std::string error;
    if (!SourceFiles::parse(text, doc, error)) return;
    // A coverage file is known by its shape, not its name. It is kept whole for coverageOf and
    // adds no symbols. The test that scenes is an object is what lets coverageOf read that member
    // unchecked.
    if (doc.is_object() && doc.contains("scenes") && doc["scenes"].is_object() && doc.contains("routes")) {
        coverage_.push_back(std::move(doc));
        return;
    }
    if (doc.is_object() && doc.contains("objects") && doc.contains("name") && doc["name"].is_string())
        sceneOf_[file] = doc["name"].get<std::string>();
    JsonWalk(*this, file, text, doc).run(doc);
}

// Reads the script line by line, and the first characters decide what a line is: "==" opens a
// dialogue, '*' is an answer, '>' a call, and anything else after the first dialogue may be a
// speech. Offsets within a line are turned into file offsets by adding base.
void SymbolIndex::scanScript(const fs::path& file, const std::string& text) {
    // dialogs counts the headers so far, and speeches counts the speeches since the last header.
    // They give the zero-based indexes in the coverage key, so the second speech of the first
    // dialogue gets 0 and 1.
    std::size_t dialogs = 0, speeches = 0;
    std::string dialog;
    auto add = [&](SymbolKind kind, const Word& w, std::size_t base, bool definition) {
        if (w.text.empty()) return;
        occurrences_.push_back(
            {kind, w.text, "", file, {base + w.span.begin, base + w.span.end}, definition, w.quoted, true});
    };
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t base = start;
        // Moved on before any continue can be reached. On a last line without a line break, end is
        // the text's size, so start passes it and the loop ends.
        start = end + 1;
        const std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#' || line[i] == '@') continue;
        const std::size_t group = groupStart(line);
        const std::vector<Setting> set =
            group == std::string::npos ? std::vector<Setting>{} : settings(line, group);
        if (line.compare(i, 2, "==") == 0) {
            const Word id = readWord(line, line.find_first_not_of(" \t", i + 2) == std::string::npos
                                               ? line.size()
                                               : line.find_first_not_of(" \t", i + 2));
            add(SymbolKind::Dialogue, id, base, true);
            dialog = id.text;
            ++dialogs;
            speeches = 0;
            for (const Setting& s : set)
                if (s.key.text == "speaker") add(SymbolKind::Speaker, s.value, base, false);
        } else if (line[i] == '*') {
            // An arrow inside the settings group is not the answer's target.
            const std::size_t limit = group == std::string::npos ? line.size() : group;
            for (std::size_t a = line.find("->", i); a != std::string::npos && a < limit;
                 a = line.find("->", a + 2)) {
                // An escaped arrow belongs to the answer's text: "* Go \-> on -> shop" leads to
                // shop.
                if (a > 0 && line[a - 1] == '\\') continue;
                const std::size_t w = line.find_first_not_of(" \t", a + 2);
                add(SymbolKind::Dialogue, readWord(line, w == std::string::npos ? line.size() : w), base,
                    false);
                break;
            }
        } else if (line[i] == '>') {
            // The form is a target, a call and an argument. In "> Hero StartDialog "intro"", intro
            // is recorded as a reference if the lint rules register StartDialog with a dialogue
            // argument. An argument without quotes is not recorded.
            std::size_t at = line.find_first_not_of(" \t", i + 1);
            const Word target = readWord(line, at == std::string::npos ? line.size() : at);
            at = line.find_first_not_of(" \t", target.next);
            const Word call = readWord(line, at == std::string::npos ? line.size() : at);
            at = line.find_first_not_of(" \t", call.next);
            if (at == std::string::npos || line[at] != '"') continue;
            if (auto kind = argumentKind(call.text)) add(*kind, readWord(line, at), base, false);
        } else if (dialogs > 0) {
            const Word speaker = readWord(line, i, true);
            // The colon must follow the name directly, or the line is not a speech and does not
            // use up an index.
            if (speaker.next >= line.size() || line[speaker.next] != ':') continue;
            add(SymbolKind::Speaker, speaker, base, false);
            ScriptSpeech speech{file, {base, base + line.size()}, dialog, dialogs - 1, speeches++, ""};
            for (const Setting& s : set)
                if (s.key.text == "id") speech.lineId = s.value.text;
            speeches_.push_back(std::move(speech));
        }
    }
}

// Collects which tables translate which line id. Only a table whose first record has both an id
// and a translation column counts; other CSV files add nothing.
void SymbolIndex::scanTable(const fs::path& file, const std::string& text) {
    std::vector<CsvRecord> records;
    CsvError error;
    CsvTable::parse(text, records, error); // the records before a syntax error still count
    if (records.empty()) return;
    const auto& head = records.front().fields;
    const auto id = std::find(head.begin(), head.end(), "id");
    const auto translation = std::find(head.begin(), head.end(), "translation");
    if (id == head.end() || translation == head.end()) return;
    const auto idAt = static_cast<std::size_t>(id - head.begin());
    const auto trAt = static_cast<std::size_t>(translation - head.begin());
    for (std::size_t r = 1; r < records.size(); ++r) {
        const auto& f = records[r].fields;
        // A short row may lack one of the columns: with id at 0 and translation at 2, a row of two
        // fields is skipped. An empty translation does not count as one.
        if (f.size() > std::max(idAt, trAt) && !f[trAt].empty()) translations_[f[idAt]].insert(nameOf(file));
    }
}

// Null for a file that was not indexed. The pointer is into this index and does not outlive it.
const std::string* SymbolIndex::text(const fs::path& file) const {
    const auto it = texts_.find(file);
    return it == texts_.end() ? nullptr : &it->second;
}

// Relative to the game's folder and with forward slashes on each platform.
std::string SymbolIndex::nameOf(const fs::path& file) const {
    return file.lexically_relative(root_).generic_string();
}

// Gives the first match in scan order, or null. The pointer is into occurrences_, so it is lost
// when the index is replaced.
const Occurrence* SymbolIndex::at(const fs::path& file, std::size_t offset) const {
    for (const Occurrence& o : occurrences_)
        if (o.file == file && o.span.contains(offset)) return &o;
    return nullptr;
}

// Kind, name and scope must all agree. The scope is empty for kinds other than entries, so those
// match across files. If o is from this index, it is in the result too.
std::vector<const Occurrence*> SymbolIndex::same(const Occurrence& o) const {
    std::vector<const Occurrence*> out;
    for (const Occurrence& x : occurrences_)
        if (x.kind == o.kind && x.name == o.name && x.scope == o.scope) out.push_back(&x);
    // Definitions come first, and the stable form keeps the scan order within both groups.
    std::stable_partition(out.begin(), out.end(), [](const Occurrence* x) { return x->definition; });
    return out;
}

// The set gives sorted names without repeats. scope matters for entries only and is ignored for
// the other kinds.
std::vector<std::string> SymbolIndex::defined(SymbolKind kind, const std::string& scope) const {
    std::set<std::string> names;
    for (const Occurrence& o : occurrences_)
        if (o.definition && o.kind == kind && (kind != SymbolKind::Entry || o.scope == scope))
            names.insert(o.name);
    return {names.begin(), names.end()};
}

const ScriptSpeech* SymbolIndex::speechAt(const fs::path& file, std::size_t offset) const {
    for (const ScriptSpeech& s : speeches_)
        if (s.file == file && s.line.contains(offset)) return &s;
    return nullptr;
}

std::vector<std::string> SymbolIndex::translationsOf(const std::string& lineId) const {
    const auto it = translations_.find(lineId);
    return it == translations_.end() ? std::vector<std::string>{}
                                     : std::vector<std::string>(it->second.begin(), it->second.end());
}

// Follows the include edges breadth first, directly or through other files. seen keeps files that
// include each other from looping forever. A file does not count as including itself unless a
// chain of includes leads back to it.
bool SymbolIndex::includes(const fs::path& from, const fs::path& to) const {
    std::set<fs::path> seen{from};
    std::deque<fs::path> queue{from};
    while (!queue.empty()) {
        const auto it = includes_.find(queue.front());
        queue.pop_front();
        if (it == includes_.end()) continue;
        for (const fs::path& next : it->second) {
            if (next == to) return true;
            if (seen.insert(next).second) queue.push_back(next);
        }
    }
    return false;
}

// Counts the coverage files that reached the speech. For a manager at Level/Hero, the second
// speech of the first dialogue has the key "Level/Hero/DialogManager Dialogs[0].Speechs[1]". A
// script that no manager includes gives 0.
std::size_t SymbolIndex::coverageOf(const ScriptSpeech& speech) const {
    const auto manager = managerOf_.find(speech.file);
    if (manager == managerOf_.end()) return 0;
    const std::string key = fmt::format("{}/DialogManager Dialogs[{}].Speechs[{}]", manager->second,
                                        speech.dialogIndex, speech.speechIndex);
    // The key does not name the scene, so only scenes whose files lead to this script are looked
    // up in the coverage.
    std::vector<std::string> scenes;
    for (const auto& [file, name] : sceneOf_)
        if (includes(file, speech.file)) scenes.push_back(name);
    std::size_t runs = 0;
    for (const Json& cov : coverage_) {
        const Json& reached = cov["scenes"];
        const bool hit = std::any_of(scenes.begin(), scenes.end(), [&](const std::string& scene) {
            const auto it = reached.find(scene);
            return it != reached.end() && it->is_array() &&
                   std::find(it->begin(), it->end(), Json(key)) != it->end();
        });
        // One coverage file adds at most 1, even when several scenes in it reached the speech.
        runs += hit ? 1 : 0;
    }
    return runs;
}

} // namespace casework
