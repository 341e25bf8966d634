// The translation table's reader: RFC 4180 fields, both line ends, and errors at their line and column.
#include "casework/loader/CsvTable.h"

#include <gtest/gtest.h>

namespace {

using casework::CsvError;
using casework::CsvRecord;
using casework::CsvTable;

std::string shown(const std::vector<CsvRecord>& records) {
    std::string out;
    for (const CsvRecord& r : records) {
        out += std::to_string(r.at.line) + ":";
        for (const std::string& f : r.fields)
            out += "[" + f + "]";
        out += "\n";
    }
    return out;
}

TEST(CsvTable, ReadsQuotedFieldsLineEndsAndAByteOrderMark) {
    struct Case {
        std::string text, records;
    } cases[] = {
        {"a,b\r\nc,d\r\n", "1:[a][b]\n2:[c][d]\n"},
        {"a,b\nc,d", "1:[a][b]\n2:[c][d]\n"},
        {"\xEF\xBB\xBFid,text\n", "1:[id][text]\n"},
        {"x,\"one, two\",\"say \"\"hi\"\"\"\n", "1:[x][one, two][say \"hi\"]\n"},
        {"x,\"two\r\nlines\",y\nz\n", "1:[x][two\r\nlines][y]\n3:[z]\n"},
        {"a,,\n\n,b\n", "1:[a][][]\n3:[][b]\n"},
        {"\"\"\n", "1:[]\n"},
    };
    for (const Case& c : cases) {
        std::vector<CsvRecord> records;
        CsvError error;
        EXPECT_TRUE(CsvTable::parse(c.text, records, error)) << c.text << ": " << error.message;
        EXPECT_EQ(shown(records), c.records) << c.text;
    }
}

// Columns count from 1 and leave out a byte order mark: in the last case the stray y is the fourth
// character after the mark. An unclosed quote is reported where it opens, 2:1, and not at the end
// of the text where it is noticed. In the UTF-8 case C3 calls for a continuation byte, which 28 is
// not.
TEST(CsvTable, MalformedTablesAreRefusedAtTheFaultsPosition) {
    struct Case {
        std::string text;
        std::uint32_t line, column;
        std::string message;
    } cases[] = {
        {"a,b\nc,d\"e\n", 2, 4, "a \" inside a field that does not start with one"},
        {"a\n\"open,\nstill open", 2, 1, "a quoted field is not closed"},
        {"\"done\"x,y\n", 1, 7, "after a quoted field's closing \" comes a comma"},
        {"a,b\rc\n", 1, 4, "a carriage return alone"},
        {"ok\nbad \xC3\x28\n", 2, 5, "not UTF-8 text"},
        {"\xEF\xBB\xBF\"x\"y\n", 1, 4, "after a quoted field's closing"},
    };
    for (const Case& c : cases) {
        std::vector<CsvRecord> records;
        CsvError error;
        EXPECT_FALSE(CsvTable::parse(c.text, records, error)) << c.text;
        EXPECT_EQ(error.at.line, c.line) << c.text;
        EXPECT_EQ(error.at.column, c.column) << c.text;
        // The position must match exactly, the message only has to contain the given words.
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

TEST(CsvTable, WrittenLinesReadBackAsTheSameFields) {
    const std::vector<std::string> fields = {"plain", "", "a,b", "say \"hi\"", "two\nlines", "🔍 é"};
    const std::string line = CsvTable::line(fields);
    // Quotes are put only around fields with a comma, a quote or a line break; an empty field is
    // written as nothing. The line ends in CR LF.
    EXPECT_EQ(line, "plain,,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",🔍 é\r\n");
    std::vector<CsvRecord> records;
    CsvError error;
    ASSERT_TRUE(CsvTable::parse(line + line, records, error)) << error.message;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fields, fields);
    EXPECT_EQ(records[1].fields, fields);
    EXPECT_EQ(records[1].at.line, 3u);
}

// A cell a spreadsheet would read as a formula is written quoted behind an apostrophe (shown as text
// there) and read back without it; a cell that starts with apostrophes itself keeps them.
TEST(CsvTable, CellsThatReadAsFormulasAreWrittenAsTextAndReadBackAsTheyWere) {
    // The first five start with a character that opens a formula. The rest are the borderline
    // cases: an apostrophe already in front of such a character, apostrophes in front of anything
    // else, and an equals sign that is not at the start.
    const std::vector<std::string> fields = {"=cmd|' /C calc'!A0",
                                             "@SUM(A1)",
                                             "+HYPERLINK(\"x\")",
                                             "-1",
                                             "\tTab",
                                             "'=quoted",
                                             "'plain",
                                             "a=b",
                                             "''"};
    const std::string line = CsvTable::line(fields);
    // '=quoted gets a second apostrophe, so that taking one away on reading gives back the
    // original. 'plain and '' are written as they are, since no formula character follows and the
    // reader leaves them alone.
    EXPECT_EQ(line, "\"'=cmd|' /C calc'!A0\",\"'@SUM(A1)\",\"'+HYPERLINK(\"\"x\"\")\",\"'-1\",\"'\tTab\","
                    "\"''=quoted\",'plain,a=b,''\r\n");
    std::vector<CsvRecord> records;
    CsvError error;
    ASSERT_TRUE(CsvTable::parse(line, records, error)) << error.message;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].fields, fields);
    // A table saved by a spreadsheet without the quotes reads the same.
    ASSERT_TRUE(CsvTable::parse("'=1+1,'@x\n", records, error)) << error.message;
    // The apostrophe alone is what the reader goes by, not the quotes around the cell.
    EXPECT_EQ(records.back().fields, (std::vector<std::string>{"=1+1", "@x"}));
}

} // namespace
