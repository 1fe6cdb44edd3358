#include "core/file_common.h"

#include "core/read_file.h"
#include "core/vector_file.h"

#include "tests/core/file_fixture.h"

namespace tv::testing {
namespace {

class OutputOverInputTest : public FileTest {};

TEST_F(OutputOverInputTest, RefusesEveryNameOfAnInputAndPassesOthers) {
    fs::create_directories("sub");
    WriteRaw("in.csv", "a\r\n");
    WriteRaw("other.csv", "b\r\n");
    fs::create_symlink(fs::absolute("in.csv"), "link.csv");
    fs::create_hard_link("in.csv", "hard.csv");
    // The refusal says what to do and names the output; where that reaches
    // the input under another name, the input too.
    struct Case {
        std::string output;
        std::vector<std::string> inputs;
        std::string named;  // empty: written
    };
    const Case cases[] = {
        {"in.csv", {"in.csv"}, "in.csv"},
        {"./sub/../in.csv", {"in.csv"}, "in.csv"},
        {(dir_ / "in.csv").string(), {"in.csv"}, "in.csv"},
        {"link.csv", {"in.csv"}, "link.csv（in.csv へのリンク）"},                   // a link to the input
        {"in.csv", {"other.csv", "link.csv"}, "in.csv（link.csv と同じファイル）"},  // any input counts
        {"hard.csv", {"in.csv"}, "hard.csv（in.csv と同じファイル）"},               // a second name
        {"new.csv", {"in.csv"}, ""},                                                 // not there yet
        {"other.csv", {"in.csv"}, ""},
        {"in.csv", {"", "other.csv"}, ""},  // no second input
    };
    for (const Case& c : cases) {
        RunStatus st = RunStatus::Done();
        if (c.inputs.size() == 1) st = OutputOverInput(c.output, {c.inputs[0]});
        else st = OutputOverInput(c.output, {c.inputs[0], c.inputs[1]});
        EXPECT_EQ(!st.ok, !c.named.empty()) << c.output;
        if (!c.named.empty()) {
            EXPECT_EQ(st.message, "書き出すファイルが読み込むファイルと同じです．別の名前にしてください：" + c.named);
        }
    }
    EXPECT_EQ(ReadRaw("in.csv"), "a\r\n");
}

// The work names a user's files may hold in the current folder: reads and
// writes go round them, and the deletes at the end leave them.
TEST_F(OutputOverInputTest, AUsersFilesOfTheWorkNamesSurviveReadsAndWrites) {
    const std::string mine = "mine\r\n";
    for (const char* name : {"temp1.tmp", "temp3.tmp", "temp4.tmp"}) WriteRaw(name, mine);
    WriteRaw("v.csv", Crlf({"vector", "pts", "a,type$,name$,NodeNum,x1,y1", "1,point,p1, 1 , 5 , 105 ,"}));
    // A figure type the check refuses sends the read the long way, through
    // the work file, which a failed read keeps.
    WriteRaw("bad.csv", Crlf({"vector", "c", "a,type$,name$,NodeNum,x1,y1", "1,circle,p1, 1 , 5 , 105"}));
    WorkFileReadLock lock;
    VectorData d;
    FileReadOptions o;
    o.path = "v.csv";
    EXPECT_TRUE(ReadVectorFile(lock, d, o).ok);
    o.path = "bad.csv";
    EXPECT_FALSE(ReadVectorFile(lock, d, o).ok);
    o.path = "v.csv";
    ASSERT_TRUE(ReadVectorFile(lock, d, o).ok);
    FileContext ctx;
    EXPECT_TRUE(TrimmedCopy(d, "out.csv", ctx).ok);
    EXPECT_TRUE(Exists("out.csv"));
    for (const char* name : {"temp1.tmp", "temp3.tmp", "temp4.tmp"}) {
        RemoveWorkFile(name);
        EXPECT_EQ(ReadRaw(name), mine) << name;
    }
    // A name that was free is ours: written and deleted as before.
    EXPECT_EQ(WorkPath("temp2.tmp"), "temp2.tmp");
    WriteRaw("temp2.tmp", "work");
    RemoveWorkFile("temp2.tmp");
    EXPECT_FALSE(Exists("temp2.tmp"));
    // The private name is never the user's.
    EXPECT_NE(WorkPath("temp1.tmp"), "temp1.tmp");
}

}  // namespace
}  // namespace tv::testing
