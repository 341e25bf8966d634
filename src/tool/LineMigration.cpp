/*
 * Turns the line matches between two versions of a game into edits that keep translations attached
 * to their lines, then carries out the table part on one CSV file at a time. `plan` touches no
 * file: it walks the result of `matchLines` and fills three lists, the report, the ids for new
 * lines without one, and the row edits. `applyTo` reads only the row edits, so one plan can serve
 * several translation tables. The table is rewritten through a temporary file, and only when a row
 * changed.
 */
#include "tool/LineMigration.h"

#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/Reflection.h"
#include "casework/loader/CsvTable.h"
#include "casework/loader/TextFile.h"
#include "tool/LineMatch.h"

#include <fmt/format.h>

#include <fstream>
#include <set>

namespace casework {
namespace {

std::string where(const TextLine& line) {
    return fmt::format("{}:{}", line.file, line.at.line);
}

// As a JSON string, a text with line breaks or quotes stays on one line of the report.
std::string quoted(const std::string& text) {
    return jsonText(Json(text));
}

// An id nobody has: "l1-intro.2-2", "-3", ...
std::string freeId(const std::string& base, std::set<std::string>& taken) {
    // The insert both tests the id and reserves it: with "a-2" taken, base "a" yields "a-3", and
    // the next call "a-4".
    for (int k = 2;; ++k)
        if (std::string id = fmt::format("{}-{}", base, k); taken.insert(id).second) return id;
}

} // namespace

LineMigration LineMigration::plan(const std::vector<TextLine>& oldLines,
                                  const std::vector<TextLine>& newLines) {
    LineMigration m;
    // Ids of both versions count as taken: an id that only the old version used may still have
    // rows in the tables, and a fresh id must not pick those up.
    std::set<std::string> taken;
    for (const auto* lines : {&oldLines, &newLines})
        for (const TextLine& l : *lines)
            if (!l.id.empty()) taken.insert(l.id);
    for (const LineChange& c : matchLines(oldLines, newLines)) {
        const TextLine* a = c.oldLine ? &oldLines[*c.oldLine] : nullptr;
        const TextLine* b = c.newLine ? &newLines[*c.newLine] : nullptr;
        if (!a || a->id.empty() || c.kind == LineChange::Kind::Kept) continue;
        const std::string stale = a && b && a->text != b->text ? ", its translations stale" : "";
        if (c.kind == LineChange::Kind::Merged) {
            m.report.push_back(
                fmt::format("{}: {} {} was merged into this line; its translations stay in each "
                            "table under {} (fold them in, then remove the row)",
                            where(*b), a->id, quoted(a->text), a->id));
            continue;
        }
        if (c.kind == LineChange::Kind::Removed || !b) continue;
        if (c.kind == LineChange::Kind::Split) {
            // A part that already carries its own id keeps it, and the copied row goes under that
            // one; only a part without an id needs one written into its file.
            const std::string id = b->id.empty() ? freeId(a->id, taken) : b->id;
            if (b->id.empty()) m.ids.push_back({*c.newLine, id});
            m.rows.push_back({a->id, id, true});
            m.report.push_back(fmt::format("{}: {} was split off {} ({}): it gets {} and a copy of its "
                                           "translations, stale",
                                           where(*b), quoted(b->text), a->id, quoted(a->text), id));
            continue;
        }
        // The id is still beside the line, so the table rows already fit and only the report
        // mentions it.
        if (c.byId) {
            if (c.kind == LineChange::Kind::Reworded)
                m.report.push_back(
                    fmt::format("{}: {} reworded, id kept, its translations stale", where(*b), a->id));
            if (c.kind == LineChange::Kind::Moved)
                m.report.push_back(fmt::format("{}: {} moved from {}, id kept", where(*b), a->id, where(*a)));
            continue;
        }
        // Rounded to the nearest whole: 0.666 gives 67.
        const int percent = static_cast<int>(c.similarity * 100.0 + 0.5);
        if (b->id.empty()) {
            // No row edit here: the tables still hold the translations under the old id.
            m.ids.push_back({*c.newLine, a->id});
            m.report.push_back(fmt::format("{}: {} lost its id: it gets {} back ({}% like {}){}", where(*b),
                                           quoted(b->text), a->id, percent, quoted(a->text), stale));
        } else {
            m.rows.push_back({a->id, b->id, false});
            m.report.push_back(
                fmt::format("{}: {} took the new id {}: the rows of {} ({}% like {}) follow it{}", where(*b),
                            quoted(b->text), b->id, a->id, percent, quoted(a->text), stale));
        }
    }
    return m;
}

int LineMigration::applyTo(const std::filesystem::path& path, std::string& error) const {
    std::string text;
    if (!readTextFile(path, text, error)) return -1;
    std::vector<CsvRecord> records;
    CsvError syntax;
    if (!CsvTable::parse(text, records, syntax)) {
        error = fmt::format("{}:{}: {}", syntax.at.line, syntax.at.column, syntax.message);
        return -1;
    }
    // Stops at the field count when no header field is "id"; an empty table is caught before its
    // header is looked at.
    std::size_t idColumn = 0;
    while (!records.empty() && idColumn < records[0].fields.size() && records[0].fields[idColumn] != "id")
        ++idColumn;
    if (records.empty() || idColumn == records[0].fields.size()) {
        error = "the table has no id column";
        return -1;
    }
    std::set<std::string> rowIds;
    for (const CsvRecord& r : records)
        if (idColumn < r.fields.size()) rowIds.insert(r.fields[idColumn]);
    int changed = 0;
    std::vector<std::vector<std::string>> out;
    for (std::size_t k = 0; k < records.size(); ++k) {
        out.push_back(records[k].fields);
        // The header and rows too short to have an id pass through unchanged.
        if (k == 0 || idColumn >= records[k].fields.size()) continue;
        for (const RowEdit& e : rows) {
            if (records[k].fields[idColumn] != e.from || rowIds.contains(e.to)) continue;
            std::vector<std::string> moved = records[k].fields;
            moved[idColumn] = e.to;
            rowIds.insert(e.to);
            ++changed;
            // A renamed row keeps its place; a copy goes right after its original.
            if (e.copy)
                out.push_back(std::move(moved));
            else
                out.back() = std::move(moved);
            // After a copy the search goes on, since one old line can have several split-off
            // parts.
            if (!e.copy) break;
        }
    }
    if (changed == 0) return 0;
    // One CRLF anywhere makes every written row end in CRLF, and so does a text without any line
    // break.
    const bool crlf = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos;
    std::string written;
    for (const std::vector<std::string>& fields : out) {
        std::string line = CsvTable::line(fields);
        if (!crlf) line.replace(line.size() - 2, 2, "\n");
        written += line;
    }
    const std::filesystem::path temporary = path.string() + ".migrate-tmp";
    std::ofstream file(temporary, std::ios::binary);
    file << written;
    file.close();
    std::error_code fsError;
    // The stream is tested after closing, so a failed flush counts too, and the table is replaced
    // only by a fully written file.
    if (!file || (std::filesystem::rename(temporary, path, fsError), fsError)) {
        std::filesystem::remove(temporary, fsError);
        error = "cannot be written";
        return -1;
    }
    return changed;
}

} // namespace casework
