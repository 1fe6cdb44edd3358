#include "core/file_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/raster_file.h"
#include "core/read_file.h"
#include "core/read_table.h"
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

class WriteMessageTest : public FileTest {};

const std::string kCannotWrite =
    "ファイルに書き込めません．ファイルは元のままです．ファイルとそのフォルダを書き込めるようにするか，別の名前か"
    "フォルダにしてください：";
const std::string kStartFolder =
    "作業ファイルを作れません．このプログラムは作業ファイルを起動したフォルダに置きます．書き込めるフォルダから起動"
    "するか，そのフォルダを書き込めるようにしてください：";
const std::string kFixedName =
    "ファイルに書き込めません．ファイルは元のままです．このプログラムは決まった名前のファイルを起動したフォルダに置き"
    "ます．書き込めるフォルダから起動するか，そのフォルダとファイルを書き込めるようにしてください：";
const std::string kFolderHeld =
    "ファイルを作れません．その名前のフォルダがあります．別の名前かフォルダにするか，そのフォルダを移してください：";
const std::string kCannotMake =
    "ファイルを作れません．そのフォルダを書き込めるようにするか，別の名前かフォルダにしてください：";
const std::string kNoFolder =
    "ファイルを作れません．そのフォルダがありません．フォルダを作るか，別のフォルダにしてください：";
const std::string kFixedNameNotMade =
    "ファイルを作れません．このプログラムは決まった名前のファイルを起動したフォルダに置きます．書き込めるフォルダから"
    "起動するか，そのフォルダを書き込めるようにしてください：";

// A file that cannot be written is told with what to do, and as it stays
// only where a file of that name is there: a name that a folder holds cannot
// be made for that folder, and one that nothing holds cannot be made, in its
// folder or because the folder is missing. A name that names no
// file (empty, blanks only, a folder) is asked for instead, and a work file of
// the folder the program was started from is told as such, by its full path.
TEST_F(WriteMessageTest, EachFileThatCannotBeWrittenGetsItsRemedy) {
    WriteRaw("temp2.tmp", "mine\r\n");  // a user's file of a work name
    const std::string privateName = WorkPath("temp2.tmp");
    ASSERT_NE(privateName, "temp2.tmp");
    fs::create_directory("sub");
    WriteRaw("sub/there.csv", "mine\r\n");
    WriteRaw("there.csv", "mine\r\n");
    const std::string here = fs::current_path().string() + "/";
    const std::pair<std::string, std::string> cases[] = {
        {"sub/there.csv", kCannotWrite + "sub/there.csv"},
        {"there.csv", kCannotWrite + "there.csv"},
        {"sub", kFolderHeld + "sub"},  // a folder holds the name: no file is there to stay
        {here + "sub", kFolderHeld + here + "sub"},
        {"sub/r.csv", kCannotMake + "sub/r.csv"},
        {"r.csv", kCannotMake + "r.csv"},
        {here + "r.csv", kCannotMake + here + "r.csv"},
        {"out/r.csv", kNoFolder + "out/r.csv"},
        {here + "out/r.csv", kNoFolder + here + "out/r.csv"},
        {"there.csv/r.csv", kNoFolder + "there.csv/r.csv"},  // a file where the folder should be
        {"", kNoOutputNameMessage},                          // an empty name box
        {"out/", kNoOutputNameMessage},                      // a folder joined with an empty name
        {"out/.", kNoOutputNameMessage},
        {"out/   ", kNoOutputNameMessage},  // a name of blanks
        {"out/\u3000", kNoOutputNameMessage},
        {"out/ \t\u3000 ", kNoOutputNameMessage},
        {"temp1.tmp", kStartFolder + here + "temp1.tmp"},
        {"./VectorFileSize.log", kStartFolder + here + "VectorFileSize.log"},
        {privateName, kStartFolder + here + privateName},
        {"out/temp1.tmp", kNoFolder + "out/temp1.tmp"},  // not where the work files go
    };
    for (const auto& [path, message] : cases) EXPECT_EQ(CannotWriteMessage(path), message) << path;
    // Names with blanks among other characters name files.
    for (const char* path : {"out/ a", "out/a\u3000b", "out/\u3000."}) EXPECT_FALSE(NamesNoFile(path)) << path;
    // A file to read asks for its name in the same way.
    for (const char* path : {"", "in/", "in/.", "in/  ", "in/\u3000"})
        EXPECT_EQ(CannotOpenMessage(path), kNoInputNameMessage) << path;
    EXPECT_EQ(CannotOpenMessage("in/a.csv"), "ファイルを開けません：in/a.csv");
    // The lists, logs and results of fixed name go where the work files go.
    EXPECT_EQ(StartFolderWriteMessage("tmpPointList.txt"), kFixedNameNotMade + here + "tmpPointList.txt");
    WriteRaw("tmpPointList.txt", "mine\r\n");
    EXPECT_EQ(StartFolderWriteMessage("tmpPointList.txt"), kFixedName + here + "tmpPointList.txt");
    fs::create_directory("tmpList.txt");
    EXPECT_EQ(
        StartFolderWriteMessage("tmpList.txt"),
        "ファイルを作れません．その名前のフォルダがあります．このプログラムは決まった名前のファイルを起動したフォルダに"
        "置きます．そのフォルダを移すか，別のフォルダから起動してください：" +
            here + "tmpList.txt");
    EXPECT_EQ(StartFolderWriteMessage("temp1.tmp"), kStartFolder + here + "temp1.tmp");
}

// A result name that is a symbolic link is told by the place it leads to,
// which the message names beside it: a folder behind the link holds the
// name, a link into a missing folder has no folder to make the file in, one
// into a folder that is there leaves the file to be made, and only a link to
// a file, or a loop of links, is a file that stays as it was. Writing
// through such a link changes nothing.
TEST_F(WriteMessageTest, ALinkIsToldByWhereItLeads) {
    fs::create_directory("keep");
    WriteRaw("there.csv", "mine\r\n");
    fs::create_directory_symlink("keep", "folder.csv");
    fs::create_symlink("nowhere/gone.csv", "dangling.csv");
    fs::create_symlink("gone.csv", "unmade.csv");
    fs::create_symlink("there.csv", "file.csv");
    fs::create_symlink("folder.csv", "chain.csv");
    fs::create_symlink("loop2.csv", "loop1.csv");
    fs::create_symlink("loop1.csv", "loop2.csv");
    const std::pair<std::string, std::string> cases[] = {
        {"folder.csv", kFolderHeld + "folder.csv（keep へのリンク）"},
        {"chain.csv", kFolderHeld + "chain.csv（keep へのリンク）"},
        {"dangling.csv", kNoFolder + "dangling.csv（nowhere/gone.csv へのリンク）"},
        {"unmade.csv", kCannotMake + "unmade.csv（gone.csv へのリンク）"},
        {"file.csv", kCannotWrite + "file.csv（there.csv へのリンク）"},
        {"loop1.csv", kCannotWrite + "loop1.csv"},
    };
    for (const auto& [path, message] : cases) EXPECT_EQ(CannotWriteMessage(path), message) << path;
    VectorData d;
    d.filetype = "vector";
    for (const char* path : {"folder.csv", "dangling.csv"}) {
        EXPECT_EQ(VectorFileWrite(path, d, FileContext{}).message, CannotWriteMessage(path)) << path;
        EXPECT_TRUE(fs::is_symlink(path)) << path;
    }
    EXPECT_TRUE(fs::is_empty("keep"));
    EXPECT_FALSE(fs::exists("nowhere"));
}

// A result or log named by blanks only is refused before anything is
// written, by the check every writer asks first; an empty output path
// (none asked for) is passed over as before.
TEST_F(WriteMessageTest, ANameOfBlanksIsNoName) {
    for (const char* path : {"   ", "\u3000", "./ \u3000"}) {
        const RunStatus st = OutputOverInput(path);
        EXPECT_FALSE(st.ok) << path;
        EXPECT_EQ(st.message, kNoOutputNameMessage) << path;
        EXPECT_EQ(OutputTargetCheck(path).message, kNoOutputNameMessage) << path;
    }
    EXPECT_TRUE(OutputOverInput("").ok);
    VectorData d;
    d.filetype = "vector";
    EXPECT_EQ(VectorFileWrite("   ", d, FileContext{}).message, kNoOutputNameMessage);
    EXPECT_FALSE(Exists("   "));
}

// The folder the program was started from cannot be written: every read
// and write that needs a work file there says that the program keeps its
// work files in that folder and that it must be started from one the user can
// write. The administrator, whom permission bits do not stop, runs it as
// another user.
TEST_F(WriteMessageTest, WorkFilesInAStartFolderThatCannotBeWrittenAreTold) {
    WriteRaw("v.csv", "vector\r\npts\r\na,type$,name$,NodeNum,x1,y1\r\n1,point,p1,1,5,105\r\n");
    WriteRaw("r.csv", "raster\r\nc\r\nvariables,1\r\nx,2,0,2\r\ny,1,0,1\r\nh\r\n1,2\r\n");
    WriteRaw("t.csv", "a,b\r\n1,2\r\n");
    VectorData vector;
    RasterData raster;
    {
        WorkFileReadLock lock;
        FileReadOptions o;
        o.path = "v.csv";
        ASSERT_TRUE(ReadVectorFile(lock, vector, o).ok);
        o.path = "r.csv";
        ASSERT_TRUE(ReadRasterFile(lock, raster, o).ok);
    }
    // The results go into a folder that can be written: only the work files
    // fail.
    const fs::path out = dir_.string() + "-out";
    fs::create_directories(out);
    fs::permissions(out, fs::perms::all);
    fs::permissions(dir_, fs::perms(0555));
    struct Restore {
        fs::path dir, out;
        bool asRoot;
        ~Restore() {
            if (asRoot && ::seteuid(0) != 0) std::abort();
            fs::permissions(dir, fs::perms(0755));
            fs::remove_all(out);
        }
    } restore{dir_, out, ::geteuid() == 0};
    if (restore.asRoot && ::seteuid(65534) != 0) GTEST_SKIP() << "no other user to run as";
    if (FILE* probe = std::fopen("probe.tmp", "wb")) {
        std::fclose(probe);
        GTEST_SKIP() << "the folder can be written after all";
    }
    const std::string here = fs::current_path().string() + "/";
    const std::string outFile = (out / "out.csv").string();
    WorkFileReadLock lock;
    const std::pair<const char*, std::function<std::string()>> cases[] = {
        {"vector read",
         [&] {
             VectorData d;
             FileReadOptions o;
             o.path = "v.csv";
             return ReadVectorFile(lock, d, o).message;
         }},
        {"raster read",
         [&] {
             RasterData d;
             FileReadOptions o;
             o.path = "r.csv";
             o.workFile = "temp2.tmp";
             return ReadRasterFile(lock, d, o).message;
         }},
        {"table read",
         [&] {
             VectorData d;
             TableFileReadOptions o;
             o.path = "t.csv";
             return ReadTableFile(lock, d, o).message;
         }},
        {"table read as it is",
         [&] {
             VectorData d;
             TableFileReadOptions o;
             o.path = "t.csv";
             o.trimCommas = false;
             return ReadTableFile(lock, d, o).message;
         }},
        {"vector trimmed copy", [&] { return TrimmedCopy(vector, outFile, FileContext{}).message; }},
        {"raster trimmed copy", [&] { return TrimmedCopy(raster, outFile, FileContext{}).message; }},
    };
    const std::string work[] = {"temp1.tmp", "temp2.tmp", "temp1.tmp", "temp1.tmp", kTrimWork, kTrimWork};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].second(), kStartFolder + here + work[i]) << cases[i].first;
    EXPECT_FALSE(Exists(outFile));
}

}  // namespace
}  // namespace tv::testing
