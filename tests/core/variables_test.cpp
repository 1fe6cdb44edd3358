#include "core/variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/raster_data.h"
#include "core/read_file.h"
#include "core/raster_read.h"
#include "core/vector_check.h"
#include "core/vector_data.h"
#include "core/vector_read.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

using testing::Crlf;

// Two variables of one name: the tools take the last, those whose rule says
// so the first; exact case and blanks; nothing beyond the attributes (the
// structure names of a vector data set are no variables).
TEST(VariableByName, LastOrFirstOfEqualNames) {
    VectorData v;
    v.setHeader(VectorData::StandardHeader({"h", "k", "h", "H"}, 3), 4);
    RasterData r;
    r.dimension({3, 1, 0, 1, 1, 0, 1});
    for (int i = 1; i <= 3; ++i) r.setValname(i, i == 2 ? "z" : "h");
    struct Case {
        const char* name;
        int lastV, firstV, lastR, firstR;
    };
    for (const Case& c : {Case{"h", 3, 1, 3, 1}, Case{"k", 2, 2, 0, 0}, Case{"H", 4, 4, 0, 0}, Case{"z", 0, 0, 2, 2},
                          Case{" h", 0, 0, 0, 0}, Case{"type$", 0, 0, 0, 0}}) {
        EXPECT_EQ(AttributeIndex(v, c.name), c.lastV) << c.name;
        EXPECT_EQ(FirstAttributeIndex(v, c.name), c.firstV) << c.name;
        EXPECT_EQ(RasterVariableIndex(r, c.name), c.lastR) << c.name;
        EXPECT_EQ(FirstRasterVariableIndex(r, c.name), c.firstR) << c.name;
    }
    const std::vector<std::string> names = {"a", "b", "a"};
    EXPECT_EQ(FirstIndexOf(names, 3, "a"), 1);
    EXPECT_EQ(LastIndexOf(names, 3, "a"), 3);
    EXPECT_EQ(FirstIndexOf(names, 1, "b"), 0);
    EXPECT_EQ(FirstIndexOf(names, 9, "b"), 2);
}

// The hashed lookup gives the answers of the plain scan: the last of equal
// names, exact case and blanks, nothing beyond the count.
// A run takes a box's variable only from the data set read: an empty box asks
// for the variable (or for a read first), a name the file lacks (one left
// from an earlier file) is refused naming the box, and a box the run may go
// without is passed over only when empty. A box of blanks only (a space, a
// tab, a full-width blank) shows nothing and counts as empty.
TEST(VariableByName, ABoxNamesAVariableOfTheFileRead) {
    VectorData v;
    v.setHeader(VectorData::StandardHeader({"lat", "lon"}, 3), 2);
    RasterData r;
    r.dimension({1, 1, 0, 1, 1, 0, 1});
    r.setValname(1, "h");
    const VariableBox box{"経度（度）の変数", "経　度"};
    const std::string choose = ChooseVariableMessage(box.what, box.slot);
    const std::string notRead = VariableNotReadMessage(box.what, "kd");
    struct Case {
        const char* name;
        bool needed;
        int k;
        std::string message;
    };
    for (const Case& c :
         {Case{"lon", true, 2, ""}, Case{"lon", false, 2, ""}, Case{"", true, 0, choose}, Case{"", false, 0, ""},
          Case{"kd", true, 0, notRead}, Case{"kd", false, 0, notRead},
          Case{"Lon", false, 0, VariableNotReadMessage(box.what, "Lon")}, Case{" ", true, 0, choose},
          Case{" ", false, 0, ""}, Case{"\t\xE3\x80\x80 ", false, 0, ""}, Case{"\xE3\x80\x80", true, 0, choose}}) {
        int k = -1;
        RunStatus s = c.needed ? NeededVariable(v, c.name, box, k) : OptionalVariable(v, c.name, box, k);
        EXPECT_EQ(k, c.k) << c.name;
        EXPECT_EQ(s.message, c.message) << c.name;
        EXPECT_EQ(bool(s), c.message.empty()) << c.name;
    }
    EXPECT_EQ(notRead,
              "経度（度）の変数 kd は読み込んだファイルの属性変数にありません．変数リストから選び直してください");
    int k = -1;
    EXPECT_EQ(NeededVariable(VectorData{}, "", box, k).message, kReadFirstMessage);
    EXPECT_EQ(NeededVariable(VectorData{}, "kd", box, k).message, kReadFirstMessage);
    EXPECT_EQ(OptionalVariable(VectorData{}, "kd", box, k).message, kReadFirstMessage);
    EXPECT_EQ(NeededVariable(r, "h", box, k).message, "");
    EXPECT_EQ(k, 1);
    EXPECT_EQ(NeededVariable(r, "kd", box, k).message, notRead);
    EXPECT_EQ(NeededVariable(RasterData{}, "", box, k).message, kReadFirstMessage);
    EXPECT_EQ(NeededVariable(RasterData{}, " ", box, k).message, kReadFirstMessage);
    EXPECT_EQ(OptionalVariable(r, " ", box, k).message, "");
    EXPECT_EQ(k, 0);
}

TEST(NameLookup, AnswersAsTheScan) {
    const std::vector<std::string> names = {"a", "b", "a", "A", " a", "", "c", "tail"};
    for (int count : {0, 3, 7, 8, 20}) {
        const NameLookup index(names, count);
        for (const char* q : {"a", "b", "A", " a", "", "c", "tail", "missing"})
            EXPECT_EQ(index(q), LastIndexOf(names, count, q)) << "count " << count << " name \"" << q << "\"";
    }
}

TEST(NameLookup, ManyColumns) {
    std::vector<std::string> names;
    for (int i = 0; i < 200000; ++i) names.push_back("c" + std::to_string(i % 150000));
    const NameLookup index(names, static_cast<int>(names.size()));
    EXPECT_EQ(index("c0"), 150001);
    EXPECT_EQ(index("c149999"), 150000);
    EXPECT_EQ(index("c150000"), 0);
}

// Grown name by name from nothing, through many doublings: a name given again
// keeps its first position under Keep::First and takes the new one under
// Keep::Last; names differing only in length, a trailing zero byte or one
// late byte stay apart.
TEST(NameLookup, GrowsKeepingFirstOrLast) {
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) names.push_back("name" + std::to_string(i % 1700));
    for (const char* extra : {"", "a", "ab", "abcdefgh", "abcdefgh1", "abcdefgi1", "12345678abcdefgh"})
        names.push_back(extra);
    names.push_back(std::string("a\0", 2));
    names.push_back("a");
    for (NameLookup::Keep keep : {NameLookup::Keep::First, NameLookup::Keep::Last}) {
        NameLookup index(keep);
        for (std::size_t i = 0; i < names.size(); ++i) index.add(names[i], static_cast<int>(i) + 1);
        std::vector<std::string> queries = names;
        queries.push_back("name1700");
        queries.push_back("b");
        queries.push_back("abcdefg");
        for (const std::string& q : queries) {
            int want = 0;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == q && (want == 0 || keep == NameLookup::Keep::Last)) want = static_cast<int>(i) + 1;
            EXPECT_EQ(index(q), want) << (keep == NameLookup::Keep::First ? "first " : "last ") << "\"" << q << "\"";
        }
        EXPECT_EQ(index.size(), 1700u + 8u);
    }
}

// A name typed for a new variable: taken as the readers take it back (the
// blanks at its ends dropped), refused when it shows nothing, splits or
// changes as it is written, or passes for a column of the figure structure
// (vector files only). Every name taken comes back from a file written with
// it as it stands (the generators' way), as the vector and the raster reader
// read it.
class NewVariableNameTest : public testing::FileTest {};

TEST_F(NewVariableNameTest, NamesThatReadBackAndNamesThatDoNot) {
    using F = NewNameFault;
    struct Case {
        const char* typed;
        const char* name;
        F vector, raster;
    };
    const Case cases[] = {
        {"view", "view", F::None, F::None},
        {"高さ$", "高さ$", F::None, F::None},
        {" view\t", "view", F::None, F::None},  // the readers drop the blanks
        {"a b", "a b", F::None, F::None},
        {"\u3000h", "\u3000h", F::None, F::None},  // a full-width blank among other characters shows
        {"x0", "x0", F::None, F::None},
        {"types$", "types$", F::None, F::None},
        {"", "", F::Empty, F::Empty},
        {"  ", "", F::Empty, F::Empty},
        {"\u3000", "\u3000", F::Empty, F::Empty},
        {" \u3000\u3000\t", "\u3000\u3000", F::Empty, F::Empty},
        {"h,w", "h,w", F::Unreadable, F::Unreadable},
        {"\"h\"", "\"h\"", F::Unreadable, F::Unreadable},
        {"a\"b", "a\"b", F::Unreadable, F::Unreadable},
        {"h\nw", "h\nw", F::Unreadable, F::Unreadable},
        {"h\rw", "h\rw", F::Unreadable, F::Unreadable},
        {"type$", "type$", F::Structure, F::None},
        {" TYPE$ ", "TYPE$", F::Structure, F::None},
        {"Name$", "Name$", F::Structure, F::None},
        {"nodenum", "nodenum", F::Structure, F::None},
        {"x1", "x1", F::Structure, F::None},
        {"Y40", "Y40", F::Structure, F::None},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (NameFile file : {NameFile::Vector, NameFile::Raster}) {
            const NewVariableName got = CheckNewVariableName(c.typed, file);
            const F want = file == NameFile::Vector ? c.vector : c.raster;
            EXPECT_EQ(got.fault, want) << c.typed;
            EXPECT_EQ(got.name, c.name) << c.typed;
            EXPECT_EQ(got.ok(), want == F::None) << c.typed;
            if (!got.ok()) continue;
            // Written as it stands, the name comes back as taken.
            const std::string path = "n" + std::to_string(++n) + ".csv";
            if (file == NameFile::Vector) {
                WriteSjis(path,
                          Crlf({"vector", "c", got.name + ",type$,objname$,NodeNum,x,y", "1,point,1p, 1 , 0 , 0 "}));
                VectorSize size;
                ASSERT_TRUE(VectorFileSize(path, size, Feedback()).ok) << c.typed;
                VectorData d;
                ASSERT_TRUE(VectorFileRead(path, d, size, FileContext{}).ok) << c.typed;
                ASSERT_EQ(d.valn(), 1) << c.typed;
                EXPECT_EQ(d.valname(1), got.name) << c.typed;
            } else {
                WriteSjis(path,
                          Crlf({"raster", "c", "variables, 1 ", "x, 1 , 0 , 1 ", "y, 1 , 0 , 1 ", got.name, "5,"}));
                RasterSize size;
                ASSERT_TRUE(RasterFileSize(path, size, FileContext{}).ok) << c.typed;
                RasterData d;
                ASSERT_TRUE(RasterFileRead(path, d, FileContext{}).ok) << c.typed;
                ASSERT_EQ(d.valn(), 1) << c.typed;
                EXPECT_EQ(d.valname(1), got.name) << c.typed;
            }
        }
    }
    // The refusal of a window without words of its own names its box.
    EXPECT_EQ(NewVariableNameMessage("変数名", CheckNewVariableName("h,w", NameFile::Vector), NameFile::Vector),
              "「変数名」の変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：h,w");
    EXPECT_EQ(NewVariableNameMessage("変数名", CheckNewVariableName("h,w", NameFile::Raster), NameFile::Raster),
              "「変数名」の変数名が不正です（カンマ，引用符は使えません）：h,w");
    EXPECT_EQ(NewVariableNameMessage("変数名", CheckNewVariableName("\u3000", NameFile::Raster), NameFile::Raster),
              "「変数名」に属性変数の名前を入れてください");
    EXPECT_EQ(NewVariableNameMessage("変数名", CheckNewVariableName(" a ", NameFile::Vector), NameFile::Vector), "");
}

// Several new names of one run: a name equal to one given before it (as the
// file will hold it, blanks at its ends dropped; letter case counts) would
// make two variables of one name, and is refused naming its box.
TEST(NewVariableNames, ANameGivenTwiceInOneRunIsRefused) {
    using F = NewNameFault;
    const std::vector<std::string> before = {"v", "kind$"};
    struct Case {
        const char* typed;
        F fault;
    } cases[] = {{"v", F::Repeated}, {" v ", F::Repeated}, {"kind$", F::Repeated}, {"V", F::None},
                 {"w", F::None},     {"", F::Empty},       {"a,b", F::Unreadable}};
    for (const Case& c : cases)
        for (NameFile file : {NameFile::Vector, NameFile::Raster})
            EXPECT_EQ(CheckNewVariableName(c.typed, file, before).fault, c.fault) << c.typed;
    EXPECT_EQ(CheckNewVariableName("v", NameFile::Vector).fault, F::None);
    EXPECT_EQ(
        NewVariableNameMessage("値の変数", CheckNewVariableName(" v", NameFile::Vector, before), NameFile::Vector),
        "「値の変数」の変数名がほかの変数名と同じです：v");
}

}  // namespace
}  // namespace tv
