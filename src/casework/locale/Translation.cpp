/*
 * Reads a translation table from CSV, checks it against the lines of a game and puts it to use.
 * Translation::read() turns the records into rows plus an index by id, through which find()
 * answers. fallbackFindings() reports the lines left with their authored text; checkTranslation()
 * starts from those and adds the comparisons of text, length and markup and the rows that are
 * repeated or match nothing. loadLocale() gives the game a lookup into the table and reports the
 * fallbacks alone. Problems with a table's content are warnings, while a table that cannot be read
 * is a load error.
 */
#include "casework/locale/Translation.h"

#include "casework/engine/math/Utf.h"
#include "casework/lint/LintRules.h"
#include "casework/loader/CsvTable.h"
#include "casework/loader/Game.h"

#include <fmt/format.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace casework {
namespace {

// The findings of a translation table, registered with the linter's codes so that each is documented and
// tested in docs/lint.md like every other.
const LintRules::Code kMissing{"CW501", "missing-translation", "a line's id has no row in the table"};
const LintRules::Code kUntranslated{"CW502", "untranslated-line", "a row's translation is empty"};
const LintRules::Code kStale{"CW503", "stale-translation", "a row's text is not its line's text any more"};
const LintRules::Code kTooLong{"CW504", "translation-too-long", "a translation is longer than its MaxLength"};
const LintRules::Code kMarkup{"CW505", "translation-markup",
                              "a translation's markup tags differ from the source's"};
const LintRules::Code kUnknownRow{"CW506", "unknown-line", "a row's id names no line of the game"};
const LintRules::Code kNoId{"CW507", "line-without-id", "a line has no line id, so no translation"};
const LintRules::Code kSharedId{"CW508", "shared-line-id", "one line id is given to two different texts"};
const LintRules::Code kRepeatedRow{"CW509", "repeated-row", "a second row for an id (the first is used)"};

// Defined below the codes because static objects of one source file are initialised in order, so
// the codes are complete before this one.
const StaticRegistration registered([] {
    for (const LintRules::Code* c : {&kMissing, &kUntranslated, &kStale, &kTooLong, &kMarkup, &kUnknownRow,
                                     &kNoId, &kSharedId, &kRepeatedRow})
        LintRules::code(*c);
});

// The markup tags of a text in order: "<color=#ff0000>", "</color>", "<b>".
std::vector<std::string_view> tags(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        // Looking for either bracket ends a stray '<' at the next one: in "a < b <i>" the first is
        // dropped and "<i>" is still found.
        const std::size_t end = text.find_first_of("<>", at + 1);
        // Index of the tag's first letter, past the slash of a closing tag. The test below refuses
        // "<>" for having no name and "<3>" for not starting with a letter, so such text counts as
        // plain characters.
        const std::size_t name = at + 1 < text.size() && text[at + 1] == '/' ? at + 2 : at + 1;
        if (end == std::string_view::npos || text[end] != '>' || name >= end ||
            !std::isalpha(static_cast<unsigned char>(text[name])))
            continue;
        // The views point into the caller's text, which has to outlive them; visibleLength() also
        // relies on this to work out offsets.
        out.push_back(text.substr(at, end + 1 - at));
    }
    return out;
}

// Tags for a message, run together; "none" keeps the sentence readable when a text has no markup.
std::string joined(const std::vector<std::string_view>& list) {
    std::string out;
    for (std::string_view t : list)
        out += t;
    return out.empty() ? "none" : out;
}

// Places a finding in the game's own file, for problems solved where the line is written.
Finding at(const TextLine& line, const LintRules::Code& code, std::string message, std::string hint) {
    return {code.code, Severity::Warning, line.file, line.at, "", std::move(message), std::move(hint)};
}

// Places a finding at a row of the table, for problems solved by the translator.
Finding at(const Translation& table, const TranslationRow& row, const LintRules::Code& code,
           std::string message, std::string hint) {
    return {code.code, Severity::Warning, table.name(), row.at, "", std::move(message), std::move(hint)};
}

} // namespace

// Copies the stretches between the tags and counts what is left in UTF-16 units: "<b>Hi</b>!" is 3
// long, and a character above U+FFFF counts as two.
std::size_t visibleLength(const std::string& text) {
    std::string bare;
    std::size_t from = 0;
    for (std::string_view tag : tags(text)) {
        // The tag is a view into `text`, so the distance between the pointers is its offset.
        const std::size_t at = static_cast<std::size_t>(tag.data() - text.data());
        bare.append(text, from, at - from);
        from = at + tag.size();
    }
    bare.append(text, from);
    return utf8ToUtf16(bare).size();
}

std::unique_ptr<Translation> Translation::read(const std::filesystem::path& path, const std::string& name,
                                               LoadErrors& errors) {
    std::ifstream in(path, std::ios::binary);
    // The directory test is separate because on some platforms a stream opens on a folder without
    // failing.
    if (!in || std::filesystem::is_directory(path)) {
        errors.add(name, "", "cannot open the file");
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<CsvRecord> records;
    CsvError error;
    if (!CsvTable::parse(text.str(), records, error)) {
        errors.add(name, "", error.message, error.at);
        return nullptr;
    }
    const std::vector<std::string> header = records.empty() ? std::vector<std::string>() : records[0].fields;
    // Columns are found by their exact name, so they may stand in any order among others; of two
    // with the same name the first is used.
    auto column = [&](std::string_view wanted) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == wanted) return i;
        return std::nullopt;
    };
    const auto id = column("id"), source = column("text"), translation = column("translation");
    if (!id || !source || !translation) {
        errors.add(name, "",
                   "the first row names the columns, and a translation table has at least id, text "
                   "and translation (casework strings extract writes them)",
                   records.empty() ? SourcePosition{1, 1} : records[0].at);
        return nullptr;
    }
    auto table = std::unique_ptr<Translation>(new Translation());
    table->name_ = name;
    // Starts at 1, as record 0 is the header.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& f = records[r].fields;
        // A record shorter than the header reads as empty in its missing columns, so a row without
        // its translation cell is later reported as untranslated.
        auto get = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
        table->rows_.push_back({get(*id), get(*source), get(*translation), records[r].at});
        // emplace() leaves an existing entry alone, so the first row of an id wins. Later ones
        // stay in rows_, where checkTranslation() finds and reports them. The index stores
        // positions, which stay right as rows_ grows.
        table->byId_.emplace(get(*id), table->rows_.size() - 1);
    }
    return table;
}

const TranslationRow* Translation::find(const std::string& id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &rows_[it->second];
}

// Gives at most one finding per line, in the order of the lines. The cases exclude each other: no
// id, no row for the id, or a row with an empty translation.
std::vector<Finding> fallbackFindings(const std::vector<TextLine>& lines, const Translation& table) {
    std::vector<Finding> out;
    for (const TextLine& line : lines) {
        if (line.id.empty()) {
            out.push_back(
                at(line, kNoId,
                   fmt::format("\"{}\" ({}) has no line id, so no translation", line.text, line.context),
                   "give every line one with casework strings ids"));
        } else if (const TranslationRow* row = table.find(line.id); !row) {
            out.push_back(at(line, kMissing, fmt::format("\"{}\" is missing from {}", line.id, table.name()),
                             "the authored text is played; casework strings extract lists every line"));
        } else if (row->translation.empty()) {
            // Reported at the row, since the line itself is in order and the gap is in the table.
            out.push_back(at(table, *row, kUntranslated, fmt::format("\"{}\" is not translated yet", line.id),
                             "the authored text is played"));
        }
    }
    return out;
}

std::vector<Finding> checkTranslation(const std::vector<TextLine>& lines, const Translation& table) {
    std::vector<Finding> out = fallbackFindings(lines, table);
    // First line met for each id. It points into `lines`, which outlives it.
    std::map<std::string, const TextLine*, std::less<>> byId;
    for (const TextLine& line : lines) {
        if (line.id.empty()) continue;
        const auto [first, fresh] = byId.emplace(line.id, &line);
        // Repeating an id with the same text is accepted. Only a different text is reported,
        // because one row cannot translate both.
        if (!fresh && first->second->text != line.text)
            out.push_back(at(line, kSharedId,
                             fmt::format("line id \"{}\" is also given to another text, at {}:{}", line.id,
                                         first->second->file, first->second->at.line),
                             "one id, one text: remove this id and run casework strings ids"));
        const TranslationRow* row = table.find(line.id);
        // Each row is compared once, with the first line of its id. Missing rows and empty
        // translations are left out because fallbackFindings() has reported them.
        if (!fresh || !row || row->translation.empty()) continue;
        // The row keeps the text it was translated from, so any edit to the line, even a single
        // space, marks it stale.
        if (row->source != line.text)
            out.push_back(at(table, *row, kStale,
                             fmt::format("\"{}\" was translated from \"{}\", but the line now reads \"{}\" "
                                         "(stale)",
                                         line.id, row->source, line.text),
                             "translate the new text, then copy it into the text column"));
        // The limit itself is allowed: with a limit of 10, a length of 10 passes and 11 is
        // reported. A limit of 0 means none.
        if (const std::size_t n = visibleLength(row->translation);
            line.maxLength > 0 && n > static_cast<std::size_t>(line.maxLength))
            out.push_back(at(table, *row, kTooLong,
                             fmt::format("the translation of \"{}\" is {} long, over its limit of {}",
                                         line.id, n, line.maxLength),
                             "lengths count 16-bit units without markup; shorten it"));
        // Tags are compared whole and in order, so a changed colour value or two swapped tags
        // count as a difference, just as a lost tag does.
        if (const auto want = tags(line.text), got = tags(row->translation); want != got)
            out.push_back(at(table, *row, kMarkup,
                             fmt::format("the markup of \"{}\" differs from the source's: {} instead of {}",
                                         line.id, joined(got), joined(want)),
                             "keep the tags of the source, in the same order"));
    }
    std::set<std::string, std::less<>> seenRows;
    // Goes through the rows themselves because find() shows only the first row of an id. For an
    // unknown id written twice, the first row is reported as unknown and the second as repeated.
    for (const TranslationRow& row : table.rows()) {
        if (!seenRows.insert(row.id).second)
            out.push_back(at(table, row, kRepeatedRow, fmt::format("\"{}\" has a row already", row.id),
                             "the first row is used; remove this one"));
        else if (!byId.contains(row.id))
            out.push_back(at(table, row, kUnknownRow, fmt::format("\"{}\" names no line of the game", row.id),
                             "the line was removed or its id changed; remove the row"));
    }
    return out;
}

// Returns null, with the game and `findings` untouched, when the table cannot be read.
std::unique_ptr<Translation> loadLocale(Game& game, const std::filesystem::path& path, LoadErrors& errors,
                                        std::vector<Finding>& findings) {
    std::unique_ptr<Translation> table = Translation::read(path, path.generic_string(), errors);
    if (!table) return nullptr;
    // Captures the table object and not the local pointer, which is moved out on return. The
    // strings handed back live in the table's rows, so the caller has to keep the table for as
    // long as this lookup is used.
    game.translate([&table = *table](const std::string& id) -> const std::string* {
        const TranslationRow* row = table.find(id);
        // An empty translation answers like a missing row, matching what fallbackFindings()
        // reports.
        return row && !row->translation.empty() ? &row->translation : nullptr;
    });
    std::vector<Finding> found = fallbackFindings(textLines(game), *table);
    // Appended, so findings the caller has gathered before are kept.
    findings.insert(findings.end(), found.begin(), found.end());
    return table;
}

} // namespace casework
