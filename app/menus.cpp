/*
 * Lays out the main window and the menu windows in twips and wires each menu button to show one
 * window class by name. Text extents are estimated by counting half-width units in the UTF-8 text,
 * and line heights come from the point size. Column keeps a running top edge, and each heading,
 * text, note, category or button it places moves that edge down by the control's height plus a
 * gap. A form constructor places its title, then builds its columns, each starting from an earlier
 * column's right or bottom edge. It calls finishLayout last, because that call measures every
 * control already placed to position the end button and size the window. On each load, Form_Load
 * enables a menu button only if the App knows its target class.
 */
#include "app/menus.h"

#include <algorithm>
#include <cmath>

#include "app/registry.h"
#include "platform/app.h"

namespace tv {

namespace {

// Used wherever a size of 0 or less is passed.
constexpr double kDefaultPoints = 9;
constexpr double kTitlePoints = 12;
constexpr double kHeadingPoints = 10;

// All positions and sizes in this file are twips, 20 to a point.
constexpr int kMargin = 240;  // window edge to the controls
constexpr int kTopRow = 120;  // title and "終了" along the top edge
constexpr int kButtonHeight = 390;
constexpr int kEndButtonWidth = 975;
// 120 + 390 + 240 = 750: columns start 240 twips below the bottom of the top-row buttons.
constexpr int kColumnTop = kTopRow + kButtonHeight + 240;
constexpr int kColumnGap = 360;
constexpr int kNoteIndent = 180;

// A size of 0 or a negative size means 9 pt.
double pointsOr(double points) { return points > 0 ? points : kDefaultPoints; }

// Length of the UTF-8 sequence that starts with byte c.
std::size_t sequenceLength(unsigned char c) {
    // A continuation byte (0x80..0xBF) or a byte from 0xF8 up counts as a one-byte sequence, so
    // malformed text still advances.
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

// Half-width units: 1 for ASCII and half-width kana, 2 for everything else.
int widthUnits(const std::string& text) {
    int units = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The length is clamped to the bytes that remain, so a sequence cut off at the end is
        // never read past. A three-byte lead with only two bytes left gives n = 2 and counts as
        // full width.
        std::size_t n = std::min(sequenceLength(c), text.size() - i);
        // Every one-byte sequence, ASCII or stray, counts as half width; of the longer ones only
        // the three-byte range checked below can be.
        bool half = n == 1;
        if (n == 3) {
            // U+FF61..U+FF9F, EF BD A1..EF BE 9F
            auto b1 = static_cast<unsigned char>(text[i + 1]);
            auto b2 = static_cast<unsigned char>(text[i + 2]);
            half = c == 0xEF && ((b1 == 0xBD && b2 >= 0xA1) || (b1 == 0xBE && b2 <= 0x9F));
        }
        // Example: "Aｱあ" is 1 + 1 + 2 = 4 units.
        units += half ? 1 : 2;
        i += n;
    }
    return units;
}

}  // namespace

// Goes through App::show, so the class name must match a name passed to registerForm.
void MenuShow(const std::string& className) { App::instance().show(className); }

// Each half-width unit is round(points × 10) twips. At 9 pt that is 90, and "Tovelari" (8 units)
// at 24 pt is 8 × 240 = 1920 twips.
int TextWidthTwips(const std::string& text, double points) {
    // A half-width character is 0.5 em (10 twips a point) in the
    // fixed-width Japanese fonts the windows use.
    int perUnit = static_cast<int>(std::lround(pointsOr(points) * 10));
    return widthUnits(text) * perUnit;
}

// One and a half times the point size, rounded up: 9 pt gives 270 twips, 10 pt 300, 12 pt 360, 14
// pt 420 and 24 pt 720.
int LineHeightTwips(double points) { return static_cast<int>(std::ceil(pointsOr(points) * 20 * 1.5)); }

int WrappedHeightTwips(const std::string& text, int width, double points) {
    int w = TextWidthTwips(text, points);
    // Lines are the width rounded up to whole multiples of `width`, and never fewer than one. A
    // width of 0 or less means one line. At 9 pt, 44 full-width characters are 7920 twips and fit
    // one 7920-wide line; 45 take two.
    int lines = width > 0 ? std::max(1, (w + width - 1) / width) : 1;
    return lines * LineHeightTwips(points);
}

// ---------------------------------------------------------------------------

MenuForm::MenuForm(std::string className) : Form(std::move(className)) {}

// Runs on every load, so a button's enabled state follows whether the App has the target class at
// that moment.
void MenuForm::Form_Load() {
    App& app = App::instance();
    // The stored pointers are to this form's own member controls, so they stay valid as long as
    // the form exists.
    for (auto& [button, target] : menuButtons_) button->setEnabled(app.hasForm(target));
}

void MenuForm::menuButton(CommandButton& button, const std::string& caption, const std::string& target) {
    button.setCaption(caption);
    // The target is captured by value, because the caller's string is gone by the time the button
    // is clicked.
    button.Click = [target] { MenuShow(target); };
    menuButtons_.emplace_back(&button, target);
}

// Unloads only this form; App's other open forms are not touched here.
void MenuForm::CloseMenu() { unload(); }

void MenuForm::placeTitle(Label& title, const std::string& text, double points) {
    // Titles default to 12 pt, not the 9 pt that other texts use.
    if (points <= 0) points = kTitlePoints;
    title.setCaption(text);
    title.setFont(points, true);
    // One line high, and 120 twips wider than the estimate so that the last character is not
    // clipped.
    title.move(kMargin, kTopRow, TextWidthTwips(text, points) + 120, LineHeightTwips(points));
}

// Must run after every other control is placed, because it measures all of them.
void MenuForm::finishLayout(CommandButton& endButton) {
    int right = 0, bottom = 0, topRowRight = 0;
    for (Control* c : controls()) {
        // The end button's own earlier position must not count toward the extents it is placed by.
        if (c == &endButton) continue;
        right = std::max(right, c->left() + c->width());
        bottom = std::max(bottom, c->top() + c->height());
        // A control whose top is above 510 (kTopRow + kButtonHeight) shares the top row with the
        // title, so the end button must start to the right of it.
        if (c->top() < kTopRow + kButtonHeight) topRowRight = std::max(topRowRight, c->left() + c->width());
    }
    // The end button sits flush with the columns' right edge unless that would overlap the top
    // row. Example: with the columns ending at 10000 and the title at 5000, left = max(9025, 5360)
    // = 9025.
    int left = std::max(right - kEndButtonWidth, topRowRight + kColumnGap);
    endButton.setCaption("終了");
    endButton.move(left, kTopRow, kEndButtonWidth, kButtonHeight);
    // If the top row pushed the end button beyond the columns, the window widens to hold it.
    right = std::max(right, left + kEndButtonWidth);
    const Screen& screen = App::instance().screen;
    // The size adds the margin on the right and bottom plus the App screen's frame allowance on
    // each axis.
    setSize(right + kMargin + screen.frameTwipsX, bottom + kMargin + screen.frameTwipsY);
}

// top_ is kept to tell whether anything has been placed in the column yet.
MenuForm::Column::Column(MenuForm& form, int left, int top, int width)
    : form_(form), left_(left), y_(top), width_(width), top_(top) {}

// Moves the running top edge down by the control's height plus the gap asked for.
void MenuForm::Column::place(Control& c, int left, int width, int height, int gapAfter) {
    c.move(left, y_, width, height);
    y_ += height + gapAfter;
}

MenuForm::Column& MenuForm::Column::heading(Label& label, const std::string& text) {
    // A heading gets 180 extra twips above it, except as the first item of the column.
    if (y_ > top_) y_ += 180;
    label.setCaption(text);
    label.setFont(kHeadingPoints, true);
    // The heading's height is measured at its own 10 pt, so a long heading wraps correctly.
    place(label, left_, width_, WrappedHeightTwips(text, width_, kHeadingPoints), 60);
    afterNote_ = false;
    return *this;
}

MenuForm::Column& MenuForm::Column::text(Label& label, const std::string& text) {
    label.setCaption(text);
    // Plain text is measured at the default 9 pt across the full column width.
    place(label, left_, width_, WrappedHeightTwips(text, width_), 60);
    afterNote_ = false;
    return *this;
}

MenuForm::Column& MenuForm::Column::button(CommandButton& button, const std::string& caption, const std::string& target,
                                           int height) {
    // 120 extra twips after a note separate the next button from the notes of the button above.
    if (afterNote_) y_ += 120;
    // A height of 0 or less means the standard 390 twips.
    if (height <= 0) height = kButtonHeight;
    form_.menuButton(button, caption, target);
    button.move(left_ + buttonIndent_, y_, width_ - buttonIndent_, height);
    // The next item goes below whichever is lower, this button or the category label beside it, so
    // a tall category text cannot overlap. The category bottom applies to this one button only,
    // and is then cleared.
    y_ = std::max(y_ + height, categoryBottom_) + 60;
    categoryBottom_ = 0;
    afterNote_ = false;
    return *this;
}

MenuForm::Column& MenuForm::Column::note(Label& label, const std::string& text) {
    label.setCaption(text);
    // Notes are indented by 180 and narrowed by the same amount. They have no gap after them, so
    // consecutive notes touch.
    int width = width_ - kNoteIndent;
    place(label, left_ + kNoteIndent, width, WrappedHeightTwips(text, width), 0);
    afterNote_ = true;
    return *this;
}

MenuForm::Column& MenuForm::Column::category(Label& label, const std::string& text) {
    if (afterNote_) y_ += 120;
    afterNote_ = false;
    // The category label fills the button indent less a 60-twip gap; with Form2's indent of 2400
    // that is 2340 twips.
    int width = buttonIndent_ - 60;
    int height = WrappedHeightTwips(text, width);
    label.setCaption(text);
    label.move(left_, y_, width, height);
    // The running top is not moved, so the next button starts level with this label; its bottom is
    // kept for that button instead.
    categoryBottom_ = y_ + height;
    return *this;
}

MenuForm::Column& MenuForm::Column::moveDownTo(int top) {
    // Never moves the column up.
    y_ = std::max(y_, top);
    return *this;
}

// ---------------------------------------------------------------------------

Form1::Form1() : MenuForm("Form1") {
    setCaption("Tovelari");
    // The main window's title is 14 pt, not the 12 pt default.
    placeTitle(Label1, "教育・研究・市民アセスメント用　空間情報システム", 14);

    // The product name, large, and once more at its right.
    const std::string product = "Tovelari";
    // The product name starts 180 twips below the title.
    int nameTop = Label1.top() + Label1.height() + 180;
    Label2.setCaption(product);
    Label2.setFont(24, true);
    Label2.move(2 * kMargin, nameTop, TextWidthTwips(product, 24) + 120, LineHeightTwips(24));
    Label3.setCaption(product);
    Label3.setFont(12);
    // The top is offset by 720 − 360 = 360 twips, so the 12 pt name's line bottom lines up with
    // the 24 pt name's line bottom.
    Label3.move(Label2.left() + Label2.width() + kMargin, nameTop + LineHeightTwips(24) - LineHeightTwips(12),
                TextWidthTwips(product, 12) + 120, LineHeightTwips(12));

    // 44 full-width characters a line: the runs of full-width blanks in the
    // requests then fall at the line ends, as they are meant to.
    Column texts(*this, 2 * kMargin, nameTop + LineHeightTwips(24) + 240, 7920);
    // The width 7920 is 44 full-width characters × 2 units × 90 twips at 9 pt.
    texts.text(Label4, "・直交座標による図形処理．座標系は中学校の数学と同じ")
        .text(Label5, "・最小限の機能を提供．ファイルから入力してファイルに書出")
        .text(Label6, "・Excelや統計ソフトなどの他のソフトとの連携を目指す")
        .text(Label7, "・ベクトル図形（点，折線，多角形）とラスタ（画像，メッシュ値）")
        .heading(Label8, "お願い")
        .text(
            Label9,
            "１．ファイル上書きの場合も警告しません．データの頻繁なバックアップをおすすめします．　　　計算中もロックしていませんがパラメータは変更しないでください．また，プログラム中で　　　自動的に新規作成される変数名の重複チェックは行っていません．")
        .text(
            Label10,
            "３．このシステムを使用してレポートや論文などを作成した場合は，いちおうその旨を文中に　　　　　記載しておいてください．")
        .text(Label11, "４．このシステムを利用した場合の損害は補償できないので自己責任での使用をお願いします．");

    // Main-menu buttons are 450 twips high instead of the standard 390.
    const int menuHeight = 450;
    // The menu buttons start 300 twips below the last line of text.
    Column menus(*this, 2 * kMargin, texts.bottom() + 300, 3600);
    menus.button(Command2, "データ入力編集・空の図形の発生", "Form2", menuHeight)
        .button(Command7, "画像ファイルに出力", "VectorOut", menuHeight)
        .button(Command4, "属性値の計算とファイル統合", "Form4", menuHeight)
        .button(Command6, "かたちの情報の変換と計算", "Form5", menuHeight)
        .button(Command5, "その他・応用プログラム", "Form3", menuHeight);

    // The calculator button is placed by hand rather than through a Column. It is right-aligned
    // with the text column and level with the last menu button, Command5.
    menuButton(Command3, "経緯度　電卓", "dentaku");
    Command3.move(texts.right() - 2400, Command5.top(), 2400, menuHeight);

    TV_CLICKS(Command1)
    finishLayout(Command1);
}

void Form1::Form_Load() {
    // The base call enables the menu buttons first. Then missvalue, a field of the form that the
    // script's "print FORM.missvalue" reads, is set to "null" on every load.
    MenuForm::Form_Load();
    missvalue = "null";
}

// Ends the whole App, not just this window; the script driver stops reading lines once the App has
// ended.
void Form1::Command1_Click() { App::instance().end(); }

// ---------------------------------------------------------------------------

Form2::Form2() : MenuForm("Form2") {
    setCaption("データ入力・変換");
    placeTitle(Label1, "データ入力・編集");

    // Every menu's first column starts at kColumnTop, below the title row.
    Column left(*this, kMargin, kColumnTop, 4080);
    left.heading(Label2, "画像をGISのファイルに");
    left.text(Label3, "24bitBMP画像ファイル　→　ラスタファイル");
    left.button(Command4, "多数の直交座標点で位置指定", "BmpRead1");
    left.note(Label4, "平面直角座標やUTM座標，自分の調査プロットの座標系など");
    left.button(Command18, "地図の四隅の経緯度で位置指定", "OldmapRead1");
    left.note(Label5, "任意の投影法の地図を読み込む");
    left.heading(Label6, "画面上のベクトル入力と編集");
    left.button(Command5, "ラスタ画像上にベクトル入力", "VectorIn1");
    left.note(Label7, "ノードをマウス入力");
    left.heading(Label8, "GPS等の経緯度地点データの読込");
    left.button(Command13, "地点の経緯度を一括変換", "IdoPoint");
    left.note(Label9, "CSV外部ファイルからベクトルファイルに変換");

    // Each further column starts kColumnGap (360 twips) right of the previous column's right edge.
    Column middle(*this, left.right() + kColumnGap, kColumnTop, 3840);
    middle.heading(Label10, "プローブ用の新規データの発生");
    middle.text(Label11, "一定値をもつファイルを新しく発生させて以後の処理に利用する");
    middle.button(Command6, "ラスタデータ作成", "Form6");
    middle.button(Command10, "格子点pointデータ作成", "Form7");
    middle.button(Command14, "ランダムpointデータ作成", "RandPoint");
    middle.button(Command11, "長方形グリッドのpolygonデータ作成", "Form8");
    middle.button(Command9, "円形の多角形をひとつ作成", "NewCircle");

    Column right(*this, middle.right() + kColumnGap, kColumnTop, 9840);
    // The indent must be set before the first category, because a category's width is derived from
    // it.
    right.setButtonIndent(2400);
    right.heading(Label12, "市販・公共データなどの読込");
    right.category(Label13, "標準地域メッシュ");
    right.button(Command22, "国土数値情報　旧テキスト（メッシュ）", "PubGrid");
    right.category(Label14, "XMLメッシュ");
    right.button(Command21, "地形・土地利用XMLメッシュデータ(GML)", "XMLgrid");
    right.category(Label15, "地  形");
    right.button(Command2, "国土地理院　「数値地図50mメッシュ　（標高）」　ＣＤ－ＲＯＭ　新版対応", "DEM50m");
    right.button(Command3, "北海道地図　GISMAP Terrain 10m メッシュ標高 (HGF) ファイル", "Gismap10m");
    right.button(Command12, "USGSによるGTOPO30 世界30秒(1km)メッシュ標高　ファイル", "BinRasterRead");
    right.category(Label16, "気  候");
    right.button(Command7, "気象庁　「平年値」 （１ｋｍメッシュ気候統計値） ＣＤ－ＲＯＭ", "Climate");
    right.category(Label17, "土地利用");
    right.button(Command1, "国土地理院　「細密数値情報　（10mメッシュ土地利用）」　ＣＤ－ＲＯＭ", "LandUse");
    right.button(Command15, "国土地理院　10mメッシュ土地利用　　ＣＤ－ＲＯＭ　広域の集計", "LandUse2");
    right.button(Command17, "環境省　「植生調査３次メッシュデータ」　全国1km格子点の植生", "Vegetation");
    right.category(Label18, "道路・河川・市町村界など");
    right.button(Command16, "1:2500レベル　国土基盤情報（ファイル，ＣＤ）　　　　ベクトルデータ　　　　", "Kiban2500");
    right.category(Label19, "CD版2万5千地図画像の色変換");
    right.button(Command19, "紙地図と類似の色に変換して背景地図に使います", "green25000");
    right.category(Label20, "他のソフトのデータ");
    right.button(Command20, "Auto CADのDXFファイルをベクトルファイルに変換", "DXFread");

    // The end button is wired directly rather than through menuButton, so Form_Load never disables
    // it.
    Command8.Click = [this] { CloseMenu(); };
    finishLayout(Command8);
}

Form3::Form3() : MenuForm("Form3") {
    setCaption("応用プログラム");
    placeTitle(Label1, "その他の応用プログラム");

    Column left(*this, kMargin, kColumnTop, 4200);
    left.heading(Label2, "統　計");
    left.button(Command1, "サンプルの自動分類", "ra");
    left.note(Label3, "ベクトルファイルの属性変数を使ったサンプル（図形）の分割型のクラスター分析");
    left.note(Label4, "入力・出力：　同一のベクトルファイル");
    left.button(Command10, "ロジスティック回帰", "LogiReg");
    left.note(Label5, "生物が出現する確率を環境要因から予測するモデルを作る．");
    left.note(Label6, "入力：ベクトルファイル");
    left.button(Command7, "最大値回帰", "MaxReg");
    left.note(Label7, "最大値（あるいは最小値）をもっともうまく説明できる変数を探索する．");
    left.note(Label8, "入力：ベクトルファイル");
    left.button(Command2, "出現個体数の統計検定", "ChiSquare");
    left.note(Label9, "ベクトルファイルの属性変数を使ったχ２乗検定．ひとつの図形がひとつのカテゴリになる．");
    left.note(Label10, "入力：　ベクトルファイル");
    left.button(Command9, "図形のランダムサンプリング", "resample");
    left.note(Label11, "図形をランダムサンプリングして新しいファイルを作る．");
    left.note(Label12, "入力・出力：　ベクトルファイル");
    left.button(Command18, "個体の自動配属", "assignment");
    left.note(Label13, "生息地での個体の存在確率と，生息地の個体数の上下限から，個体を生息地に配属．");
    left.note(Label14, "入力：ベクトルファイル");

    // Starts level with the left column's first button, not at kColumnTop, so the two columns'
    // first buttons line up below the left heading.
    Column middle(*this, left.right() + kColumnGap, Command1.top(), 4200);
    middle.button(Command14, "空間領域の統合型クラスター分析", "Cluster");
    middle.note(Label15, "図形の属性による空間グリッドのクラスター化");
    middle.note(Label16, "入力・出力：　ベクトルファイル");
    middle.button(Command13, "外来生物侵入順序解析", "PatternCast");
    middle.note(Label17, "外来生物の過去の分布拡大データをもとに新しい外来生物の分布拡大を予測する．");
    middle.note(Label18, "入力・出力：　ベクトルファイル");
    middle.heading(Label19, "野外調査支援");
    middle.button(Command6, "ラインセンサス座標計算", "LineCensus");
    middle.note(Label20, "ライン（折れ線）沿いの距離と，ラインから左右に離れる距離から個体の地点の座標を計算");
    middle.button(Command15, "重複測定からサンプルリスト作成", "valNumber");
    middle.note(Label21, "地点１, 種A, D1, D2, D3");
    middle.note(Label22, "のようなデータをD1～D3ごとの行に分離");
    middle.heading(Label23, "地形環境の解析");
    middle.button(Command5, "日射環境", "TopoLight");
    middle.note(Label24, "メッシュ標高データをもとに，太陽位置と日陰分布から地表の受光量を計算．");
    middle.button(Command4, "集水面積と起伏", "Topog");
    middle.note(Label25, "メッシュ標高データをもとに集水面積やラプラシアンなどをもとめる．");

    Column right(*this, middle.right() + kColumnGap, kColumnTop, 4200);
    right.heading(Label26, "メタ個体群シミュレーション");
    right.button(Command3, "個体群の拡大過程", "DispSim2");
    right.note(
        Label27,
        "パッチ状の生息地でパッチ間の移住を行いながら分布域を拡大してゆくシミュレーション．住みつき関数にはロジスティック関数を使用．");
    right.button(Command11, "外来生物分布拡大制御戦略", "EradSim");
    right.note(
        Label28,
        "地域個体群を検出し，個体群を除去する全ての個体群の組み合わせの中から最もコストパフォーマンスの良いパターンを得る．");
    right.button(Command12, "散布カーネルの推定", "DispKernel");
    right.note(
        Label29,
        "種子トラップなどのデータから散布カーネルを決定．平均密度は距離の指数関数，誤差はポアソン分布を仮定して最尤推定．");
    // The last button goes 120 twips below whichever of the other two columns ends lower.
    right.moveDownTo(std::max(left.bottom(), middle.bottom()) + 120);
    right.button(Command19, "地理座標を使わない特殊な解析", "Form9");

    Command8.Click = [this] { CloseMenu(); };
    finishLayout(Command8);
}

Form4::Form4() : MenuForm("Form4") {
    setCaption("属性値の計算とファイル統合");
    placeTitle(Label1, "属性値の計算とファイル統合");

    Column left(*this, kMargin, kColumnTop, 5040);
    left.heading(Label2, "ファイルの統合と変数の演算");
    left.text(Label3, "Excel等の表計算ソフトを使っても可能");
    left.button(Command8, "ラスタ変数の統合と演算", "RasterCalc");
    left.note(Label4, "複数のラスタファイルの変数間の演算．空間構造は演算結果を受け取るファイルのものが使われる");
    left.button(Command9, "ベクトルファイルの統合", "VectorMerge");
    left.note(Label5, "２つのベクトル図形ファイルのマージ，条件による図形の選択，統計ソフトのテキストテータの変換");
    left.button(Command13, "ベクトル属性変数の演算", "VectorCalc");
    left.note(Label6, "ひとつのベクトルファイルの属性変数間の演算");
    left.button(Command1, "ベクトルファイルのリストを表に", "ListToTable");
    left.note(Label7, "「地点，種名，現存量」のリストを「地点×種名」の表に変換");
    left.button(Command5, "ベクトルファイルの表をリストに", "TableToList");
    left.note(Label8, "「地点×種名」で現存量を保存した表を「地点，種名，現存量」のリストに変換");

    Column right(*this, left.right() + kColumnGap, kColumnTop, 5400);
    right.heading(Label9, "領域や地点の情報の収集と集計");
    right.text(Label10, "計算結果は集計領域の図形やラスタの属性値となる．");
    right.button(Command7, "最近接の観測地点の属性を収集", "nearest");
    right.note(Label11, "（ベクトル・ラスタ → ベクトル）");
    right.note(Label12, "図形からの最近隣の観測地点の属性を収集する．");
    right.note(Label13, "観測値入力：　ベクトルやラスタファイル");
    right.note(Label14, "集計領域入力・出力：　ベクトルファイル");
    right.button(Command4, "一定距離内の図形やpixelの属性を集計して図形に", "Form42");
    right.note(Label15, "（ベクトル・ラスタ → ベクトル）");
    right.note(
        Label16,
        "図形から一定距離内の他の図形やラスタのセルの属性を集計．　距離ゼロではpolygon内部の集計．セルの位置は中心点としている");
    right.note(Label17, "観測値入力：　ベクトルやラスタファイル");
    right.note(Label18, "集計領域入力・出力：　ベクトルファイル");
    right.button(Command3, "一定距離内の図形やセルの属性を集計してラスタに", "Form45");
    right.note(Label19, "（ベクトル・ラスタ → ラスタ）");
    right.note(Label20, "セルから一定距離内の図形や他のラスタファイルのセルの属性値の集計");
    right.note(Label21, "観測値入力：　ベクトルやラスタファイル");
    right.note(Label22, "集計領域入力・出力：　ラスタ・ファイル");

    Command2.Click = [this] { CloseMenu(); };
    finishLayout(Command2);
}

Form5::Form5() : MenuForm("Form5") {
    setCaption("形の情報の変換と計算");
    placeTitle(Label1, "かたちの情報の変換と計算");

    // Columns wide enough that the menu fits a screen of 740 pixels' height.
    Column left(*this, kMargin, kColumnTop, 5400);
    left.heading(Label2, "図形と座標の操作");
    left.button(Command15, "等値線作成と領域取得", "Contour");
    left.note(Label3, "（ラスタ→折線，多角形）");
    left.note(Label4, "等値線（等高線）をベクトル図形の折線として取得．また一定の値の領域を多角形として取得");
    left.button(Command14, "ベクトル図形のタイプ変更", "VectorType");
    left.note(Label5, "多角形を周囲の折線に，折れ線を点の列に，点の列を折れ線に，折れ線を閉じて多角形の面に変換");
    left.button(Command12, "座標軸の平行移動と回転", "Translate");
    left.note(Label6, "ベクトル図形とラスタ（画像・メッシュデータ）の原点移動と回転");
    left.button(Command7, "個々の図形の移動と回転", "ObjShift");
    left.note(Label7, "ベクトル図形の個々の図形の回転と移動");
    left.button(Command9, "同一図形のコピー作成", "CountSpread");
    left.note(Label8, "同一図形のコピーを，属性値として指定した数だけ作成する．");
    left.note(Label9, "入力・出力：　ベクトルファイル");
    left.heading(Label10, "属性値から図形を作成");
    left.button(Command3, "point作成", "Val2Point");
    left.note(Label11, "入力：　point座標を属性に持つベクトルファイル");
    left.note(Label12, "出力：　pointをもつ新規ベクトルファイル");
    left.button(Command4, "円形polygon作成", "Val2Circle");
    left.note(Label13, "入力：　中心や半径を属性に持つベクトルファイル");
    left.note(Label14, "出力：　円形polygonをもつ新規ベクトルファイル");

    Column right(*this, left.right() + kColumnGap, kColumnTop, 5800);
    right.heading(Label15, "ベクトルとラスタのあいだの高速な変換");
    right.button(Command1, "point地点のラスタ情報収集", "Form41");
    right.note(Label16, "（ラスタ→point）");
    right.note(Label17, "ラスタのメッシュ値からpoint地点の状況を収集．ラスタのセルは長方形の領域を仮定．");
    right.note(Label18, "観測値入力：　ラスタファイル，あるいはpolygon");
    right.note(Label19, "集計地点入力・出力：　pointを含むベクトルファイル");
    right.button(Command8, "point属性を補間してラスタに", "PointToRaster");
    right.note(Label20, "（point→ラスタ）");
    right.note(Label21, "pointデータをもとにラスタのメッシュ値を作成");
    right.note(Label22, "観測値入力：　pointを含むベクトルファイル");
    right.note(Label23, "メッシュ出力：　ラスタファイル");
    right.button(Command11, "ラスターをタイルpolygonに変換", "RasterToTile");
    right.note(Label24, "画素×属性変数のテーブルか，属性変数名を値にするリストに変換");
    right.heading(Label25, "幾何特性の計算");
    right.text(Label26, "（ベクトル→ベクトル）");
    right.button(Command5, "ベクトル図形の特性値", "Zukeikika");
    right.note(Label27, "個々の図形の面積や周囲長，重心などを求める");
    right.note(Label28, "入力：　polygonやlineを含むベクトル・ファイル");
    right.note(Label29, "出力：　入力ファイルに図形の属性として付加");
    right.button(Command6, "図形の相互のあいだの距離", "Form44");
    right.note(Label30, "２つのベクトルファイルに含まれる全図形間の距離を計算して一方に格納する");
    right.button(Command10, "不均一な環境での到達時間距離", "MediumDistance");
    right.note(Label31, "図形から不均一な環境を通って他の図形に到達する時間距離を求める");
    right.note(Label32, "入力：ベクトルファイル，ラスタファイル");
    right.note(Label33, "出力：ベクトルファイル，ラスタファイル");

    Command2.Click = [this] { CloseMenu(); };
    finishLayout(Command2);
}

Form9::Form9() : MenuForm("Form9") {
    // With no title, nothing lies in the top row, so finishLayout places the end button at
    // max(right − 975, 360).
    setCaption("特殊な解析");

    Column left(*this, kMargin, kColumnTop, 4800);
    left.heading(Label1, "特殊な統計解析");
    left.text(Label2, "必ずしも地理データと関係ない");
    left.button(Command15, "距離尤度分布から地図再構成", "DistToSpace");
    left.note(Label3, "サンプル相互間の距離の尤度分布から地図を作成．Distance likellihood method後半");
    left.note(Label4, "入力：特殊ファイル，　出力：ベクトルファイル");
    left.button(Command16, "頻度からの尤度による傾度分析", "OccurenceToDistance");
    left.note(Label5, "調査地での在・不在数から傾度分析．シカ被食調査に利用．Distance likelihood method前半");
    left.note(Label6, "入力：外部ファイル，出力：特殊ファイル");
    left.button(Command17, "一対比較による傾度分析", "OrdinationByComparison");
    left.note(Label7,
              "相対的な多寡による一対比較表から傾度分析．シカ被食調査に利用．Species-to-species comparison method");
    left.note(Label8, "入力：外部ファイル，出力：特殊ファイル");
    left.button(Command19, "出現頻度の尤度分布分析", "LikeliDist");
    left.note(Label9, "出現確率の尤度分布から．モデル推定確率を検討する．");
    left.note(Label10, "入力・出力：　ベクトルファイル");
    left.button(Command1, "遺伝子頻度から導入個体数推定", "Settler");
    left.note(Label11, "移住元の遺伝子頻度と，移住先の遺伝子頻度から，初期移住個体数を推定する．");
    left.note(Label12, "入力：外部ファイル，出力：特殊ファイル");
    left.button(Command7, "類似度　Jaccard CC", "Similarity");
    left.note(Label13, "図形（群集）の間の類似度（Jaccard CC）を求める．");
    left.note(Label14, "入力・出力：　ベクトルファイル");

    Column right(*this, left.right() + kColumnGap, kColumnTop, 4800);
    right.heading(Label15, "天球をあつかうもの");
    right.button(Command2, "全天写真の自動判読", "Pelunor");
    right.note(Label16, "デジタルカメラの全天写真を自動解析する「Pelunor」を収録");
    right.button(Command3, "天球を等面積に分割", "glovedv");
    right.note(Label17, "赤緯・赤度経で分割");
    right.note(Label18, "出力：ベクトルファイル");
    right.button(Command5, "天球の輝度分布", "glovebrightness");
    right.note(Label19, "多数の平面受光データから天球の輝度分布を再構成");
    right.button(Command4, "葉群解析用レーザースキャナ", "Laser1");
    right.note(Label20,
               "細いレーザービームにより葉群密度の3次元分布を測定する．Distoレーザー距離計とMeade望遠鏡を使用");
    right.note(Label21, "同時に２つのCommポートが必用");
    right.button(Command8, "確率計算器", "Probability");
    right.note(Label22, "データ数が少ない場合に，尤度分布をもとに確率や個体数の分布を予測する．");
    right.button(Command9, "パーセンタイル値のブートストラップ検定", "medbootst");
    right.note(Label23, "中央値やパーセンタイル値の検定を行います");

    Command6.Click = [this] { CloseMenu(); };
    finishLayout(Command6);
}

// ---------------------------------------------------------------------------

void RegisterAppForms(App& app) {
    // These class names are the targets that the other menus' buttons and "show" commands use.
    app.registerForm<Form1>("Form1");
    app.registerForm<Form2>("Form2");
    app.registerForm<Form3>("Form3");
    app.registerForm<Form4>("Form4");
    app.registerForm<Form5>("Form5");
    app.registerForm<Form9>("Form9");
}

}  // namespace tv
