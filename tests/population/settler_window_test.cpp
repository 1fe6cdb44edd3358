/*
 * Exercises the Settler window through the WindowTest harness. SetUp gives each test a shown
 * window whose Text1 names a small Shift-JIS allele table with CRLF line ends, and reseeds random
 * with 17 so run output repeats. Tests set boxes through Act, press buttons, and compare List1
 * with expected lines or with an earlier run.
 */
#include "population/settler_window.h"

#include <gtest/gtest.h>

#include "core/numform.h"
#include "platform/random.h"
#include "tests/support/layout_check.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testing::Crlf;

class SettlerTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The form is registered under the same name Show is given, so registration must come
        // first.
        App::instance().registerForm<Settler>("Settler");
        w = Show<Settler>("Settler");
        // A fatal failure here makes gtest skip the test body, so tests may use w freely.
        ASSERT_NE(w, nullptr);
        // Two loci with two haplotypes each: 16SrRNA has one genome per individual, Aca14 has two.
        WriteSjis("alleles.csv", Crlf({"個体あたりゲノム数,遺伝子座名$,ハプロタイプ名$,母集団発見数,移住先発見数",
                                       "1,16SrRNA,タイプA,54,59", "1,16SrRNA,タイプB,46,41", "2,Aca14,Aca14_203,29,9",
                                       "2,Aca14,Aca14_205,21,7"}));
        Set(w->Text1, "alleles.csv");
        // A fixed seed: the clock seeding of each run leaves it alone.
        SeedRandom(17);
    }
    void TearDown() override {
        SeedRandom(17, false);
        WindowTest::TearDown();
    }
    void Set(TextBox& box, const std::string& text) {
        Act(w, [&] { box.setText(text); });
    }
    // Copies List1 from index 0 to listCount() - 1; an empty list gives an empty vector.
    std::vector<std::string> List() const {
        std::vector<std::string> v;
        for (int i = 0; i < w->List1.listCount(); ++i) v.push_back(w->List1.list(i));
        return v;
    }
    Settler* w = nullptr;
};

TEST_F(SettlerTest, LoadValuesAndLayout) {
    EXPECT_EQ(w->caption(), "遺伝子頻度から初期導入個体数を求める");
    EXPECT_EQ(w->Text3.text(), "1000");
    EXPECT_EQ(w->Text4.text(), "1");
    EXPECT_EQ(w->Text5.text(), "200");
    EXPECT_EQ(w->Text6.text(), "100");
    EXPECT_EQ(w->Text7.text(), "10000");
    EXPECT_EQ(w->Text2.text(), "SettlerPopulation.csv");
    EXPECT_EQ(w->Check2.value(), 1);
    EXPECT_EQ(w->Check3.value(), 0);
    EXPECT_TRUE(w->Option2.value());
    EXPECT_FALSE(w->Option1.value());
    EXPECT_EQ(w->Command1.caption(), "実行");
    testing::ExpectLayoutFits(*w);
}

// Mode A runs one repetition, and the box keeps the 1; the list holds the
// heading, the loci, the header and one line per founder number.
TEST_F(SettlerTest, RunInModeAWithEnumeration) {
    Act(w, [&] { w->Option1.setValue(true); });
    Set(w->Text5, "3");
    Press(w->Command1);
    EXPECT_TRUE(Shown().empty());
    // Mode A leaves 1 in Text6 in place of the earlier value of 3.
    EXPECT_EQ(w->Text6.text(), "1");
    const std::vector<std::string> list = List();
    // Eighteen lines come before the founder lines, and Text5 = 3 adds founder numbers 1 to 3, so
    // the list has 21 lines.
    ASSERT_EQ(list.size(), 21u);
    EXPECT_EQ(list[3], "遺伝子座数： 2");
    // With one founder, every one of the six columns holds -1E+300.
    EXPECT_EQ(list[18], " 1, -1E+300, -1E+300, -1E+300, -1E+300, -1E+300, -1E+300");
    EXPECT_EQ(list[19].substr(0, 4), " 2, ");
    EXPECT_NEAR(LeadingNumber(list[19].substr(4)), -7.36446519870886, 1e-12);
    EXPECT_EQ(w->Label11.caption(), "終了");
    EXPECT_EQ(w->Label10.caption(), "移住個体数： 3");
    EXPECT_EQ(w->Command1.caption(), "実行");
    EXPECT_TRUE(w->Command1.enabled());
}

// A run reads its settings once: boxes and options changed while it yields
// change nothing in its results.
TEST_F(SettlerTest, SettingsAreReadOnceAtTheStart) {
    Act(w, [&] { w->Check2.setValue(0); });
    Set(w->Text3, "50");
    Set(w->Text5, "2");
    Set(w->Text6, "3");
    Set(w->Text7, "20");
    Press(w->Command1);
    const std::vector<std::string> quiet = List();
    ASSERT_EQ(quiet.size(), 20u);

    // Reseeding gives the second run the same draws, so any difference could only come from the
    // changes the hook makes.
    SeedRandom(17);
    App::instance().setYieldHook([this] {
        w->Text6.setText("7");
        w->Text7.setText("1");
        w->Text5.setText("9");
        w->Option1.setValue(true);
        w->Check2.setValue(1);
    });
    Press(w->Command1);
    // Clearing the hook keeps later presses from rewriting the boxes.
    App::instance().setYieldHook({});
    EXPECT_EQ(List(), quiet);
}

TEST_F(SettlerTest, RefusalsGiveTheButtonBack) {
    Set(w->Text5, "2");
    Press(w->Command1);
    const std::vector<std::string> before = List();
    ASSERT_FALSE(before.empty());
    // A box without a number: nothing runs, the list stays.
    Set(w->Text4, "x");
    Press(w->Command1);
    // The range in the message ends at the largest 32-bit int.
    EXPECT_EQ(Shown().back(), "「考慮する個体数の範囲（下限）」には1から2147483647までの半角の数を入れてください");
    EXPECT_EQ(List(), before);
    EXPECT_TRUE(w->Command1.enabled());
    // A missing table: the message after the heading lines.
    Set(w->Text4, "1");
    Set(w->Text1, "none.csv");
    Press(w->Command1);
    EXPECT_EQ(Shown().back(), "ファイルを開けません：none.csv");
    // The run stops after the three heading lines.
    EXPECT_EQ(List().size(), 3u);
    EXPECT_EQ(w->Command1.caption(), "実行");
    EXPECT_TRUE(w->Command1.enabled());
}

TEST_F(SettlerTest, SaveWritesTheList) {
    Set(w->Text5, "2");
    Press(w->Command1);
    Press(w->Command2);
    EXPECT_EQ(w->Label11.caption(), "保存終了");
    std::string expected;
    // The file must hold each list line followed by CRLF, read back as UTF-8.
    for (const std::string& l : List()) expected += l + "\r\n";
    EXPECT_EQ(ReadUtf8("SettlerPopulation.csv"), expected);
}

}  // namespace
}  // namespace tv
