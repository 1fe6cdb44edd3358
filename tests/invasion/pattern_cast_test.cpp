#include "invasion/pattern_cast.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_common.h"
#include "invasion/pattern_texts.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testing::Crlf;

class PatternCastTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<PatternCast>("PatternCast");
        w = Show<PatternCast>("PatternCast");
        ASSERT_NE(w, nullptr);
    }
    // Four regions and three species, read into the window.
    void Read(const std::string& name = "vector.csv") {
        WriteSjis(name, Crlf({"vector", "regions", "a,b,c,type$,name$,NodeNum,x1,y1", "1990,1985,未分布,point,R1,1,0,0",
                              "1995,1990,2001,point,R2,1,1,0", "2000,1992,1999,point,R3,1,2,0",
                              "未分布,2000,2005,point,R4,1,3,0"}));
        Act(w, [&] { w->Text7.setText(name); });
        Press(w->Command1);
    }
    void Choose(const std::string& name) {
        Act(w, [&] { w->List1.setListIndex(w->List1.find(name)); });
        Press(w->Command2);
    }
    void Set(TextBox& box, const std::string& text) {
        Act(w, [&] { box.setText(text); });
    }
    void Tick(CheckBox& box, int value) {
        Act(w, [&] { box.setValue(value); });
    }
    PatternCast* w = nullptr;
};

TEST_F(PatternCastTest, LoadValues) {
    EXPECT_EQ(w->caption(), "外来生物侵入順序解析");
    EXPECT_EQ(w->Text7.text(), "vector.csv");
    EXPECT_EQ(w->Text2.text(), "6.65");
    EXPECT_EQ(w->Text4.text(), "0");
    EXPECT_EQ(w->Text6.text(), "1");
    EXPECT_EQ(w->Text5.text(), "5");
    EXPECT_EQ(w->Text8.text(), "100");
    EXPECT_EQ(w->Text3.text(), "計算記録.csv");
    EXPECT_EQ(w->Check5.value(), 1);
    EXPECT_EQ(w->Check100.value(), 1);
    EXPECT_EQ(w->Check1.value(), 0);
    EXPECT_EQ(w->Check4.value(), 0);
    EXPECT_TRUE(w->Option1.value());
    EXPECT_TRUE(w->Option5.value());
    EXPECT_TRUE(w->Option7.value());
    EXPECT_EQ(w->Command4.caption(), "実　行");
    // No English window yet: its button stays disabled.
    EXPECT_FALSE(w->Command9.enabled());
}

class OtherWindow : public Form {
public:
    OtherWindow() : Form("PatternCastE") {}
};

TEST_F(PatternCastTest, TheOtherLanguagesButtonOnceItsWindowIsThere) {
    App::instance().registerForm<OtherWindow>("PatternCastE");
    // Loaded again (closing the only window would end the program).
    Act(w, [&] { w->Form_Load(); });
    ASSERT_TRUE(w->Command9.enabled());
    Press(w->Command9);
    EXPECT_NE(App::instance().find("PatternCastE"), nullptr);
}

TEST_F(PatternCastTest, PickersAndTheTarget) {
    Read();
    ASSERT_EQ(w->List1.listCount(), 3);
    Choose("a");
    Choose("a");
    Choose("c");
    ASSERT_EQ(w->List2.listCount(), 2);
    Act(w, [&] { w->List2.setListIndex(0); });
    Press(w->Command3);
    EXPECT_EQ(w->List2.list(0), "c");
    // "↓" without a selection changes nothing; with one it fills the box
    // and unticks the reproducibility weights.
    Tick(w->Check2, 1);
    Act(w, [&] { w->List1.setListIndex(-1); });
    Press(w->Command7);
    EXPECT_EQ(w->Text1.text(), "");
    EXPECT_EQ(w->Check2.value(), 1);
    Act(w, [&] { w->List1.setListIndex(1); });
    Press(w->Command7);
    EXPECT_EQ(w->Text1.text(), "b");
    EXPECT_EQ(w->Check2.value(), 0);
}

TEST_F(PatternCastTest, TheRunsOwnChangesToTheBoxes) {
    Read();
    for (const char* s : {"a", "b", "c"}) Choose(s);
    Set(w->Text1, "a");
    Set(w->Text6, "");
    Tick(w->Check1, 1);
    Press(w->Command4);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(w->Text6.text(), "1");
    EXPECT_EQ(w->Check1.value(), 0);  // the reliability box unticks the exclusion
    EXPECT_EQ(w->Command4.caption(), "実行");
    EXPECT_TRUE(w->Command4.enabled());
    EXPECT_EQ(w->Label11.caption(), "100% 終了");
    // The search unticks the reliability box and the vector output and sets
    // both outputs to none.
    Tick(w->Check4, 1);
    Tick(w->Check3, 1);
    Act(w, [&] { w->Option3.setValue(true); });
    Act(w, [&] { w->Option6.setValue(true); });
    // A target the file lacks is refused before the run changes a box or
    // names its search table.
    Set(w->Text1, "nobody");
    Press(w->Command4);
    EXPECT_EQ(Shown(),
              std::vector<std::string>{
                  "予測対象種 nobody は読み込んだファイルの属性変数にありません．変数リストから選び直してください"});
    EXPECT_EQ(w->Check5.value(), 1);
    EXPECT_FALSE(Exists("nobodyWeightTest.csv"));
    Set(w->Text1, "");
    Press(w->Command4);
    EXPECT_EQ(w->Check5.value(), 0);
    EXPECT_EQ(w->Check3.value(), 0);
    EXPECT_TRUE(w->Option1.value());
    EXPECT_TRUE(w->Option7.value());
    EXPECT_EQ(w->List3.listCount(), 5);
    EXPECT_EQ(ReadUtf8("WeightTest.csv").rfind("ファイル名： vector.csv　　計算年月日： ", 0), 0u);
}

TEST_F(PatternCastTest, RefusalsGiveTheButtonBackAndWriteNothing) {
    Read();
    Choose("a");
    Choose("b");
    Set(w->Text2, "strong");
    Press(w->Command4);
    EXPECT_EQ(Shown(), std::vector<std::string>{"「Weight指数：当たり比率」には半角の数値を入れてください"});
    EXPECT_EQ(w->List3.listCount(), 0);
    EXPECT_TRUE(w->Command4.enabled());
    // Regions that two species cannot link: a warning titled with two
    // blanks, the button back, the file untouched.
    WriteSjis("apart.csv", Crlf({"vector", "apart", "a,b,type$,name$,NodeNum,x1,y1", "1990,不明,point,R1,1,0,0",
                                 "1991,不明,point,R2,1,1,0", "不明,1980,point,R3,1,2,0", "不明,1982,point,R4,1,3,0"}));
    const std::string before = ReadRaw("apart.csv");
    Act(w, [&] { w->Text7.setText("apart.csv"); });
    Press(w->Command1);
    Choose("a");
    Choose("b");
    Set(w->Text2, "6.65");
    Tick(w->Check3, 1);
    Tick(w->Check5, 0);
    messages.shown.clear();
    Press(w->Command4);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"  : 共通種のない地域の対があります"});
    EXPECT_TRUE(w->Command4.enabled());
    EXPECT_EQ(w->Command4.caption(), "実行");
    EXPECT_EQ(ReadRaw("apart.csv"), before);
    EXPECT_FALSE(Exists("temp3.csv"));
    EXPECT_GT(w->List3.listCount(), 5);
}

TEST_F(PatternCastTest, TheExtendedFileIsTheFileRead) {
    Read();
    Choose("a");
    Choose("b");
    Tick(w->Check3, 1);
    Tick(w->Check5, 0);
    // A name typed after the read does not receive the read file's data.
    WriteSjis("other.csv", "keep");
    Set(w->Text7, "other.csv");
    Press(w->Command4);
    EXPECT_EQ(ReadRaw("other.csv"), "keep");
    const std::string extended = ReadUtf8("vector.csv");
    EXPECT_NE(extended.find("a,b,c,星取行列の非欠損値数,侵入時期の相対スコア,予測年_a,予測年_b,type$"),
              std::string::npos);
    EXPECT_FALSE(Exists("temp3.csv"));
}

TEST_F(PatternCastTest, TrialValuesOfAnotherFileAreNotShown) {
    Read();
    for (const char* s : {"a", "b", "c"}) Choose(s);
    Set(w->Text8, "5");
    Press(w->Command4);
    auto lines = [&] {
        std::vector<std::string> l;
        for (int i = 0; i < w->List3.listCount(); ++i) l.push_back(w->List3.list(i));
        return l;
    };
    const std::vector<std::string> withTrials = lines();
    // Without the trials, on the same data: the values of the last run.
    Tick(w->Check5, 0);
    Press(w->Command4);
    EXPECT_EQ(lines(), withTrials);
    // After another read the trial columns stay empty.
    Read("again.csv");
    for (const char* s : {"a", "b", "c"}) Choose(s);
    Press(w->Command4);
    int empty = 0;
    for (int i = 0; i < w->List3.listCount(); ++i)
        if (w->List3.list(i) == "試行標準偏差の地域平均: ") ++empty;
    EXPECT_EQ(empty, 3);
}

// The log and the weight-search table that cannot be written are told as
// they stay only where a file of that name is there; a folder that holds the
// name is told as such.
TEST_F(PatternCastTest, WriteRefusalsTellWhatIsThere) {
    const PatternTexts& t = JapaneseTexts();
    WriteRaw("there.csv", "mine\r\n");
    EXPECT_EQ(SaveFailedText(t, "there.csv"), std::string(kCannotWriteText) + "there.csv");
    EXPECT_EQ(SaveFailedText(t, "new.csv"), std::string(kCannotMakeText) + "new.csv");
    EXPECT_EQ(SaveFailedText(t, "no/new.csv"), std::string(kNoFolderText) + "no/new.csv");
    EXPECT_EQ(
        SearchFileFailedText(t, "there.csv"),
        "ファイルに書き込めません．ファイルは元のままです．このファイルと，起動したフォルダを書き込めるようにしてください："
        "there.csv");
    EXPECT_EQ(SearchFileFailedText(t, "new.csv"),
              "ファイルを作れません．起動したフォルダを書き込めるようにしてください：new.csv");
    std::filesystem::create_directory("held.csv");
    EXPECT_EQ(SaveFailedText(t, "held.csv"), std::string(kFolderHeldText) + "held.csv");
    EXPECT_EQ(SearchFileFailedText(t, "held.csv"),
              "ファイルを作れません．その名前のフォルダがあります．そのフォルダを移してください：held.csv");
    EXPECT_EQ(SaveFailedText(EnglishTexts(), "held.csv"),
              "Cannot make the log file held.csv: a folder holds that name. Choose another name or folder, or move "
              "that folder");
}

}  // namespace
}  // namespace tv
