#pragma once
// Translation: a game's texts in another language, read from a table (CSV, RFC 4180) that
// `casework strings extract` starts and a translator fills in (docs/translations.md):
//
//   id,speaker,text,context,max_length,translation
//   l1-intro.1,witness,I heard a scream at midnight.,l1-intro: speech 1 of 2,,J'ai entendu un cri à minuit.
//
// Columns are found by the header's names, in any order; `id`, `text` and `translation` must be there,
// others (a translator's notes) are kept out of the way. `text` is the authored text the translation was
// made from, so that a later change of the authored text shows the translation as stale.
//
//   LoadErrors errors;
//   std::vector<Finding> findings;
//   std::unique_ptr<Translation> fr = loadLocale(*game, "locale/fr.csv", errors, findings);
//   // every scene built from now on speaks French where the table has a translation

#include "casework/lint/Finding.h"
#include "casework/loader/LoadError.h"
#include "casework/locale/TextLines.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace casework {

class Game;

struct TranslationRow {
    std::string id;
    std::string source;      ///< the `text` column: the authored text it was translated from
    std::string translation; ///< empty: not translated yet
    SourcePosition at;       ///< the row's line in the table
};

class Translation {
public:
    /// Reads the table at `path` (named `name` in messages). Null, with every problem in `errors` (a file
    /// that cannot be read, a syntax error, a header without the needed columns), when it cannot be used.
    static std::unique_ptr<Translation> read(const std::filesystem::path& path, const std::string& name,
                                             LoadErrors& errors);

    const std::string& name() const { return name_; }
    const std::vector<TranslationRow>& rows() const { return rows_; }
    /// The first row with `id`, or null.
    const TranslationRow* find(const std::string& id) const;

private:
    std::string name_;
    std::vector<TranslationRow> rows_;
    std::map<std::string, std::size_t, std::less<>> byId_;
};

/// What playing with `table` meets: lines that keep their authored text because they have no line id
/// (CW507), no row (CW501) or an empty translation (CW502).
std::vector<Finding> fallbackFindings(const std::vector<TextLine>& lines, const Translation& table);
/// Everything `casework check --locale` reports: the fallbacks, then stale rows (CW503), translations
/// longer than their line's MaxLength (CW504), markup that differs from the source's (CW505), rows that
/// name no line (CW506), a line id given to two different texts (CW508) and repeated rows (CW509).
std::vector<Finding> checkTranslation(const std::vector<TextLine>& lines, const Translation& table);

/// Reads the table at `path` (relative to the current folder) and makes `game` play with it; the
/// fallbacks go to `findings`. Null, with `errors`, when the table cannot be used (the game is then
/// unchanged). For every host that plays: the player, a viewer.
std::unique_ptr<Translation> loadLocale(Game& game, const std::filesystem::path& path, LoadErrors& errors,
                                        std::vector<Finding>& findings);

/// Length of a text as the typing counts it (16-bit units), without its markup tags (<color=...>, </b>).
std::size_t visibleLength(const std::string& text);

} // namespace casework
