/*
 * Drives the menu windows through the shared window test harness, checking them against one table
 * of every menu's caption, end button and rows of button, caption and target window. `isMenu`
 * splits the targets into menus and tool windows, and `StubTool` stands in for each tool window so
 * that pressing a row has something to show. Most tests show a menu, press its buttons through
 * `press`, and read the result from the open windows' class names. Later tests cover ending a menu
 * or the whole program while a tool yields. The last tests check that every control fits its text
 * and that no two controls overlap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/menus.h"
#include "app/registry.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

// One button of a menu: the control's name, the caption it must show, and the class of the window
// a press must show.
struct MenuRow {
    std::string button, caption, target;
};

// One menu window: its class, its window caption, the name of the button that closes it, and its
// rows in the order the tests press them.
struct MenuCase {
    std::string form, caption, endButton;
    std::vector<MenuRow> rows;
};

// Every button of the main window and the menus: its caption and the window
// class it shows.
const std::vector<MenuCase>& menus() {
    // Built once on the first call and returned by reference, so every test reads the same table.
    static const std::vector<MenuCase> cases = {
        {"Form1",
         "Tovelari",
         "Command1",
         {
             {"Command2", "データ入力編集・空の図形の発生", "Form2"},
             {"Command7", "画像ファイルに出力", "VectorOut"},
             {"Command4", "属性値の計算とファイル統合", "Form4"},
             {"Command6", "かたちの情報の変換と計算", "Form5"},
             {"Command5", "その他・応用プログラム", "Form3"},
             {"Command3", "経緯度　電卓", "dentaku"},
         }},
        {"Form2",
         "データ入力・変換",
         "Command8",
         {
             {"Command4", "多数の直交座標点で位置指定", "BmpRead1"},
             {"Command18", "地図の四隅の経緯度で位置指定", "OldmapRead1"},
             {"Command5", "ラスタ画像上にベクトル入力", "VectorIn1"},
             {"Command13", "地点の経緯度を一括変換", "IdoPoint"},
             {"Command6", "ラスタデータ作成", "Form6"},
             {"Command10", "格子点pointデータ作成", "Form7"},
             {"Command14", "ランダムpointデータ作成", "RandPoint"},
             {"Command11", "長方形グリッドのpolygonデータ作成", "Form8"},
             {"Command9", "円形の多角形をひとつ作成", "NewCircle"},
             {"Command22", "国土数値情報　旧テキスト（メッシュ）", "PubGrid"},
             {"Command21", "地形・土地利用XMLメッシュデータ(GML)", "XMLgrid"},
             {"Command2", "国土地理院　「数値地図50mメッシュ　（標高）」　ＣＤ－ＲＯＭ　新版対応", "DEM50m"},
             {"Command3", "北海道地図　GISMAP Terrain 10m メッシュ標高 (HGF) ファイル", "Gismap10m"},
             {"Command12", "USGSによるGTOPO30 世界30秒(1km)メッシュ標高　ファイル", "BinRasterRead"},
             {"Command7", "気象庁　「平年値」 （１ｋｍメッシュ気候統計値） ＣＤ－ＲＯＭ", "Climate"},
             {"Command1", "国土地理院　「細密数値情報　（10mメッシュ土地利用）」　ＣＤ－ＲＯＭ", "LandUse"},
             {"Command15", "国土地理院　10mメッシュ土地利用　　ＣＤ－ＲＯＭ　広域の集計", "LandUse2"},
             {"Command17", "環境省　「植生調査３次メッシュデータ」　全国1km格子点の植生", "Vegetation"},
             {"Command16", "1:2500レベル　国土基盤情報（ファイル，ＣＤ）　　　　ベクトルデータ　　　　", "Kiban2500"},
             {"Command19", "紙地図と類似の色に変換して背景地図に使います", "green25000"},
             {"Command20", "Auto CADのDXFファイルをベクトルファイルに変換", "DXFread"},
         }},
        {"Form3",
         "応用プログラム",
         "Command8",
         {
             {"Command1", "サンプルの自動分類", "ra"},
             {"Command10", "ロジスティック回帰", "LogiReg"},
             {"Command7", "最大値回帰", "MaxReg"},
             {"Command2", "出現個体数の統計検定", "ChiSquare"},
             {"Command9", "図形のランダムサンプリング", "resample"},
             {"Command18", "個体の自動配属", "assignment"},
             {"Command14", "空間領域の統合型クラスター分析", "Cluster"},
             {"Command13", "外来生物侵入順序解析", "PatternCast"},
             {"Command6", "ラインセンサス座標計算", "LineCensus"},
             {"Command15", "重複測定からサンプルリスト作成", "valNumber"},
             {"Command5", "日射環境", "TopoLight"},
             {"Command4", "集水面積と起伏", "Topog"},
             {"Command3", "個体群の拡大過程", "DispSim2"},
             {"Command11", "外来生物分布拡大制御戦略", "EradSim"},
             {"Command12", "散布カーネルの推定", "DispKernel"},
             {"Command19", "地理座標を使わない特殊な解析", "Form9"},
         }},
        {"Form4",
         "属性値の計算とファイル統合",
         "Command2",
         {
             {"Command8", "ラスタ変数の統合と演算", "RasterCalc"},
             {"Command9", "ベクトルファイルの統合", "VectorMerge"},
             {"Command13", "ベクトル属性変数の演算", "VectorCalc"},
             {"Command1", "ベクトルファイルのリストを表に", "ListToTable"},
             {"Command5", "ベクトルファイルの表をリストに", "TableToList"},
             {"Command7", "最近接の観測地点の属性を収集", "nearest"},
             {"Command4", "一定距離内の図形やpixelの属性を集計して図形に", "Form42"},
             {"Command3", "一定距離内の図形やセルの属性を集計してラスタに", "Form45"},
         }},
        {"Form5",
         "形の情報の変換と計算",
         "Command2",
         {
             {"Command15", "等値線作成と領域取得", "Contour"},
             {"Command14", "ベクトル図形のタイプ変更", "VectorType"},
             {"Command12", "座標軸の平行移動と回転", "Translate"},
             {"Command7", "個々の図形の移動と回転", "ObjShift"},
             {"Command9", "同一図形のコピー作成", "CountSpread"},
             {"Command3", "point作成", "Val2Point"},
             {"Command4", "円形polygon作成", "Val2Circle"},
             {"Command1", "point地点のラスタ情報収集", "Form41"},
             {"Command8", "point属性を補間してラスタに", "PointToRaster"},
             {"Command11", "ラスターをタイルpolygonに変換", "RasterToTile"},
             {"Command5", "ベクトル図形の特性値", "Zukeikika"},
             {"Command6", "図形の相互のあいだの距離", "Form44"},
             {"Command10", "不均一な環境での到達時間距離", "MediumDistance"},
         }},
        {"Form9",
         "特殊な解析",
         "Command6",
         {
             {"Command15", "距離尤度分布から地図再構成", "DistToSpace"},
             {"Command16", "頻度からの尤度による傾度分析", "OccurenceToDistance"},
             {"Command17", "一対比較による傾度分析", "OrdinationByComparison"},
             {"Command19", "出現頻度の尤度分布分析", "LikeliDist"},
             {"Command1", "遺伝子頻度から導入個体数推定", "Settler"},
             {"Command7", "類似度　Jaccard CC", "Similarity"},
             {"Command2", "全天写真の自動判読", "Pelunor"},
             {"Command3", "天球を等面積に分割", "glovedv"},
             {"Command5", "天球の輝度分布", "glovebrightness"},
             {"Command4", "葉群解析用レーザースキャナ", "Laser1"},
             {"Command8", "確率計算器", "Probability"},
             {"Command9", "パーセンタイル値のブートストラップ検定", "medbootst"},
         }},
    };
    return cases;
}

// True only for a class listed as a menu's own form (Form1, Form2, Form3, Form4, Form5, Form9).
// Any other target, such as Form6 or VectorOut, counts as a tool window.
bool isMenu(const std::string& cls) {
    for (const auto& m : menus())
        if (m.form == cls) return true;
    return false;
}

// A tool window that keeps a setting and runs a long job that yields.
class StubTool : public Form {
public:
    // Binds the button's Click to the member function, so a scripted or test press runs the
    // yielding job.
    explicit StubTool(std::string cls) : Form(std::move(cls)) {
        Command1.Click = [this] { Command1_Click(); };
    }
    // Yields 100 times and counts the run only once the loop is done. A run cut short by the
    // program's end therefore leaves the counter unchanged.
    void Command1_Click() {
        for (int i = 0; i < 100; ++i) DoEvents();
        ++finishedRuns;
    }
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(CommandButton, Command1)
    // Kept outside the window, which is gone once the program has ended.
    static inline int finishedRuns = 0;
};

// After SetUp, the tool windows that menus name are not registered, as the disabled-button test
// shows. Tests that need them call registerAllTargets first.
class MenusTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterAppForms(App::instance());
    }
    // Every tool window that a menu shows, as a stub.
    void registerAllTargets() {
        // Registers a StubTool factory under each non-menu target. The class name is captured by
        // value, so each factory builds a window of its own class.
        for (const auto& m : menus())
            for (const auto& r : m.rows)
                if (!isMenu(r.target)) {
                    std::string cls = r.target;
                    App::instance().registerForm(cls, [cls] { return std::make_unique<StubTool>(cls); });
                }
    }
    void act(Form* f, const std::function<void()>& fn) { Act(f, fn); }
    Form* show(const std::string& cls) { return Show(cls); }
    // The dynamic_cast yields null when the control is missing or is not a button. The ASSERT then
    // fails with form.button and returns from press alone.
    void press(Form& f, const std::string& button) {
        auto* b = dynamic_cast<CommandButton*>(f.control(button));
        ASSERT_NE(b, nullptr) << f.className() << "." << button;
        // As a user's press: a disabled button takes none.
        act(&f, [&] {
            // The enabled check runs inside act, so a disabled button swallows the press, as a
            // user's click would.
            if (b->enabled()) b->Click();
        });
    }
    // Class names of the open windows in the App's order. The tests read back() as the window
    // opened last.
    std::vector<std::string> open() const {
        std::vector<std::string> names;
        for (Form* f : App::instance().openForms()) names.push_back(f->className());
        return names;
    }
};

// For each menu, checks its caption and each row's caption. It then presses each row and checks
// that the target is shown while the menu stays shown, and that the menu has no unlisted buttons.
TEST_F(MenusTest, EveryButtonHasItsCaptionAndShowsItsWindow) {
    registerAllTargets();
    App& app = App::instance();
    for (const auto& m : menus()) {
        SCOPED_TRACE(m.form);
        Form* menu = show(m.form);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->caption(), m.caption);
        // Starts with the end button so that the check for unlisted buttons at the end accepts it.
        std::set<std::string> listed{m.endButton};
        for (const auto& r : m.rows) {
            SCOPED_TRACE(r.button);
            listed.insert(r.button);
            auto* b = dynamic_cast<CommandButton*>(menu->control(r.button));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->caption(), r.caption);
            EXPECT_TRUE(b->enabled());
            // A target already open before the press is only brought forward, so it need not be
            // the last open window.
            bool wasOpen = app.find(r.target) && app.isShown(*app.find(r.target));
            press(*menu, r.button);
            Form* shown = app.find(r.target);
            ASSERT_NE(shown, nullptr) << "shows " << r.target;
            EXPECT_TRUE(app.isShown(*shown));
            // Showing another menu from here must not close this one.
            EXPECT_TRUE(app.isShown(*menu));
            // The target is the only window the press opened.
            if (!wasOpen) {
                EXPECT_EQ(open().back(), r.target);
            }
        }
        auto* end = dynamic_cast<CommandButton*>(menu->control(m.endButton));
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->caption(), "終了");
        // No buttons beyond those listed.
        for (Control* c : menu->controls())
            if (c->kind() == ControlKind::CommandButton) {
                // count is 0 or 1 for a set, so any button outside the rows and the end button
                // fails here.
                EXPECT_TRUE(listed.count(c->name())) << c->name();
            }
        // Close everything but the main window before the next menu.
        for (Form* f : app.openForms())
            if (f->className() != "Form1") act(f, [&] { app.close(*f); });
    }
}

// Without registerAllTargets, a button is enabled exactly when its target is a menu. In Form1,
// Command2 (to Form2) is enabled and Command7 (to VectorOut) is not. Pressing a disabled button
// must open nothing and show no message.
TEST_F(MenusTest, ButtonsOfWindowsNotBuiltAreDisabledAndDoNothing) {
    for (const auto& m : menus()) {
        SCOPED_TRACE(m.form);
        Form* menu = show(m.form);
        ASSERT_NE(menu, nullptr);
        for (const auto& r : m.rows) {
            auto* b = dynamic_cast<CommandButton*>(menu->control(r.button));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->enabled(), isMenu(r.target)) << r.button;
            if (isMenu(r.target)) continue;
            auto before = open();
            press(*menu, r.button);
            EXPECT_EQ(open(), before) << r.button;
            EXPECT_TRUE(messages.shown.empty());
        }
        EXPECT_TRUE(menu->control(m.endButton)->enabled());
    }
}

// With the full registration, every target a menu lists must exist and every button must be
// enabled.
TEST_F(MenusTest, EveryButtonOfTheProgramIsEnabled) {
    // The program's own registration: every window a menu names is built.
    RegisterAllForms(App::instance());
    for (const auto& m : menus()) {
        SCOPED_TRACE(m.form);
        Form* menu = show(m.form);
        ASSERT_NE(menu, nullptr);
        for (const auto& r : m.rows) {
            EXPECT_TRUE(App::instance().hasForm(r.target)) << r.target;
            EXPECT_TRUE(menu->control(r.button)->enabled()) << r.button;
        }
    }
}

// Form4's Command13 targets VectorCalc. Registering VectorCalc while Form4 is open is not enough;
// the button turns enabled only after Form4 closes and loads again.
TEST_F(MenusTest, AWindowRegisteredLaterIsOfferedWhenTheMenuLoadsAgain) {
    show("Form1");
    Form* menu = show("Form4");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->control("Command13")->enabled());
    act(menu, [&] { App::instance().close(*menu); });
    App::instance().registerForm("VectorCalc", [] { return std::make_unique<StubTool>("VectorCalc"); });
    menu = show("Form4");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->control("Command13")->enabled());
}

// The second round of presses must reuse both windows. Text1 still reading "kept" shows the tool
// was not rebuilt, and the open list stays at three windows.
TEST_F(MenusTest, PressingAMenuButtonTwiceBringsTheSameWindowForwardUnchanged) {
    registerAllTargets();
    App& app = App::instance();
    Form* main = show("Form1");
    press(*main, "Command4");
    Form* menu = app.find("Form4");
    ASSERT_NE(menu, nullptr);
    press(*menu, "Command7");
    auto* tool = app.find<StubTool>("nearest");
    ASSERT_NE(tool, nullptr);
    act(tool, [&] { tool->Text1.setText("kept"); });
    press(*main, "Command4");
    press(*menu, "Command7");
    EXPECT_EQ(app.find("Form4"), menu);
    EXPECT_EQ(app.find<StubTool>("nearest"), tool);
    EXPECT_EQ(tool->Text1.text(), "kept");
    EXPECT_EQ(open(), (std::vector<std::string>{"Form1", "Form4", "nearest"}));
}

// Form3's Command8 is its end button. It closes Form3 alone, leaving Form9 (shown by Command19)
// and DispSim2 (shown by Command3) open, and the program keeps running.
TEST_F(MenusTest, EndOfAMenuClosesThatMenuAlone) {
    registerAllTargets();
    App& app = App::instance();
    Form* main = show("Form1");
    press(*main, "Command5");
    Form* form3 = app.find("Form3");
    ASSERT_NE(form3, nullptr);
    press(*form3, "Command19");
    press(*form3, "Command3");
    press(*form3, "Command8");
    EXPECT_EQ(app.find("Form3"), nullptr);
    EXPECT_EQ(open(), (std::vector<std::string>{"Form1", "Form9", "DispSim2"}));
    EXPECT_FALSE(app.ended());
    // Form9's own end closes it alone too.
    press(*app.find("Form9"), "Command6");
    EXPECT_EQ(open(), (std::vector<std::string>{"Form1", "DispSim2"}));
    EXPECT_FALSE(app.ended());
}

TEST_F(MenusTest, MainWindowLoadSetsTheMissingValueText) {
    Form* main = show("Form1");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->missvalue, "null");
}

// The yield hook runs on each DoEvents of the tool's loop, and the third one presses the main
// window's end. The tool's click must then unwind without yielding again: the hook runs exactly
// three times and the run is never counted.
TEST_F(MenusTest, MainWindowEndStopsARunningToolAndEndsTheProgram) {
    registerAllTargets();
    App& app = App::instance();
    Form* main = show("Form1");
    press(*main, "Command6");
    press(*app.find("Form5"), "Command15");
    auto* tool = app.find<StubTool>("Contour");
    ASSERT_NE(tool, nullptr);
    // The user presses "終了" of the main window while the tool yields.
    int yields = 0;
    app.setYieldHook([&] {
        if (++yields == 3) press(*main, "Command1");
    });
    // The counter is static, so it is reset here before this test's run.
    StubTool::finishedRuns = 0;
    act(tool, [&] { tool->Command1.Click(); });
    EXPECT_TRUE(app.ended());
    EXPECT_TRUE(app.openForms().empty());
    EXPECT_EQ(yields, 3);
    EXPECT_EQ(StubTool::finishedRuns, 0);
}

// What the desktop program draws: every control inside its window, none over
// another, every text with room for its lines, every button caption on one line.
TEST_F(MenusTest, ControlsFitTheirTextsAndDoNotOverlap) {
    // Edges in twips, with right and bottom one past the control. The overlap test below relies on
    // this.
    struct Box {
        const Control* c;
        int l, t, r, b;
    };
    for (const auto& m : menus()) {
        SCOPED_TRACE(m.form);
        Form* f = show(m.form);
        ASSERT_NE(f, nullptr);
        std::vector<Box> boxes;
        for (const Control* c : f->controls()) {
            Box x{c, c->left(), c->top(), c->left() + c->width(), c->top() + c->height()};
            EXPECT_GE(x.l, 0) << c->name();
            EXPECT_GE(x.t, 0) << c->name();
            // Borders and title bar take about 120 and 480 twips of the window.
            EXPECT_LE(x.r, f->width() - 120) << c->name();
            EXPECT_LE(x.b, f->height() - 480) << c->name();
            // A label must be tall enough for its caption wrapped at the label's width.
            if (c->kind() == ControlKind::Label) {
                EXPECT_GE(c->height(), WrappedHeightTwips(c->caption(), c->width(), c->fontSize()))
                    << c->name() << " " << c->caption();
            }
            if (c->kind() == ControlKind::CommandButton) {
                // A button needs its caption's one-line width plus 240 twips, and one line's
                // height plus 60.
                EXPECT_GE(c->width(), TextWidthTwips(c->caption(), c->fontSize()) + 240) << c->name();
                EXPECT_GE(c->height(), LineHeightTwips(c->fontSize()) + 60) << c->name();
            }
            // Every control, of every kind, must carry a non-empty caption.
            EXPECT_FALSE(c->caption().empty()) << c->name();
            boxes.push_back(x);
        }
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& a = boxes[i];
                const Box& b = boxes[j];
                // Strict comparisons let boxes share an edge. With a.r = 1200 and b.l = 1200, b.l
                // < a.r is false, so the two boxes do not overlap.
                bool overlap = a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
                EXPECT_FALSE(overlap) << a.c->name() << " and " << b.c->name();
            }
    }
}

// Widths count a full-width character as two half-width ones. A wrap width exactly equal to the
// text's width gives one line, and one twip less gives two. Empty text still takes one line.
TEST(TextExtent, FullWidthCountsTwiceAndLabelsWrap) {
    EXPECT_EQ(TextWidthTwips("ab"), TextWidthTwips("a") * 2);
    EXPECT_EQ(TextWidthTwips("あ"), TextWidthTwips("ab"));
    // Half-width kana count as half.
    EXPECT_EQ(TextWidthTwips("ｱ"), TextWidthTwips("a"));
    EXPECT_EQ(TextWidthTwips(""), 0);
    EXPECT_GT(TextWidthTwips("Tovelari", 24), TextWidthTwips("Tovelari"));
    int one = LineHeightTwips();
    int w = TextWidthTwips("あいうえお");
    EXPECT_EQ(WrappedHeightTwips("あいうえお", w), one);
    EXPECT_EQ(WrappedHeightTwips("あいうえお", w - 1), 2 * one);
    EXPECT_EQ(WrappedHeightTwips("", 1000), one);
    // A broken UTF-8 tail neither reads past the text nor hangs.
    EXPECT_GT(TextWidthTwips(std::string("a\xE3\x81")), 0);
}

}  // namespace
}  // namespace tv
