// Translation tables read and checked as a library host does: columns found by name, each finding at its
// row or line, lengths counted as the typing counts them.
#include "casework/locale/Translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace casework::test {
namespace {

// A table written to a scratch file, read back.
class Table : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's table. Tests within one process run one after another, so they can share this
    // path.
    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() / ("casework-locale-" + std::to_string(::getpid()) + ".csv");
    // Runs after each test, also after one that failed an ASSERT. Removing a path that does not
    // exist is no error, so a test need not have written a table.
    void TearDown() override { std::filesystem::remove(path_); }
    std::unique_ptr<Translation> read(const std::string& text, LoadErrors& errors) {
        // Binary mode keeps "\r\n" and "\n" exactly as the test spells them. The stream is a
        // temporary, so it is flushed and closed at the end of this statement, before the table is
        // opened for reading.
        std::ofstream(path_, std::ios::binary) << text;
        return Translation::read(path_, "fr.csv", errors);
    }
};

// A source line as the checks receive it. `at` is the line number in talk.dlg that findings
// report; a maxLength of 0 sets no limit, as a.1 shows below with its nine-character translation
// and no length finding.
TextLine line(std::string id, std::string text, int maxLength = 0, std::uint32_t at = 1) {
    TextLine l;
    l.id = std::move(id);
    l.text = std::move(text);
    l.maxLength = maxLength;
    l.file = "talk.dlg";
    l.at = {at, 1};
    l.context = "hello: speech";
    return l;
}

std::string codes(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings)
        out += f.code + "@" + f.file + ":" + std::to_string(f.at.line) + " ";
    return out;
}

// Only markup is left out, while spaces and punctuation count: "A <b>clue</b>." is 1 + 1 + 4 + 1 =
// 7.
TEST(Translation, VisibleLengthCountsSixteenBitUnitsWithoutMarkup) {
    struct Case {
        const char* text;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"Look!", 5},
        {"A <b>clue</b>.", 7},
        {"<color=#ff0000>red</color>", 3},
        {"a < b > c", 9},         // not a tag: no letter after '<'
        {"<b>open", 4},           // a tag need not be closed to be markup
        {"\xC3\xA9t\xC3\xA9", 3}, // two-byte letters count one
        {"\xF0\x9F\x94\x8D", 2},  // outside the basic plane: two units
    };
    for (const Case& c : cases)
        EXPECT_EQ(visibleLength(c.text), c.length) << c.text;
}

TEST_F(Table, ColumnsAreFoundByNameAndTheFirstOfRepeatedRowsIsUsed) {
    LoadErrors errors;
    // The columns are out of the usual order, with an extra "notes" among them and CRLF row ends,
    // so reading by position or leaving a "\r" in a field would show up below.
    const auto table = read("notes,translation,id,text\r\n"
                            "n,Regarde !,hello.1,Look!\r\n"
                            ",,hello.2,Hmm\r\n"
                            ",Vois !,hello.1,Look!\r\n",
                            errors);
    ASSERT_TRUE(table) << errors.list().front().text();
    ASSERT_EQ(table->rows().size(), 3u);
    ASSERT_TRUE(table->find("hello.1"));
    EXPECT_EQ(table->find("hello.1")->translation, "Regarde !");
    EXPECT_EQ(table->find("hello.1")->at.line, 2u);
    // An empty translation is still a row that find() returns, unlike an unknown id, which gives
    // nullptr.
    EXPECT_EQ(table->find("hello.2")->translation, "");
    EXPECT_EQ(table->find("gone"), nullptr);
}

TEST_F(Table, TablesThatCannotBeUsedAreRefusedAtTheirPlace) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"id,text\nx,y\n",
         "fr.csv:1:1: the first row names the columns, and a translation table has at least "
         "id, text and translation (casework strings extract writes them)"},
        {"", "fr.csv:1:1: the first row names the columns, and a translation table has at least id, text and "
             "translation (casework strings extract writes them)"},
        {"id,text,translation\n\"open,y,z\n", "fr.csv:2:1: "},
    };
    // Each case gets its own LoadErrors, so front() is the error of that table and not one left by
    // the case before.
    for (const Case& c : cases) {
        LoadErrors errors;
        EXPECT_FALSE(read(c.text, errors)) << c.text;
        ASSERT_FALSE(errors.empty()) << c.text;
        // rfind with position 0 tests for a prefix. The unclosed quote relies on this: only its
        // place, the start of row 2, is fixed, and the wording after it is left open.
        EXPECT_EQ(errors.list().front().text().rfind(c.error, 0), 0u) << errors.list().front().text();
    }
    LoadErrors errors;
    // The message carries the display name passed as second argument, not the path on disk, and no
    // line or column since nothing was read.
    EXPECT_FALSE(Translation::read(path_.parent_path() / "no-such-table.csv", "none.csv", errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.list().front().text(), "none.csv: cannot open the file");
}

TEST_F(Table, EveryKindOfFindingIsReportedAtTheRowOrTheLine) {
    LoadErrors errors;
    const auto table = read("id,text,translation\n"
                            "a.1,Look!,Regarde !\n"          // 2: fine
                            "a.2,Hmm,\n"                     // 3: not translated
                            "a.3,Old text,Vieux texte\n"     // 4: stale
                            "a.4,Short,Beaucoup trop long\n" // 5: over 10
                            "a.5,<b>Clue</b>,Indice\n"       // 6: markup lost
                            "a.6,Gone,Parti\n"               // 7: no such line
                            "a.1,Look!,Vois !\n",            // 8: a second row
                            errors);
    ASSERT_TRUE(table);
    // These lines pair with the rows above by id. The last three have no row of their own to
    // match: one has an empty id, a.7 is not in the table, and the second a.1 reuses an id for
    // another text.
    const std::vector<TextLine> lines = {
        line("a.1", "Look!", 0, 1),   line("a.2", "Hmm", 0, 2),          line("a.3", "New text", 0, 3),
        line("a.4", "Short", 10, 4),  line("a.5", "<b>Clue</b>", 0, 5),  line("", "No id yet", 0, 6),
        line("a.7", "Missing", 0, 7), line("a.1", "Another text", 0, 8),
    };
    // The subset that leaves a line without a translation: an empty one, a line without an id, an
    // id without a row. Stale, overlong or markup-changed translations are not in it.
    EXPECT_EQ(codes(fallbackFindings(lines, *table)), "CW502@fr.csv:3 CW507@talk.dlg:6 CW501@talk.dlg:7 ");
    const std::vector<Finding> all = checkTranslation(lines, *table);
    // The fallback findings come first, then those on lines that have a translation, then those on
    // rows alone. The indexes into `all` below depend on this order.
    EXPECT_EQ(codes(all), "CW502@fr.csv:3 CW507@talk.dlg:6 CW501@talk.dlg:7 CW503@fr.csv:4 CW504@fr.csv:5 "
                          "CW505@fr.csv:6 CW508@talk.dlg:8 CW506@fr.csv:7 CW509@fr.csv:8 ");
    for (const Finding& f : all) {
        EXPECT_EQ(f.severity, Severity::Warning) << f.code;
        EXPECT_FALSE(f.hint.empty()) << f.code;
    }
    EXPECT_EQ(all[3].message,
              "\"a.3\" was translated from \"Old text\", but the line now reads \"New text\" (stale)");
    // "Beaucoup trop long" is 8 + 1 + 4 + 1 + 4 = 18 characters, against the 10 set on line a.4.
    EXPECT_EQ(all[4].message, "the translation of \"a.4\" is 18 long, over its limit of 10");
    EXPECT_EQ(all[5].message, "the markup of \"a.5\" differs from the source's: none instead of <b></b>");
    EXPECT_EQ(all[6].message, "line id \"a.1\" is also given to another text, at talk.dlg:1");
}

} // namespace
} // namespace casework::test
