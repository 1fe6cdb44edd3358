// The window VectorType where the driver scripts cannot reach: a write that
// fails, and a read made while a run yields.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/app.h"
#include "shapes/vector_type.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh folder under the system temp folder, named with the process id, with
// the App reset, a recording message service set and a VectorType window shown, so relative file
// names and messages belong to that test alone.
class VectorTypeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The old working folder is kept so TearDown can return to it; the temp folder is cleared
        // first in case an earlier run with the same id left files behind.
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("tovelari_vectortype_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        App& app = App::instance();
        // Reset comes before registering and showing, so no window or hook from another test
        // remains; a null cast result stops SetUp through the ASSERT.
        app.reset();
        app.setMessageService(&messages_);
        app.registerForm<VectorType>("VectorType");
        w_ = dynamic_cast<VectorType*>(app.show("VectorType"));
        ASSERT_NE(w_, nullptr);
    }
    void TearDown() override {
        App::instance().reset();
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    static void write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is closed and the text is on disk before the next
        // statement; binary mode keeps the CRLF line ends byte for byte.
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string read(const std::string& name) {
        // The file is read whole as raw bytes; a missing file gives an empty string.
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void press(CommandButton& b) {
        // The press goes through App::dispatch with the window, not straight to the button.
        App::instance().dispatch(w_, [&b] { b.press(); });
    }
    void readFile(const std::string& name) {
        // Text7 carries the file name that Command2 reads.
        w_->Text7.setText(name);
        press(w_->Command2);
    }

    RecordingMessages messages_;
    fs::path old_, dir_;
    VectorType* w_ = nullptr;
};

// A CSV with CRLF line ends, three header rows and one line figure whose numbers carry spaces
// around them.
const char* const kLines = "vector\r\nc\r\nv,type$,name$,NodeNum,x1,y1,x2,y2\r\n1,line,A, 2 , 0 , 0 , 1 , 0 \r\n";

TEST_F(VectorTypeWindow, WriteThatFailsLeavesTheFileAndSaysSo) {
    write("a.csv", kLines);
    readFile("a.csv");
    ASSERT_EQ(w_->List1.listCount(), 1);
    // The output's name names a folder: the write cannot replace it.
    fs::create_directory("out.csv");
    w_->Text7.setText("out.csv");
    // Option8 is set before Command4 starts the run.
    w_->Option8.setValue(true);
    press(w_->Command4);
    // Exactly one message is expected for the failed write.
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_TRUE(fs::is_directory("out.csv"));
    EXPECT_EQ(read("a.csv"), kLines);
    // The run is not reported as done, and Command4 is enabled again with its idle caption.
    EXPECT_NE(w_->Label11.caption(), "100% 完了");
    EXPECT_TRUE(w_->Command4.enabled());
    EXPECT_EQ(w_->Command4.caption(), "変換実行");
}

TEST_F(VectorTypeWindow, ReadDuringARunDoesNotChangeWhatTheRunWrites) {
    write("a.csv", kLines);
    write("b.csv", "vector\r\nc\r\nw,type$,name$,NodeNum,x1,y1\r\n9,point,B, 1 , 5 , 5 \r\n");
    readFile("a.csv");
    w_->Text7.setText("c.csv");
    w_->Option8.setValue(true);
    bool once = false;
    // The hook runs at each yield of the run; the flag makes only the first yield read b.csv, so
    // the second file is loaded once, mid-run.
    App::instance().setYieldHook([&] {
        if (once) return;
        once = true;
        readFile("b.csv");
    });
    press(w_->Command4);
    // The hook is cleared so it cannot fire in later code.
    App::instance().setYieldHook({});
    EXPECT_TRUE(once);
    // The output comes from a.csv, as the window held it when the run began: the line becomes a
    // polygon, its coordinate names become xy5 to xy8, and each row gains a trailing comma.
    EXPECT_EQ(read("c.csv"),
              "vector\r\nc\r\nv,type$,name$,NodeNum,xy5,xy6,xy7,xy8,\r\n1,polygon,A, 2 , 0 , 0 , 1 , 0 ,\r\n");
    EXPECT_EQ(read("a.csv"), kLines);
    EXPECT_EQ(read("b.csv"), "vector\r\nc\r\nw,type$,name$,NodeNum,x1,y1\r\n9,point,B, 1 , 5 , 5 \r\n");
    // The read-back is of the file written.
    ASSERT_NE(w_->data(), nullptr);
    EXPECT_EQ(w_->data()->objtype(1), "polygon");
    EXPECT_EQ(w_->Label11.caption(), "100% 完了");
}

}  // namespace
}  // namespace tv
