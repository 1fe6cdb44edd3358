#include "core/read_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "file_fixture.h"

namespace tv {
namespace {

using testing::Crlf;

class ReadTableTest : public testing::FileTest {
protected:
    TableFileReadOptions Options(const std::string& path, bool trim) {
        TableFileReadOptions o;
        o.path = path;
        o.trimCommas = trim;
        o.progress = Watching(progress);
        return o;
    }
    static std::vector<std::string> Column(const VectorData& d, int k) {
        std::vector<std::string> v;
        for (int j = 1; j <= d.objn(); ++j) v.emplace_back(d.val(j, k));
        return v;
    }
    std::vector<std::string> progress;
};

// Lines ending in a comma: trimmed, the records are the lines; copied as
// they are, the empty last fields count as fields of the groups (an empty
// value read as missing).
TEST_F(ReadTableTest, TheCopyKeepsOrDropsTheCommasAtTheLineEnds) {
    WriteRaw("t.csv", Crlf({"name,a", "p,1,", "q,2,"}));
    struct Case {
        bool trim;
        std::vector<std::string> names;
        std::vector<std::string> a;
    };
    for (const Case& c : {Case{true, {"p", "q"}, {"1", "2"}}, Case{false, {"p", "", "2"}, {"1", "q", "null"}}}) {
        WorkFileReadLock lock;
        VectorData d;
        ASSERT_EQ(Told(ReadTableFile(lock, d, Options("t.csv", c.trim))), FileReadResult::Read) << c.trim;
        std::vector<std::string> names;
        for (int j = 1; j <= d.objn(); ++j) names.emplace_back(d.objname(j));
        EXPECT_EQ(names, c.names) << c.trim;
        EXPECT_EQ(Column(d, 1), c.a) << c.trim;
        EXPECT_EQ(d.comment, "外部ファイル");
        EXPECT_FALSE(Exists("temp1.tmp"));
    }
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(progress.empty());
}

// A refused table empties the data set, keeps the work file and names the
// user's file, not the work copy.
TEST_F(ReadTableTest, ARefusalNamesTheUsersFile) {
    WriteRaw("ok.csv", Crlf({"a", "1"}));
    WriteRaw("empty.csv", Crlf({"a"}));
    WorkFileReadLock lock;
    VectorData d;
    ASSERT_EQ(Told(ReadTableFile(lock, d, Options("ok.csv", true))), FileReadResult::Read);
    ASSERT_EQ(d.objn(), 1);
    EXPECT_EQ(Told(ReadTableFile(lock, d, Options("empty.csv", true))), FileReadResult::Failed);
    EXPECT_EQ(d.objn(), 0);
    EXPECT_TRUE(Exists("temp1.tmp"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"テーブルファイルにレコードがありません：empty.csv"});
}

TEST_F(ReadTableTest, AReadNeedsTheLockHeld) {
    WriteRaw("t.csv", Crlf({"a", "1"}));
    WorkFileReadLock first;
    WorkFileReadLock second;
    ASSERT_FALSE(second.ok());
    VectorData d;
    EXPECT_THROW(Told(ReadTableFile(second, d, Options("t.csv", true))), std::logic_error);
    EXPECT_FALSE(Exists("temp1.tmp"));
}

}  // namespace
}  // namespace tv
