/*
 * Works on a game's texts as a list of lines: gives them ids inside the game's own files, prints
 * them as a table, carries ids and translations over from an earlier copy of the game, or lays out
 * the voiced ones for actors. The parser's callbacks store which verb was typed, and
 * stringsCommand opens the game and hands it to that verb. Both verbs that change game files first
 * gather their ids by file and then pass through writeIds, which replaces a file after the edited
 * text has read back as the old records plus the ids. Positions come from loading the game, so the
 * files on disk must still hold the text that was loaded.
 */
#include "tool/StringsCommand.h"

#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/Reflection.h"
#include "casework/loader/CsvTable.h"
#include "casework/loader/DialogueScript.h"
#include "casework/loader/Game.h"
#include "casework/loader/SceneReader.h"
#include "casework/loader/SourceFiles.h"
#include "casework/locale/TextLines.h"
#include "casework/locale/Translation.h"
#include "tool/Command.h"
#include "tool/ExitCode.h"
#include "tool/LineMigration.h"
#include "tool/OutputFile.h"
#include "tool/Player.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace casework {
namespace {

// Text to insert at a byte offset of a file.
struct Edit {
    // Counted in the text before any edit, which is why writeIds applies edits from the back.
    std::size_t offset;
    std::string text;
};

// Reads in binary mode because positions count bytes and the text is written back in binary: line
// ends must come through unchanged. False means the file could not be opened; an empty file gives
// an empty text.
bool readText(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The byte offset of a line and column (1-based, columns in bytes).
std::size_t offsetOf(const std::string& text, SourcePosition at) {
    std::size_t offset = 0;
    for (std::uint32_t line = 1; line < at.line && offset != std::string::npos; ++line)
        offset = text.find('\n', offset) + 1;
    return offset + at.column - 1;
}

// A word as a script writes it: bare, or a JSON string when it holds a delimiter.
std::string scriptWord(const std::string& word) {
    // An empty word is quoted too, since written bare it would leave nothing after the "=". So
    // l1-ask.2 stays bare, while an id holding a space goes in quotes.
    return !word.empty() && word.find_first_of(" \t[]\"=") == std::string::npos ? word : jsonText(Json(word));
}

// Where a script line's id goes: inside the [ ] group that ends it, or in a new group.
Edit scriptEdit(const std::string& text, SourcePosition at, const std::string& id) {
    // The edit lands at the end of the line's visible text, so the search starts from the record's
    // own position and looks no further than its newline.
    const std::size_t start = offsetOf(text, at);
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Trailing blanks and the \r of a Windows line end are stepped over, so the id goes in before
    // them and the line end stays whole.
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    // Counts the backslashes right before the last character. An even count means that they escape
    // each other and a final "]" really closes a group; with an odd count, as in "\]", the bracket
    // is text and a new group is needed. The bound on `end` keeps the index from going below zero.
    std::size_t slashes = 0;
    while (end >= 2 + slashes && text[end - 2 - slashes] == '\\')
        ++slashes;
    // Inserts before the closing bracket: "Hi [x]" becomes "Hi [x id=a.1]", and "Hi []" becomes
    // "Hi [id=a.1]" without the space.
    if (end > start && text[end - 1] == ']' && slashes % 2 == 0)
        return {end - 1, (text[end - 2] == '[' ? "id=" : " id=") + scriptWord(id)};
    // No group ends the line, so one is added after the text: "Hi." becomes "Hi. [id=a.1]".
    return {end, " [id=" + scriptWord(id) + "]"};
}

// Where a JSON record's id goes: first, right after its "{".
Edit jsonEdit(const std::string& text, SourcePosition at, const std::string& id) {
    // The position must be that of the record's "{"; adding 1 gives the place just behind it.
    const std::size_t open = offsetOf(text, at) + 1;
    // Looks past white space for a "}" to learn whether the record is empty. JSON allows no comma
    // before a closing brace, so {} becomes {"LineId": "a.1"}, while a record with members gets ",
    // " after the new one.
    const std::size_t next = text.find_first_not_of(" \t\r\n", open);
    const bool empty = next != std::string::npos && text[next] == '}';
    return {open, "\"LineId\": " + jsonText(Json(id)) + (empty ? "" : ", ")};
}

// True when `after` is `before` with only "LineId" members added, `added` counting them.
bool onlyIdsAdded(const Json& before, const Json& after, std::size_t& added) {
    // Walks both trees together. `added` grows along the way, even when a difference turns up
    // later, so its value counts for something only when the result is true.
    if (before.is_object() && after.is_object()) {
        std::size_t kept = 0;
        for (const auto& [key, value] : after.items()) {
            const auto it = before.find(key);
            if (it == before.end()) {
                // A new member passes only if it is a LineId holding a string. A LineId that was
                // there before takes the other branch and must be equal, so an existing id cannot
                // be changed unnoticed.
                if (key != "LineId" || !value.is_string()) return false;
                ++added;
            } else if (!onlyIdsAdded(*it, value, added)) {
                return false;
            } else {
                ++kept;
            }
        }
        // The loop goes over the members of `after`, so it cannot see one that vanished; comparing
        // the count of kept members with the old size does.
        return kept == before.size();
    }
    if (before.is_array() && after.is_array()) {
        // Array elements are compared by position: a record added, lost or moved counts as a
        // difference.
        if (before.size() != after.size()) return false;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (!onlyIdsAdded(before[i], after[i], added)) return false;
        return true;
    }
    // Reached for plain values and for two values of different shape, such as an object against an
    // array; these must be equal.
    return before == after;
}

// The records of a file as its loader reads them; false when it does not read.
bool records(const std::string& text, bool script, Json& out) {
    // The file name is left empty because the messages are dropped here: one load error of
    // whatever sort is enough for false.
    if (script) {
        LoadErrors errors;
        out = DialogueScript::parse(text, "", errors).dialogs;
        return errors.empty();
    }
    std::string error;
    return SourceFiles::parse(text, out, error);
}

// Applies the edits of one file, checks that it reads back as before plus the ids, and writes it.
int writeIds(const std::filesystem::path& path, const std::string& name, bool script,
             std::vector<std::pair<SourcePosition, std::string>> ids) {
    // Takes all ids of one file at once, since their positions belong to the text before the first
    // insertion. Each early return leaves the file as it was.
    std::string text;
    if (!readText(path, text)) {
        std::fprintf(stderr, "%s: cannot open the file\n", name.c_str());
        return exit_code::kCannotOpen;
    }
    std::vector<Edit> edits;
    for (const auto& [at, id] : ids)
        edits.push_back(script ? scriptEdit(text, at, id) : jsonEdit(text, at, id));
    // The highest offset goes first, so an insertion does not move the places still to come. With
    // edits at 10 and 50, inserting at 10 first would push the text of the second away from 50.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.offset > b.offset; });
    std::string edited = text;
    for (const Edit& e : edits)
        edited.insert(e.offset, e.text);
    // Both texts go through the loader's own parser and are compared as records. The count must
    // match as well: an id that ended up being read as part of a speech, or not read at all, is
    // caught here before anything is written.
    Json before, after;
    std::size_t added = 0;
    if (!records(text, script, before) || !records(edited, script, after) ||
        !onlyIdsAdded(before, after, added) || added != ids.size()) {
        std::fprintf(stderr,
                     "%s: the line ids could not be written so that the file reads back the same; "
                     "nothing was changed (give them by hand: id=... in a script, \"LineId\" in "
                     "JSON)\n",
                     name.c_str());
        return exit_code::kBadData;
    }
    // The new text goes to a file beside the old one and takes its place by a rename within the
    // same directory, so a failed write does not leave the game's file cut short.
    const std::filesystem::path temporary = path.string() + ".ids-tmp";
    std::ofstream out(temporary, std::ios::binary);
    out << edited;
    // Closing flushes the buffer, so a write that fails late, on a full disk for instance, shows
    // in the stream's state tested below.
    out.close();
    std::error_code error;
    // The rename runs only when the stream is good; the comma expression then yields its error
    // code as the condition.
    if (!out || (std::filesystem::rename(temporary, path, error), error)) {
        // Clears away the temporary file. The result lands in `error`, which is not looked at
        // again.
        std::filesystem::remove(temporary, error);
        std::fprintf(stderr, "%s: cannot be written\n", name.c_str());
        return exit_code::kIoError;
    }
    std::printf("%s: %zu line id%s given\n", name.c_str(), ids.size(), ids.size() == 1 ? "" : "s");
    return exit_code::kDone;
}

// A free id for a line: "<dialogue>.<mark><k>" ("l1-ask.2" for the second speech, "l1-ask.a2" for the
// second answer).
std::string freshId(const TextLine& line, std::set<std::string>& taken) {
    // A line outside a dialogue uses "line" in place of the dialogue's name, so such lines draw
    // their numbers from a common row.
    const std::string base = (line.dialog.empty() ? std::string("line") : line.dialog) + "." + line.idMark;
    // Counts up from the line's own place until the id is new, and records it in `taken` at once.
    // For index 1 in l1-ask the first try is l1-ask.2; if that is taken the line gets l1-ask.3,
    // and the next speech, finding .3 gone, gets .4.
    for (std::size_t k = line.index + 1;; ++k)
        if (const std::string id = base + std::to_string(k); taken.insert(id).second) return id;
}

// Fills in missing ids and leaves existing ones alone, so a second run finds nothing to do. Ids
// shared by different texts are reported but do not change the exit code.
int giveIds(const Game& game) {
    const std::vector<TextLine> lines = textLines(game);
    // All existing ids are collected before the first new one is made; otherwise a new id could
    // equal one that stands further on in the game.
    std::set<std::string> taken;
    for (const TextLine& line : lines)
        if (!line.id.empty()) taken.insert(line.id);
    struct FileIds {
        std::string name;
        bool script;
        std::vector<std::pair<SourcePosition, std::string>> ids;
    };
    // Holds the first line seen with each id, as pointers into `lines`, which must not change
    // while they are used. Lines without an id also land here under the empty key, which the test
    // below ignores. An id repeated with the same text passes without a message.
    std::map<std::string, const TextLine*> first;
    for (const TextLine& line : lines)
        if (const auto [it, added] = first.emplace(line.id, &line);
            !added && !line.id.empty() && it->second->text != line.text)
            std::fprintf(stderr,
                         "%s:%u: the id %s is also on %s:%u with another text (a line split by copying "
                         "it?): give this part its own id, then carry the translations with casework "
                         "strings migrate\n",
                         line.file.c_str(), line.at.line, line.id.c_str(), it->second->file.c_str(),
                         it->second->at.line);
    // One entry per path, whatever the order of the lines, so each file is edited and written
    // once. A second pass over a file would use positions that the first had already shifted.
    std::map<std::filesystem::path, FileIds> files;
    for (const TextLine& line : lines) {
        if (!line.id.empty()) continue;
        FileIds& f = files.try_emplace(line.path, FileIds{line.file, line.script, {}}).first->second;
        f.ids.emplace_back(line.at, freshId(line, taken));
    }
    // Stops at the first file that fails. Files before it in path order keep their new ids, and a
    // later run takes up the rest.
    for (const auto& [path, f] : files)
        if (const int code = writeIds(path, f.name, f.script, f.ids); code != exit_code::kDone) return code;
    if (files.empty()) std::printf("every line has an id already\n");
    return exit_code::kDone;
}

// The table goes to stdout and the count of left-out lines to stderr, so redirecting stdout gives
// a clean CSV file. The last column is left empty for the translator.
int extract(const Game& game) {
    std::string out = CsvTable::line({"id", "speaker", "text", "context", "max_length", "translation"});
    std::set<std::string> written;
    std::size_t withoutId = 0;
    for (const TextLine& line : textLines(game)) {
        // Rows are matched to lines by id, so a line without one has nothing to be found by.
        if (line.id.empty()) {
            ++withoutId;
            continue;
        }
        // An id gets one row, taken from the first line that carries it.
        if (!written.insert(line.id).second) continue;
        out += CsvTable::line({line.id, line.speaker, line.text, line.context,
                               line.maxLength > 0 ? std::to_string(line.maxLength) : "", ""});
    }
    if (withoutId)
        std::fprintf(stderr,
                     "casework: %zu line%s without an id left out; casework strings ids gives them one\n",
                     withoutId, withoutId == 1 ? "" : "s");
    // The flush belongs to the test: stdout is buffered, so a full disk or closed pipe may show
    // only when the buffer is emptied.
    const bool ok = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
    return ok ? exit_code::kDone : exit_code::kIoError;
}

// Plans by comparing the lines of both games, prints the report, and touches files only with
// --write. Only the newer game's files and the named tables are written, not the old game.
int migrate(const StringsOptions& options, const Game& game) {
    int code = exit_code::kDone;
    const std::unique_ptr<Game> before = openGame(options.oldGame, code);
    if (!before) return code;
    // Kept in a variable because the plan's ids refer to these lines by index.
    const std::vector<TextLine> lines = textLines(game);
    const LineMigration m = LineMigration::plan(textLines(*before), lines);
    for (const std::string& line : m.report)
        std::printf("%s\n", line.c_str());
    if (m.report.empty()) std::printf("no line lost its id or changed\n");
    // A dry run succeeds even when there is something to change; the hint is printed only if
    // writing would do something.
    if (!options.write) {
        if (!m.ids.empty() || !m.rows.empty())
            std::printf("(nothing written: --write gives the ids and moves the rows)\n");
        return exit_code::kDone;
    }
    // Groups the planned ids by path as giveIds does. The stored line stands for its file and
    // supplies the name and the script flag, which writeIds needs beside the path.
    std::map<std::filesystem::path,
             std::pair<const TextLine*, std::vector<std::pair<SourcePosition, std::string>>>>
        files;
    for (const LineMigration::GivenId& g : m.ids) {
        auto& f = files
                      .try_emplace(lines[g.line].path, &lines[g.line],
                                   std::vector<std::pair<SourcePosition, std::string>>{})
                      .first->second;
        f.second.emplace_back(lines[g.line].at, g.id);
    }
    // The game's files come before the tables, so if an id cannot be written no table has been
    // touched yet.
    for (const auto& [path, f] : files)
        if ((code = writeIds(path, f.first->file, f.first->script, f.second)) != exit_code::kDone)
            return code;
    for (const std::filesystem::path& table : options.locales) {
        std::string error;
        // A negative result is a failure with its reason in `error`; otherwise it is the number of
        // rows changed, and 0 is a normal outcome. Tables done before a failing one stay changed.
        const int changed = m.applyTo(table, error);
        if (changed < 0) {
            std::fprintf(stderr, "%s: %s\n", table.string().c_str(), error.c_str());
            return exit_code::kIoError;
        }
        std::printf("%s: %d row%s carried along\n", table.string().c_str(), changed, changed == 1 ? "" : "s");
    }
    return exit_code::kDone;
}

// Every voiced line of the game, scene by scene, each once (a part shared by scenes gives its lines once).
std::vector<VoicedLine> voicedLinesOf(const Game& game) {
    std::vector<VoicedLine> out;
    // Two lines count as the same when id, speaker, text and clip all agree. The same words with
    // another clip are a second recording and are kept; for a true repeat, the details of the
    // first one found stay.
    std::set<std::tuple<std::string, std::string, std::string, std::string>> seen;
    for (int index = 0; index < static_cast<int>(game.sceneNames().size()); ++index)
        game.inspect(index, [&](const SceneModel& model, const SceneReader& reader) {
            for (const auto& node : model.objects) {
                if (node->isTemplate) continue;
                // A component for which the reader gives null is passed over.
                for (std::size_t i = 0; i < node->components.size(); ++i)
                    if (const Component* c = reader.built(*node, i))
                        for (VoicedLine& line :
                             voicedLines(*c, game.settings().world, game.settings().frameTime))
                            if (seen.emplace(line.lineId, line.speaker, line.text, line.clip).second)
                                out.push_back(std::move(line));
            }
        });
    return out;
}

// The lines grouped by actor, actors in the order they first speak, each actor's lines in game order.
std::vector<std::pair<std::string, std::vector<const VoicedLine*>>>
byActor(const std::vector<VoicedLine>& lines) {
    // The pointers lead into `lines`, so the caller must keep that vector alive and unchanged
    // while the groups are in use.
    std::vector<std::pair<std::string, std::vector<const VoicedLine*>>> out;
    for (const VoicedLine& line : lines) {
        // A linear search over a vector keeps the actors in order of first appearance, where a map
        // would sort them by name.
        auto it =
            std::find_if(out.begin(), out.end(), [&](const auto& a) { return a.first == line.speaker; });
        if (it == out.end()) it = out.insert(out.end(), {line.speaker, {}});
        it->second.push_back(&line);
    }
    return out;
}

// No value gives an empty cell rather than 0, which would read as a real duration; 2.5 gives
// "2.500".
std::string seconds(const std::optional<double>& s) {
    return s ? fmt::format("{:.3f}", *s) : std::string();
}

// The actor is repeated on every row, so a row still makes sense after sorting or filtering.
std::string voiceCsv(const std::vector<std::pair<std::string, std::vector<const VoicedLine*>>>& actors) {
    std::string out = CsvTable::line(
        {"actor", "id", "clip", "file", "text", "before", "note", "clip_seconds", "on_screen_seconds"});
    for (const auto& [actor, lines] : actors)
        for (const VoicedLine* l : lines)
            out += CsvTable::line({actor, l->lineId, l->clip, l->file, l->text, l->before, l->note,
                                   fmt::format("{:g}", l->clipSeconds), seconds(l->onScreen)});
    return out;
}

// A text as lines of a Fountain block: a blank line inside would end the block, so it is kept as the
// format's two spaces.
std::string fountainLines(const std::string& text) {
    // "a\n\nb" comes out as "a", a line of two spaces, and "b". An empty text also gives the two
    // spaces, so the cue above it still has a line of dialogue.
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out += (line.find_first_not_of(" \t") == std::string::npos ? std::string("  ") : line) + "\n";
    return out.empty() ? "  \n" : out;
}

// A character cue: the name in capitals; forced with "@" when it has no letter to be capital.
std::string cue(const std::string& name) {
    // "Witness 2" becomes "WITNESS 2", and "42" becomes "@42". Letters are judged byte by byte;
    // the casts to unsigned char are needed because the C functions are undefined for negative
    // values.
    std::string upper = name;
    bool letter = false;
    for (char& c : upper) {
        letter = letter || std::isalpha(static_cast<unsigned char>(c));
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return (letter ? "" : "@") + upper;
}

// A note never holds the "]]" that would close it early.
std::string noteText(std::string text) {
    // The search goes on from the same place, not behind the replacement, so runs are split fully:
    // "]]]" becomes "] ]]" and then "] ] ]".
    for (std::size_t at = text.find("]]"); at != std::string::npos; at = text.find("]]", at))
        text.replace(at, 2, "] ]");
    return text;
}

// Gives each actor a section, and each line a note with its data, the line heard before it, a cue,
// the direction in parentheses and the text. The blank lines are part of the format: one must
// stand before a cue and none between the cue and its dialogue.
std::string voiceFountain(const std::string& title,
                          const std::vector<std::pair<std::string, std::vector<const VoicedLine*>>>& actors) {
    // The blank line at the end closes the title page.
    std::string out = "Title: " + title + "\nCredit: Voice script\n\n";
    for (const auto& [actor, lines] : actors) {
        out += "# " + cue(actor) + "\n\n";
        for (const VoicedLine* l : lines) {
            // A line without a fixed time on screen is described in words instead of a number.
            const std::string time =
                l->onScreen ? "on screen " + seconds(l->onScreen) + " s" : "on screen until answered";
            out += "[[" +
                   noteText(fmt::format("{} | clip {} ({:g} s{}) | {}",
                                        l->lineId.empty() ? "(no id)" : l->lineId, l->clip, l->clipSeconds,
                                        l->file.empty() ? "" : ", " + l->file, time)) +
                   "]]\n\n";
            // "!" forces Fountain to read the paragraph as action, even if its text looks like a
            // cue or heading.
            if (!l->before.empty()) out += "!" + fountainLines("After " + l->before) + "\n";
            out += cue(actor) + "\n";
            if (!l->note.empty()) out += "(" + l->note + ")\n";
            out += fountainLines(l->text) + "\n";
        }
    }
    return out;
}

// Lines are gathered and the actor checked before the output is opened, so a mistyped actor does
// not disturb an existing file. A game without voiced lines still succeeds when no actor is named,
// giving only the table's header or the title page.
int voice(const StringsOptions& options, const Game& game) {
    const std::vector<VoicedLine> lines = voicedLinesOf(game);
    auto actors = byActor(lines);
    // The name must match exactly, capitals included; the message lists the names that would.
    if (!options.actor.empty()) {
        const auto it = std::find_if(actors.begin(), actors.end(),
                                     [&](const auto& a) { return a.first == options.actor; });
        if (it == actors.end()) {
            std::string known;
            for (const auto& a : actors)
                known += (known.empty() ? "" : ", ") + a.first;
            std::fprintf(stderr, "casework: no voiced line is spoken by \"%s\" (the actors: %s)\n",
                         options.actor.c_str(), known.empty() ? "none" : known.c_str());
            return exit_code::kBadData;
        }
        // The braces copy the chosen group before the assignment drops the old contents, so `it`
        // is still valid when it is read.
        actors = {*it};
    }
    const std::string text =
        options.format == StringsOptions::Format::Csv ? voiceCsv(actors) : voiceFountain(game.name(), actors);
    OutputFile file;
    if (!options.out.empty() && !file.openForWrite(options.out)) {
        std::fprintf(stderr, "%s: cannot be written\n", options.out.string().c_str());
        return exit_code::kIoError;
    }
    std::FILE* to = options.out.empty() ? stdout : file.get();
    // For a file, closing is part of the test, since buffered text may fail to reach the disk only
    // then.
    const bool ok = std::fwrite(text.data(), 1, text.size(), to) == text.size() &&
                    (options.out.empty() ? std::fflush(stdout) == 0 : file.close());
    if (!ok)
        std::fprintf(stderr, "%s: cannot be written\n",
                     options.out.empty() ? "stdout" : options.out.string().c_str());
    return ok ? exit_code::kDone : exit_code::kIoError;
}

} // namespace

// The callbacks and options keep references to `options`, which must therefore outlive the parsing
// of the command line.
CLI::App* addStringsCommand(CLI::App& app, StringsOptions& options) {
    CLI::App* cmd =
        app.add_subcommand("strings", "The game's texts for translation: line ids and the table.");
    // Exactly one verb must follow; `strings` alone is a usage error.
    cmd->require_subcommand(1);
    CLI::App* ids = cmd->add_subcommand(
        "ids", "Give every speech and answer of GAME without a line id a stable one, written into its file.");
    ids->add_option("GAME", options.game, "the game's manifest")->required();
    ids->callback([&options] { options.action = StringsOptions::Action::Ids; });
    CLI::App* table = cmd->add_subcommand(
        "extract",
        "Print GAME's lines as a CSV table (id, speaker, text, context, max_length, translation).");
    table->add_option("GAME", options.game, "the game's manifest")->required();
    table->callback([&options] { options.action = StringsOptions::Action::Extract; });
    CLI::App* move = cmd->add_subcommand(
        "migrate", "After an edit from OLD to GAME: report each line reworded, moved, split, merged or that "
                   "lost its id; with --write give those the old id back and carry the rows of each --locale "
                   "table along (their translations then show as stale).");
    move->add_option("OLD", options.oldGame, "the game's manifest before the edit")->required();
    move->add_option("GAME", options.game, "the game's manifest after it (the files written)")->required();
    move->add_flag("--write", options.write, "write the ids into GAME's files and the rows into the tables");
    move->add_option("--locale", options.locales, "a translation table of GAME to carry along (repeatable)");
    move->callback([&options] { options.action = StringsOptions::Action::Migrate; });
    CLI::App* voice = cmd->add_subcommand(
        "voice",
        "Print GAME's voiced lines for the voice actors, actor by actor: each line's id, clip, the line "
        "before it, the script's direction and its time on screen.");
    voice->add_option("GAME", options.game, "the game's manifest")->required();
    // The check admits just two values, so the callback can treat whatever is not "fountain" as
    // CSV.
    voice
        ->add_option_function<std::string>(
            "--format",
            [&options](const std::string& f) {
                options.format =
                    f == "fountain" ? StringsOptions::Format::Fountain : StringsOptions::Format::Csv;
            },
            "csv: a table (default); fountain: a screenplay")
        ->check(CLI::IsMember({"csv", "fountain"}));
    voice->add_option("--actor", options.actor, "only the lines of this speaker (its executor id)");
    voice->add_option("--out", options.out, "write the script to this file instead of stdout");
    voice->callback([&options] { options.action = StringsOptions::Action::Voice; });
    return cmd;
}

// When the game does not open, `code` already holds the reason set by openGame. The last line
// tests for Ids alone, so a verb added to the enum needs its own test above it, or it would run
// extract.
int stringsCommand(const StringsOptions& options) {
    int code = exit_code::kDone;
    const std::unique_ptr<Game> game = openGame(options.game, code);
    if (!game) return code;
    if (options.action == StringsOptions::Action::Migrate) return migrate(options, *game);
    if (options.action == StringsOptions::Action::Voice) return voice(options, *game);
    return options.action == StringsOptions::Action::Ids ? giveIds(*game) : extract(*game);
}

// `out` is filled only once the table could be read. Findings do not make this fail: the result is
// 0 and the caller judges them.
int checkLocale(const Game& game, const std::filesystem::path& tablePath, LocaleCheck& out) {
    LoadErrors errors;
    const std::unique_ptr<Translation> table =
        Translation::read(tablePath, tablePath.generic_string(), errors);
    // Printed before the null check, so messages about a table that could still be used are shown
    // as well.
    for (const LoadError& e : errors.list())
        std::fprintf(stderr, "%s\n", e.text().c_str());
    if (!table) return localeExitCode(errors);
    const std::vector<TextLine> lines = textLines(game);
    out.name = table->name();
    out.lines = lines.size();
    out.findings = checkTranslation(lines, *table);
    // Counts lines of the game, not rows of the table: two lines sharing a translated id add 2, a
    // row for an id the game lacks adds nothing, and neither does a row whose translation is
    // empty.
    for (const TextLine& line : lines)
        if (const TranslationRow* row = line.id.empty() ? nullptr : table->find(line.id);
            row && !row->translation.empty())
            ++out.translated;
    return exit_code::kDone;
}

namespace {

class StringsCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override { return addStringsCommand(app, options_); }
    int run() override { return stringsCommand(options_); }

private:
    // A member because the parser's callbacks write into it after define() has returned, and run()
    // reads it later.
    StringsOptions options_;
};

const CommandRegistration kStrings{kOrderStrings, "strings",
                                   [] { return std::unique_ptr<Command>(new StringsCommand); }};

} // namespace

} // namespace casework
