#include <algorithm>
#include <functional>
#include <memory>

#include "core/bmp_write.h"
#include "core/file_common.h"
#include "core/raster_file.h"
#include "core/raster_grid.h"
#include "core/read_table.h"
#include "core/rgb_image.h"
#include "core/table_file.h"
#include "core/vector_file.h"
#include "kit/label_feedback.h"
#include "tests/support/window_test.h"

namespace tv::testing {
namespace {

const std::string kVector = "vector\r\npts\r\na,type$,name$,NodeNum,x1,y1\r\n1,point,p1,1,5,105\r\n";
const std::string kRaster = "raster\r\nc\r\nvariables,1\r\nx,2,0,2\r\ny,1,0,1\r\nh\r\n1,2\r\n";
const std::string kTable = "a,b\r\n1,2\r\n";
const char* const kWorkOutput = "作業ファイルと同じ名前のファイルには書き込めません．別の名前にしてください：";
const std::string kTakenOutput = "書き出すファイルはこのウィンドウで読み込んだファイルです．別の名前にしてください：";

// The files a window's reads took in bind every writer while that window's
// events run: no result is written over them, whichever writer makes it.
class OutputTargetTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (const char* name : {"Probe", "Other"})
            App::instance().registerForm(name, [name] { return std::make_unique<Form>(name); });
        probe = Show("Probe");
        other = Show("Other");
        WriteRaw("v.csv", kVector);
        WriteRaw("r.csv", kRaster);
        WriteRaw("t.csv", kTable);
        WriteRaw("c.csv", kTable);
        WriteRaw("n.dat", kTable);
    }

    // Reads each kind of input as the window `f`: the vector and raster
    // reads, the table read, the trimmed copy of a window's own read and a
    // file noted by hand.
    void ReadAll(Form* f) {
        Act(f, [&] {
            WorkFileReadLock lock;
            FileReadOptions o;
            o.path = "v.csv";
            ASSERT_TRUE(ReadVectorFile(lock, vector, o).ok);
            o.path = "r.csv";
            ASSERT_TRUE(ReadRasterFile(lock, raster, o).ok);
            TableFileReadOptions t;
            t.path = "t.csv";
            VectorData table;
            ASSERT_TRUE(ReadTableFile(lock, table, t).ok);
            const std::string work = WorkPath("temp1.tmp");
            ASSERT_TRUE(filecomma("c.csv", work).ok);
            RemoveWorkFile("temp1.tmp");
            NoteFileTaken("n.dat");
        });
    }

    using Writer = std::function<RunStatus(const std::string&)>;
    std::vector<std::pair<const char*, Writer>> Writers() {
        return {
            {"VectorFileWrite", [this](const std::string& p) { return VectorFileWrite(p, vector, FileContext{}); }},
            {"TrimmedCopy vector", [this](const std::string& p) { return TrimmedCopy(vector, p, FileContext{}); }},
            {"RasterFileWrite", [this](const std::string& p) { return RasterFileWrite(p, raster, FileContext{}); }},
            {"TrimmedCopy raster", [this](const std::string& p) { return TrimmedCopy(raster, p, FileContext{}); }},
            {"RasterGridFileWrite",
             [](const std::string& p) {
                 const RasterGrid grid(2, 1, 1.0);
                 return RasterGridFileWrite(p, "c", RasterSize{1, 2, 0, 2, 1, 0, 1}, {"h"}, {&grid}, FileContext{});
             }},
            {"TableExport",
             [this](const std::string& p) { return TableExport(p, vector, TableMissing{}, Feedback()); }},
            {"BmpWrite", [](const std::string& p) { return BmpWrite(p, 1, 1, 0, 0, RgbImage(1, 1)); }},
            {"OutputTargetCheck", [](const std::string& p) { return OutputTargetCheck(p); }},
            {"OutputOverInput", [](const std::string& p) { return OutputOverInput(p); }},
        };
    }

    Form* probe = nullptr;
    Form* other = nullptr;
    VectorData vector;
    RasterData raster;
};

TEST_F(OutputTargetTest, EveryWriterRefusesEveryFileTheWindowRead) {
    ReadAll(probe);
    fs::create_directories("sub");
    fs::create_symlink(fs::absolute("v.csv"), "link.csv");
    struct Input {
        std::string target, bytes, named;  // named: what the message names
    };
    const Input inputs[] = {
        {"v.csv", kVector, "v.csv"},
        {"r.csv", kRaster, "r.csv"},
        {"t.csv", kTable, "t.csv"},
        {"c.csv", kTable, "c.csv"},
        {"n.dat", kTable, "n.dat"},
        {"./sub/../v.csv", kVector, "v.csv"},                   // another spelling
        {(dir_ / "r.csv").string(), kRaster, "r.csv"},          // the absolute path
        {"link.csv", kVector, "link.csv（v.csv へのリンク）"},  // a link to an input
    };
    for (const auto& [name, writer] : Writers()) {
        for (const Input& in : inputs) {
            RunStatus st = RunStatus::Done();
            Act(probe, [&, &writer = writer] { st = writer(in.target); });
            EXPECT_FALSE(st.ok) << name << " over " << in.target;
            EXPECT_EQ(st.message, kTakenOutput + in.named) << name << " over " << in.target;
            EXPECT_EQ(ReadRaw(in.target), in.bytes) << name << " over " << in.target;
        }
        // A name the window did not read is written as before.
        RunStatus fresh = RunStatus::Done();
        Act(probe, [&, &writer = writer] { fresh = writer("new.out"); });
        EXPECT_TRUE(fresh.ok) << name << ": " << fresh.message;
    }
    EXPECT_TRUE(Shown().empty());
}

// A name box left empty gives the folder alone ("sub/", as the windows join
// folder and name) or nothing: every writer asks for a name and writes
// nothing.
TEST_F(OutputTargetTest, EveryWriterAsksForANameThatNamesNoFile) {
    fs::create_directories("sub");
    const auto files = [] {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(".")) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    for (const auto& [name, writer] : Writers()) {
        if (std::string(name) == "OutputOverInput") continue;  // only what the run reads
        for (const std::string target : {"", "sub/", "none/", "sub/."}) {
            RunStatus st = RunStatus::Done();
            Act(probe, [&, &writer = writer] { st = writer(target); });
            EXPECT_EQ(st.message, kNoOutputNameMessage) << name << " to \"" << target << "\"";
        }
    }
    EXPECT_EQ(files(), before);
}

// A window closed during its run, by the time a writer would replace its
// target, leaves the target as it was: the write stops without a message.
TEST_F(OutputTargetTest, EveryWriterLeavesItsTargetOnceTheWindowWasClosed) {
    using CtxWriter = std::function<RunStatus(const std::string&, const FileContext&)>;
    const std::pair<const char*, CtxWriter> writers[] = {
        {"VectorFileWrite",
         [this](const std::string& p, const FileContext& c) { return VectorFileWrite(p, vector, c); }},
        {"TrimmedCopy vector",
         [this](const std::string& p, const FileContext& c) { return TrimmedCopy(vector, p, c); }},
        {"RasterFileWrite",
         [this](const std::string& p, const FileContext& c) { return RasterFileWrite(p, raster, c); }},
        {"TrimmedCopy raster",
         [this](const std::string& p, const FileContext& c) { return TrimmedCopy(raster, p, c); }},
        {"RasterGridFileWrite",
         [](const std::string& p, const FileContext& c) {
             const RasterGrid grid(2, 1, 1.0);
             return RasterGridFileWrite(p, "c", RasterSize{1, 2, 0, 2, 1, 0, 1}, {"h"}, {&grid}, c);
         }},
        {"TableExport", [this](const std::string& p,
                               const FileContext& c) { return TableExport(p, vector, TableMissing{}, c.progress); }},
    };
    ReadAll(probe);
    for (const auto& [name, writer] : writers) {
        for (bool closed : {false, true}) {
            WriteRaw("x.out", "old\r\n");
            probe = App::instance().find("Probe") ? probe : Show("Probe");
            RunStatus st = RunStatus::Done();
            Act(probe, [&, &writer = writer] {
                FileContext ctx;
                ctx.progress = WindowFeedback();
                if (closed) Act(probe, [&] { App::instance().close(*probe); });
                st = writer("x.out", ctx);
            });
            EXPECT_EQ(st.ok, !closed) << name << (closed ? " closed" : " open");
            EXPECT_EQ(st.message, "") << name;
            EXPECT_EQ(ReadRaw("x.out") == "old\r\n", closed) << name << (closed ? " closed" : " open");
        }
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(OutputTargetTest, TheReadsOfOneWindowDoNotBindAnother) {
    ReadAll(probe);
    // Another window, and a routine run outside any window's event, may
    // write there.
    Act(other, [&] { EXPECT_TRUE(OutputOverInput("v.csv").ok); });
    EXPECT_TRUE(OutputOverInput("v.csv").ok);
    // Once the window is closed its reads bind nothing.
    Act(probe, [&] { EXPECT_FALSE(OutputOverInput("v.csv").ok); });
    Act(nullptr, [&] { App::instance().unload(*probe); });
    probe = Show("Probe");
    Act(probe, [&] { EXPECT_TRUE(OutputOverInput("v.csv").ok); });
}

TEST_F(OutputTargetTest, AWriteBackIsAllowedOnlyWhileItsScopeLasts) {
    ReadAll(probe);
    vector.addVariable("b");
    std::string written;
    Act(probe, [&] {
        {
            const WriteBackScope back("v.csv");
            EXPECT_TRUE(TrimmedCopy(vector, "v.csv", FileContext{}).ok);
            // Only that file: the others stay refused.
            EXPECT_FALSE(TrimmedCopy(vector, "c.csv", FileContext{}).ok);
        }
        written = ReadRaw("v.csv");
        EXPECT_NE(written, kVector);
        vector.addVariable("c");
        EXPECT_FALSE(TrimmedCopy(vector, "v.csv", FileContext{}).ok);
    });
    EXPECT_EQ(ReadRaw("v.csv"), written);
    EXPECT_EQ(ReadRaw("c.csv"), kTable);
}

TEST_F(OutputTargetTest, AWriteBackFreesItsFileForItsOwnWindowOnly) {
    ReadAll(probe);
    ReadAll(other);
    // The other window's events, run while the probe's write-back yields,
    // stay bound by the other's reads.
    Act(probe, [&] {
        const WriteBackScope back("v.csv");
        EXPECT_TRUE(OutputOverInput("v.csv").ok);
        Act(other, [&] {
            EXPECT_FALSE(OutputOverInput("v.csv").ok);
            EXPECT_FALSE(TrimmedCopy(vector, "v.csv", FileContext{}).ok);
        });
        EXPECT_TRUE(OutputOverInput("v.csv").ok);
    });
    EXPECT_EQ(ReadRaw("v.csv"), kVector);
}

TEST_F(OutputTargetTest, EveryWorkNameHeldByAUsersFileIsRefused) {
    const std::string mine = "mine\r\n";
    const char* const names[] = {"temp1.tmp", "temp2.tmp",          "temp3.tmp",
                                 "temp4.tmp", "VectorFileSize.log", "RasterFileSize.log"};
    ReadAll(probe);
    for (const char* work : names) {
        WriteRaw(work, mine);
        for (const char* writer : {"OutputTargetCheck", "TrimmedCopy vector"}) {
            RunStatus st = RunStatus::Done();
            Act(probe, [&] {
                st = std::string(writer) == "OutputTargetCheck" ? OutputTargetCheck(work)
                                                                : TrimmedCopy(vector, work, FileContext{});
            });
            EXPECT_FALSE(st.ok) << writer << " over " << work;
            EXPECT_EQ(st.message, kWorkOutput + std::string(work)) << writer << " over " << work;
        }
        EXPECT_EQ(ReadRaw(work), mine) << work;
    }
    // The run's own work name counts too.
    EXPECT_EQ(OutputTargetCheck("own.tmp", {}, "own.tmp").message, kWorkOutput + std::string("own.tmp"));
    // A second input named by the run.
    EXPECT_EQ(OutputTargetCheck("side.hdr", {"", "side.hdr"}).message,
              "書き出すファイルが読み込むファイルと同じです．別の名前にしてください：side.hdr");
}

// A name that reaches a work file or an input under another name is refused
// with the name it reaches, so that the user sees why.
TEST_F(OutputTargetTest, ARefusalThroughALinkNamesTheFileItReaches) {
    WriteRaw("temp1.tmp", "mine\r\n");
    fs::create_symlink("temp1.tmp", "mine.csv");
    WriteRaw("own.tmp", "run's\r\n");
    fs::create_symlink("own.tmp", "own-link.csv");
    fs::create_symlink("v.csv", "vlink.csv");
    fs::create_hard_link("v.csv", "second.csv");
    ReadAll(probe);
    struct Case {
        std::string target, work, message;
    } cases[] = {
        {"mine.csv", "", kWorkOutput + std::string("mine.csv（temp1.tmp へのリンク）")},
        {"own-link.csv", "own.tmp", kWorkOutput + std::string("own-link.csv（own.tmp へのリンク）")},
        {"vlink.csv", "", kTakenOutput + "vlink.csv（v.csv へのリンク）"},
        {"second.csv", "", kTakenOutput + "second.csv（v.csv と同じファイル）"},
    };
    for (const Case& c : cases) {
        RunStatus st = RunStatus::Done();
        Act(probe, [&] { st = OutputTargetCheck(c.target, {}, c.work); });
        EXPECT_EQ(st.message, c.message) << c.target;
    }
    // A file read through a link to a work file names that work file.
    Act(probe, [&] {
        EXPECT_EQ(
            filecomma("mine.csv", WorkPath("temp2.tmp")).message,
            "作業ファイルと同じ名前のファイルは読み込めません．名前を変えてください：mine.csv（temp1.tmp へのリンク）");
    });
    EXPECT_EQ(ReadRaw("temp1.tmp"), "mine\r\n");
}

}  // namespace
}  // namespace tv::testing
