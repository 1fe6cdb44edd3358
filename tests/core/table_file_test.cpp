/*
 * Tests for importing comma-separated tables into a VectorData with TableImport, and for writing
 * one out with TableExport. The fixture's Import writes the given bytes in Shift_JIS to temp1.tmp
 * and runs the import. It hands the error flag from Told back, 0 when read and 1 when refused. The
 * progress texts pile up in `progress` over every call. Each record becomes a point figure, and
 * each column other than the chosen name column becomes a variable. The last test checks that an
 * exported file reads back whole.
 */
#include "core/table_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vector_file.h"
#include "file_fixture.h"

namespace tv {
namespace {

using testing::Crlf;

class TableFileTest : public testing::FileTest {
protected:
    // Every call overwrites temp1.tmp and appends to `progress` without clearing it. The default
    // TableMissing{} is also the choice that turns empty values of a table with a name column into
    // "null", as RecordPerLine shows.
    int Import(const std::string& bytes, VectorData& d, TableMissing miss = {}) {
        WriteSjis("temp1.tmp", bytes);
        int erf = 0;
        erf = Told(TableImport("temp1.tmp", d, miss, Watching(progress)));
        return erf;
    }
    std::vector<std::string> progress;
};

// Variable indices run from 1 to valn(), so the names come out in column order.
std::vector<std::string> Names(const VectorData& d) {
    std::vector<std::string> n;
    for (int k = 1; k <= d.valn(); ++k) n.push_back(d.valname(k));
    return n;
}

// Any of name, NAME$ and name$ can be the name column, whatever its case, while 名前 is not. When
// two qualify, the last is taken and the earlier one stays a variable. A table without a name
// column gets figures named dummy1, dummy2, and so on. Records are read as a run of fields rather
// than lines: "P,1" followed by "2" makes one record of three fields.
TEST_F(TableFileTest, NameColumn) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> vars;
        std::vector<std::string> figures;
    };
    const Case cases[] = {
        {"name in the middle", Crlf({"id,name,h", "1,P1,3"}), {"id", "h"}, {"P1"}},
        {"no name column", Crlf({"a,b", "1,2", "3,4"}), {"a", "b"}, {"dummy1", "dummy2"}},
        {"NAME$ first", Crlf({"NAME$,a", "Q,5"}), {"a"}, {"Q"}},
        {"the last name column wins", Crlf({"name,x,NAME$", "1,2,R"}), {"name", "x"}, {"R"}},
        {"a record over two lines", Crlf({"name$,a,b", "P,1", "2", "Q,3,4"}), {"a", "b"}, {"P", "Q"}},
        {"Japanese", Crlf({"名前,name$", "東京,T"}), {"名前"}, {"T"}},
    };
    for (const Case& c : cases) {
        VectorData d;
        ASSERT_EQ(Import(c.bytes, d), 0) << c.what;
        EXPECT_EQ(Names(d), c.vars) << c.what;
        // There is one figure for each record.
        ASSERT_EQ(d.objn(), static_cast<int>(c.figures.size())) << c.what;
        for (int j = 1; j <= d.objn(); ++j) {
            EXPECT_EQ(d.objname(j), c.figures[static_cast<std::size_t>(j - 1)]) << c.what;
            EXPECT_EQ(d.objtype(j), "point");
            EXPECT_EQ(d.noden(j), 1);
            EXPECT_EQ(d.Polygonnode(j, 1), 1);
            EXPECT_EQ(d.nodex(j, 1, 1), 0);
            EXPECT_EQ(d.mergin(j, 1), "");
        }
        EXPECT_EQ(d.filetype, "vector");
        EXPECT_EQ(d.comment, "外部ファイル");
        EXPECT_EQ(d.maxline(), 5);
        // The import must remove its header work file before it returns, even after a successful
        // read.
        EXPECT_FALSE(Exists(kHeaderWork));
    }
    VectorData d;
    // The loop above filled `progress`; clearing it lets the check below see this one import
    // alone.
    progress.clear();
    ASSERT_EQ(Import(Crlf({"id,name,h", "1,P1,3"}), d), 0);
    // The name column is left out of the values: in "1,P1,3", id gives "1" and h gives "3".
    EXPECT_EQ(d.val(1, 1), "1");
    EXPECT_EQ(d.val(1, 2), "3");
    EXPECT_EQ(progress, std::vector<std::string>{" 100 %"});
}

// The missing code only replaces values whole and with exact case: "NA" matches NA but not na.
// Under Period, "." becomes "null" only when the table has a name column. Without one, it stays
// ".".
TEST_F(TableFileTest, MissingCodes) {
    struct Case {
        const char* what;
        std::string bytes;
        TableMissing miss;
        std::vector<std::string> values;  // figure 1's values
    };
    const Case cases[] = {
        {"period with a name column", Crlf({"name,a,b", "P,.,"}), {TableMissing::Period, ""}, {"null", ""}},
        {"period without a name column", Crlf({"a,b", ".,"}), {TableMissing::Period, ""}, {".", ""}},
        {"empty", Crlf({"name,a,b", "P,.,"}), {TableMissing::Empty, ""}, {".", "null"}},
        {"other, empty code", Crlf({"name,a,b", "P,,x"}), {TableMissing::Other, ""}, {"null", "x"}},
        {"other, case counts", Crlf({"name,a,b", "P,NA,na"}), {TableMissing::Other, "NA"}, {"null", "na"}},
    };
    for (const Case& c : cases) {
        VectorData d;
        ASSERT_EQ(Import(c.bytes, d, c.miss), 0) << c.what;
        std::vector<std::string> got;
        for (int k = 1; k <= d.valn(); ++k) got.emplace_back(d.val(1, k));
        EXPECT_EQ(got, c.values) << c.what;
    }
}

// Each refusal returns 1 and shows exactly one message. In the default mode, a blank last line is
// read as a second record with too few fields.
TEST_F(TableFileTest, UnreadableTables) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty file", "", "テーブルファイルが空です：temp1.tmp"},
        {"header only", "a,b", "テーブルファイルにレコードがありません：temp1.tmp"},
        {"only a name column", Crlf({"name$", "P"}), "テーブルファイルには名前の列のほかに変数が必要です"},
        {"short last record", Crlf({"name$,a,b", "P,1,2", "Q,3"}),
         "テーブルファイルの 2番目のレコードの項目数が足りません"},
        {"blank last line", Crlf({"a,b", "1,2", ""}), "テーブルファイルの 2番目のレコードの項目数が足りません"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        VectorData d;
        EXPECT_EQ(Import(c.bytes, d), 1) << c.what;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.what;
    }
    // Read from a work copy, the messages name the user's file.
    messages.shown.clear();
    WriteSjis("temp1.tmp", "a,b");
    VectorData d;
    int erf = 0;
    // The fifth argument names the file in messages in place of the path actually read.
    erf = Told(TableImport("temp1.tmp", d, TableMissing{}, Feedback(), "調査.csv"));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"テーブルファイルにレコードがありません：調査.csv"});
}

TEST_F(TableFileTest, RecordPerLine) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::vector<std::string>> values;  // per figure
        std::vector<std::string> figures;
    };
    const Case cases[] = {
        // The copy without trailing commas shortens a line whose last field
        // is empty; it must not pull the next line's fields in.
        {"empty last field",
         Crlf({"lat,lon,memo", "35.1,139.1", "35.2,139.2,x"}),
         {{"35.1", "139.1", ""}, {"35.2", "139.2", "x"}},
         {"dummy1", "dummy2"}},
        {"short line with a name column", Crlf({"a,name,b", "1", "2,Q,3"}), {{"1", ""}, {"2", "3"}}, {"", "Q"}},
        {"quoted line end stays in its field",
         Crlf({"name$,memo,h", "P,\"two\r\nlines\",5", "Q,x,6"}),
         {{"two\r\nlines", "5"}, {"x", "6"}},
         {"P", "Q"}},
        {"blank lines hold no record",
         Crlf({"a,b", "", "1,2", "", "3,4", ""}),
         {{"1", "2"}, {"3", "4"}},
         {"dummy1", "dummy2"}},
        {"lines of the header's width read as groups do",
         Crlf({"id,name,h", "1,P1,3", "2,P2,4"}),
         {{"1", "3"}, {"2", "4"}},
         {"P1", "P2"}},
    };
    TableReadOptions o;
    // With no missing choice, empty values stay empty.
    o.missing.reset();
    // One record per line: a short line is padded with empty fields, and a blank line is skipped.
    o.recordPerLine = true;
    for (const Case& c : cases) {
        WriteSjis("temp1.tmp", c.bytes);
        VectorData d;
        int erf = 0;
        erf = Told(TableImport("temp1.tmp", d, o, Feedback()));
        ASSERT_EQ(erf, 0) << c.what;
        ASSERT_EQ(d.objn(), static_cast<int>(c.figures.size())) << c.what;
        for (int j = 1; j <= d.objn(); ++j) {
            std::vector<std::string> got;
            for (int k = 1; k <= d.valn(); ++k) got.emplace_back(d.val(j, k));
            EXPECT_EQ(got, c.values[static_cast<std::size_t>(j - 1)]) << c.what << " figure " << j;
            EXPECT_EQ(d.objname(j), c.figures[static_cast<std::size_t>(j - 1)]) << c.what;
        }
    }

    // With the missing code, empty values of a table with a name column
    // become "null" (the short line's padding included).
    o.missing = TableMissing{};
    WriteSjis("temp1.tmp", Crlf({"name,a,b", "P,1", "Q,,2"}));
    VectorData d;
    int erf = 0;
    erf = Told(TableImport("temp1.tmp", d, o, Feedback()));
    ASSERT_EQ(erf, 0);
    // Figure 1's b comes from the padding of "P,1", and figure 2's a is the empty field in "Q,,2".
    // Both become "null".
    EXPECT_EQ(d.val(1, 2), "null");
    EXPECT_EQ(d.val(2, 1), "null");

    // A longer line is refused, named by its line in the file (a quoted
    // line end above it counts).
    messages.shown.clear();
    WriteSjis("temp1.tmp", Crlf({"a,b", "\"x\ny\",1", "2,3", "4,5,6", "7,8"}));
    erf = Told(TableImport("temp1.tmp", d, o, Feedback()));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"テーブルファイルの 5行目の項目数が先頭行の変数名の数より多くなっています"});
}

// The header holds h and k$. Figure names such as "P,2" hold commas, so the export must quote
// them.
TEST_F(TableFileTest, Export) {
    VectorData d;
    d.setHeader(VectorData::StandardHeader({"h", "k$"}, 5), 2);
    int j = d.addFigure("point", "P1");
    d.setVal(j, 1, "3");
    d.setVal(j, 2, "null");
    j = d.addFigure("point", "P,2");
    d.setVal(j, 1, "NULL");
    d.setVal(j, 2, "a,b");
    // Starting from 1 makes the 0 below a result of the export.
    int erf = 1;
    erf = Told(TableExport("out.csv", d, {TableMissing::Period, ""}, Watching(progress)));
    EXPECT_EQ(erf, 0);
    // The variables come first and name$ last. Under Period, "null" is written as ".", while
    // "NULL" differs in case and stays. Texts with commas are quoted.
    EXPECT_EQ(ReadRaw("out.csv"), Crlf({"h,k$,name$", "3,.,P1", "NULL,\"a,b\",\"P,2\""}));
    // There is one progress text for each figure written: 1 of 2 gives 50% and 2 of 2 gives 100%.
    EXPECT_EQ(progress, (std::vector<std::string>{"書込中 50%", "書込中 100%"}));

    // Read back under the same choice: names from "name$", missing values
    // back as "null", quoted texts whole.
    VectorData r;
    WriteRaw("temp1.tmp", ReadRaw("out.csv"));
    erf = Told(TableImport("temp1.tmp", r, {TableMissing::Period, ""}, Feedback()));
    ASSERT_EQ(erf, 0);
    EXPECT_EQ(r.objname(2), "P,2");
    EXPECT_EQ(r.val(1, 2), "null");
    EXPECT_EQ(r.val(2, 2), "a,b");

    // Every variable deleted.
    VectorData none;
    // With no variables, the header begins with an empty field before name$.
    none.setHeader(VectorData::StandardHeader({}, 5), 0);
    none.addFigure("point", "P1");
    erf = Told(TableExport("none.csv", none, {}, Feedback()));
    EXPECT_EQ(ReadRaw("none.csv"), Crlf({",name$", ",P1"}));

    // A path into a missing directory makes the export fail with 1.
    erf = Told(TableExport("no/dir/x.csv", none, {}, Feedback()));
    EXPECT_EQ(erf, 1);
}

}  // namespace
}  // namespace tv
