/*
 * Tests that saving a list box's log refuses, with exactly one shown message and no write, any
 * file the window read or marked as taken, any work-file name, and an empty name, while other
 * names save normally. SetUp shows a window whose list holds two lines, and Save runs the save
 * inside that window through Act.
 */
#include "kit/log_list.h"

#include <memory>

#include "core/file_common.h"
#include "core/read_file.h"
#include "platform/declare.h"
#include "tests/support/window_test.h"

namespace tv::testing {
namespace {

// A window with one list box, registered as "LogForm" in SetUp so Show can build it.
class LogForm : public Form {
public:
    LogForm() : Form("LogForm") {}
    TV_CONTROLS(ListBox, List1)
};

// The log-list save of every window: never over a work file or a file the
// window read, and then nothing is written.
class LogListSaveTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<LogForm>("LogForm");
        w = Show<LogForm>("LogForm");
        // Two known lines, so a save that succeeds has exact content to compare.
        Act(w, [&] { AppendLog(w->List1, {"line 1", "line 2"}); });
    }
    bool Save(const std::string& path) {
        bool saved = false;
        Act(w, [&] { saved = LogListSave(w->List1, path); });
        return saved;
    }
    LogForm* w = nullptr;
};

TEST_F(LogListSaveTest, RefusesTheWindowsInputsEveryWorkNameAndNoName) {
    const std::string data = "vector\r\npts\r\na,type$,name$,NodeNum,x1,y1\r\n1,point,p1,1,5,105\r\n";
    WriteRaw("data.csv", data);
    WriteRaw("own.txt", "mine\r\n");
    // Reading data.csv marks it as taken by the window; own.txt is only marked through
    // NoteFileTaken, never parsed.
    Act(w, [&] {
        WorkFileReadLock lock;
        VectorData d;
        FileReadOptions o;
        o.path = "data.csv";
        ASSERT_TRUE(ReadVectorFile(lock, d, o).ok);
        NoteFileTaken("own.txt");
    });
    // link.csv resolves to data.csv, so its message names both the typed path and the taken file.
    fs::create_symlink(fs::absolute("data.csv"), "link.csv");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"data.csv", TakenFileOutputMessage("data.csv", "data.csv")},
        {"./data.csv", TakenFileOutputMessage("data.csv", "data.csv")},
        {"link.csv", TakenFileOutputMessage("link.csv", "data.csv")},
        {"own.txt", TakenFileOutputMessage("own.txt", "own.txt")},
        {"temp1.tmp", WorkFileOutputMessage("temp1.tmp")},
        {"temp2.tmp", WorkFileOutputMessage("temp2.tmp")},
        {"temp3.tmp", WorkFileOutputMessage("temp3.tmp")},
        {"temp4.tmp", WorkFileOutputMessage("temp4.tmp")},
        {"VectorFileSize.log", WorkFileOutputMessage("VectorFileSize.log")},
        {"RasterFileSize.log", WorkFileOutputMessage("RasterFileSize.log")},
        {"", kNoOutputNameMessage},  // an empty name box
    };
    for (const Case& c : cases) {
        const bool there = Exists(c.path);
        const std::string before = there ? ReadRaw(c.path) : std::string();
        const std::size_t shown = Shown().size();
        // Each refusal must return false, add one message and leave the file's existence and bytes
        // unchanged; an absent work name must not be created.
        EXPECT_FALSE(Save(c.path)) << c.path;
        ASSERT_EQ(Shown().size(), shown + 1) << c.path;
        EXPECT_EQ(Shown().back(), c.message) << c.path;
        EXPECT_EQ(Exists(c.path), there) << c.path;
        if (there) {
            EXPECT_EQ(ReadRaw(c.path), before) << c.path;
        }
    }
    EXPECT_EQ(ReadRaw("data.csv"), data);
    // Any other name is saved as before.
    EXPECT_TRUE(Save("log.txt"));
    // A save writes each list line followed by CRLF.
    EXPECT_EQ(ReadRaw("log.txt"), "line 1\r\nline 2\r\n");
}

}  // namespace
}  // namespace tv::testing
