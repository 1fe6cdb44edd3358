#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/file_common.h"
#include "kit/load.h"
#include "kit/picture_window.h"
#include "display/register.h"
#include "core/read_file.h"
#include "display/vector_out.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

// The display window driven in process, in a folder of its own.
class VectorOutTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterDisplayForms(App::instance());
        w = Show<VectorOut>("VectorOut");
        WriteRaw("表示.csv", Utf8ToSjis("vector\r\npoints\r\nv,type$,name$,NodeNum,x1,y1\r\n1,point,P, 1 , 5 , 5\r\n"));
    }
    void Do(const std::function<void()>& f) { Act(w, f); }
    void Press(CommandButton& b) {
        Do([&] { b.Click(); });
    }
    std::string Here(const std::string& name) const { return (std::filesystem::current_path() / name).string(); }

    VectorOut* w = nullptr;
};

TEST_F(VectorOutTest, MissingFilesAreToldAndNothingIsRead) {
    Do([&] { w->Text7.setText("nothing.csv"); });
    Press(w->Command1);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(Here("nothing.csv")), std::string::npos) << Shown()[0];
    EXPECT_EQ(w->displayType(), "");
    EXPECT_TRUE(w->Command1.enabled());
    EXPECT_EQ(w->Command1.caption(), "ファイル読込");

    Do([&] {
        w->Text7.setText("表示.csv");
        w->Text11.setText("背景.csv");
    });
    Press(w->Command1);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_NE(Shown()[1].find(Here("背景.csv")), std::string::npos) << Shown()[1];
    EXPECT_EQ(w->displayType(), "");
    EXPECT_EQ(w->List1.listCount(), 0);

    // A run after the failed read makes no picture: it asks for the read.
    Do([&] {
        w->Text3.setText("100");
        w->Text5.setText("100");
    });
    Press(w->Command4);
    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_EQ(Shown()[2], kReadFirstMessage);
    EXPECT_FALSE(Exists("画像１.bmp"));
    EXPECT_TRUE(w->Command4.enabled());
}

TEST_F(VectorOutTest, AnErrorDuringTheWorkGivesTheButtonsBack) {
    // Whatever escapes the read or the run (here a failure thrown at the
    // first yield) is told by the application; the button that was busy is
    // usable again with its own caption.
    struct Case {
        CommandButton VectorOut::*button;
        const char* caption;
    };
    for (const Case& c : {Case{&VectorOut::Command1, "ファイル読込"}, Case{&VectorOut::Command4, "実行"}}) {
        Press(w->Command1);
        ASSERT_EQ(w->displayType(), "vector");
        // A picture of 3 x 2 pixels over the point read.
        Do([&] {
            for (auto [box, text] : {std::pair{&w->Text3, "30"}, {&w->Text5, "20"}, {&w->Text6, "10"}})
                box->setText(text);
        });
        messages.shown.clear();
        App::instance().setYieldHook([] { throw std::runtime_error("disk gone"); });
        Press(w->*c.button);
        App::instance().setYieldHook({});
        EXPECT_EQ(Shown().size(), 1u) << c.caption;
        EXPECT_TRUE((w->*c.button).enabled()) << c.caption;
        EXPECT_EQ((w->*c.button).caption(), c.caption);
    }
}

TEST_F(VectorOutTest, PictureWindowShowsTheLastPicture) {
    Press(w->Command1);
    ASSERT_EQ(w->displayType(), "vector");
    Do([&] {
        w->Text2.setText("0");
        w->Text3.setText("30");
        w->Text4.setText("0");
        w->Text5.setText("20");
        w->Text6.setText("10");
    });
    Press(w->Command4);
    ASSERT_TRUE(Shown().empty()) << Shown()[0];
    Form* bmp = App::instance().find("BMP");
    ASSERT_NE(bmp, nullptr);
    EXPECT_TRUE(App::instance().isShown(*bmp));
    EXPECT_EQ(bmp->caption(), Here("画像１.bmp"));
    EXPECT_EQ(bmp->picture(), Here("画像１.bmp"));
    EXPECT_EQ(bmp->pictureWidth(), 3);
    EXPECT_EQ(bmp->pictureHeight(), 2);
    // A picture of 3 pixels across gets the narrowest window a title bar
    // needs; its height is the picture's.
    EXPECT_EQ(bmp->width(), kPictureWindowMinWidth * 15 + 150);
    EXPECT_EQ(bmp->height(), 2 * 15 + 450);

    // A minimised picture window keeps its size but takes the new picture.
    Do([&] {
        bmp->setWindowState(1);
        w->Text10.setText("二枚目.bmp");
        w->Text6.setText("0.1");
    });
    Press(w->Command4);
    EXPECT_EQ(bmp->caption(), Here("二枚目.bmp"));
    EXPECT_EQ(bmp->pictureWidth(), 300);
    EXPECT_EQ(bmp->width(), kPictureWindowMinWidth * 15 + 150);
    EXPECT_EQ(App::instance().find("BMP"), bmp);

    // The display window's end button leaves the picture window open.
    Press(w->Command5);
    EXPECT_EQ(App::instance().find("VectorOut"), nullptr);
    EXPECT_EQ(App::instance().find("BMP"), bmp);
}

TEST_F(VectorOutTest, NewPictureWindowHasItsDesignedSize) {
    Form* bmp = nullptr;
    App::instance().dispatch(nullptr, [&] { bmp = App::instance().show("BMP"); });
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->caption(), "BMP");
    EXPECT_EQ(bmp->width(), 8100 + 150);
    EXPECT_EQ(bmp->height(), 5670 + 450);
    EXPECT_TRUE(bmp->controls().empty());
}

TEST_F(VectorOutTest, ReadAndRunDoNotStartWhileTheOtherYields) {
    Press(w->Command1);
    Do([&] {
        w->Text2.setText("0");
        w->Text3.setText("100");
        w->Text4.setText("0");
        w->Text5.setText("100");
        w->Text6.setText("10");
        w->Text7.setText("nothing.csv");
    });
    int pressed = 0;
    App::instance().setYieldHook([&] {
        if (pressed++ == 0) {
            // A read pressed while the run yields does nothing.
            w->Command1.Click();
            EXPECT_FALSE(w->Command4.enabled());
            EXPECT_EQ(w->Command4.caption(), "実行中");
        }
    });
    Press(w->Command4);
    App::instance().setYieldHook({});
    EXPECT_GT(pressed, 0);
    EXPECT_TRUE(Shown().empty());  // the read of the missing file never started
    EXPECT_EQ(w->displayType(), "vector");
    EXPECT_TRUE(Exists("画像１.bmp"));
    EXPECT_EQ(w->Label11.caption(), "終了");
}

TEST_F(VectorOutTest, ReadIsRefusedWhileAnotherWindowReads) {
    {
        // Another window's read holds the shared work file.
        WorkFileReadLock other;
        ASSERT_TRUE(other.ok());
        Press(w->Command1);
        EXPECT_EQ(Shown(),
                  std::vector<std::string>{"別のウィンドウでファイルを読込中です．終わってから読み込んでください"});
        EXPECT_EQ(w->List1.listCount(), 0);
        EXPECT_TRUE(w->Command1.enabled());
    }
    Press(w->Command1);
    EXPECT_EQ(w->List1.listCount(), 1);
}

TEST_F(VectorOutTest, UnwritablePictureIsToldAndTheButtonComesBack) {
    Press(w->Command1);
    Do([&] {
        w->Text2.setText("0");
        w->Text3.setText("20");
        w->Text4.setText("0");
        w->Text5.setText("20");
        w->Text6.setText("10");
        w->Text10.setText("no_folder/p.bmp");
    });
    Press(w->Command4);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], CannotWriteMessage(Here("no_folder/p.bmp")));
    EXPECT_TRUE(w->Command4.enabled());
    EXPECT_EQ(w->Command4.caption(), "実行");
    EXPECT_EQ(App::instance().find("BMP"), nullptr);
}

// The picture and its raster copy replace their files together or not at
// all: a picture name that is a folder leaves the copy beside it as it was,
// and the label says the run stopped.
TEST_F(VectorOutTest, PictureAndRasterCopyAreWrittenTogether) {
    std::filesystem::create_directories("dir.bmp");
    WriteRaw("dir.bmp.csv", "old copy");
    Press(w->Command1);
    Do([&] {
        w->Text2.setText("0");
        w->Text3.setText("20");
        w->Text4.setText("0");
        w->Text5.setText("20");
        w->Text6.setText("10");
        w->Text10.setText("dir.bmp");
        w->Check3.setValue(1);
    });
    Press(w->Command4);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], CannotWriteMessage(Here("dir.bmp")));
    EXPECT_EQ(ReadRaw("dir.bmp.csv"), "old copy");
    EXPECT_EQ(w->Label11.caption(), "処理中止");
    EXPECT_EQ(App::instance().find("BMP"), nullptr);
}

}  // namespace
}  // namespace tv
