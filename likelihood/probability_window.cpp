/*
 * Builds the probability calculator window: fixed captions and positions, then two calculate
 * buttons and an end button. Each calculate handler first clears its own result boxes, reads and
 * checks its inputs, and calls the matching routine (BinomialSummary, or ReadPoissonCounts
 * followed by PoissonSummary). On success the handler writes the mode, the mean, the median and
 * the two pairs of points; a refusal shows its message in a warning box, and an empty message
 * shows nothing.
 */
#include "likelihood/probability_window.h"

#include <string>
#include <vector>

#include "core/numform.h"
#include "likelihood/probability.h"
#include "platform/app.h"
#include "platform/pickers.h"

namespace tv {

namespace {

// A pair of points as the boxes show it: the lower, a comma and two blanks,
// the upper.
std::string PointPair(double lower, double upper) { return NumberText(lower) + ",  " + NumberText(upper); }

}  // namespace

// The constructor only sets captions, wires the three buttons and places the controls; no box
// holds text until Form_Load.
Probability::Probability() : Form("Probability") {
    setCaption("確率計算器");
    Label7.setCaption("「確率計算器」");
    Label1.setCaption("出現確率の推定");
    Label9.setCaption(
        "　m地点調査して目的の種がn地点で発見された場合には出現確率=n/mと計算し最尤推定値にもなっている．しかし少数地点のデータしか得られなかった場合には出現確率が0や１の値を取りやすく，オッズ比などの計算が不能になる．このようなときには尤度の地形はなだらかで，出現回数によっては左右に歪んだ分布をしていて，地形のピーク（最尤値）による出現確率と，平均値や中央値の違いが大きくなっている．少数データの場合に通常の出現確率（最尤値）に代えて平均値や中央値を用いると穏やかなオッズ比が得られる");
    Label2.setCaption("出現地点数");
    Label3.setCaption("調査地点数");
    Command1.setCaption("計算する");
    Label4.setCaption("出現確率");
    Label5.setCaption("最尤推定値（分布の最頻値）");
    Label6.setCaption("尤度分布の平均値");
    Label8.setCaption("尤度分布の中央値");
    Label21.setCaption("上位２５％・下位２５％");
    Label22.setCaption("上位５％・下位５％");
    Label10.setCaption("出現個体数の推定");
    Label12.setCaption(
        "調査によりk個体が出現したとき，個体密度λの尤度分布をもとめる．事前の知識としての真の個体数（密度）のありそうな程度には偏りがなく（一様），調査はポアソン分布をあたえるようなサンプリング方法を採用したと仮定している．多数の調査データがある場合はコンマで区切って入れる．");
    Label13.setCaption("出現個体数");
    Command2.setCaption("計算する");
    Label14.setCaption("真の個体数（密度のようなもの）");
    Label15.setCaption("最尤推定値（分布の最頻値）");
    Label16.setCaption("尤度分布の平均値");
    Label17.setCaption("尤度分布の中央値");
    Label18.setCaption("上位２５％・下位２５％");
    Label19.setCaption("上位５％・下位５％");
    Command3.setCaption("終　了");

    TV_CLICKS(Command1, Command2, Command3)
    layout();
}

// Fixed coordinates: the binomial controls use a left column starting at x = 120 and the Poisson
// controls a right column starting at x = 6200, with the same row positions on both sides.
void Probability::layout() {
    setSize(12200, 8700);
    Label7.move(120, 60, 3000, 360);
    // The binomial half on the left.
    Label1.move(120, 520, 5700, 300);
    Label9.move(120, 860, 5700, 2000);
    Label2.move(120, 3000, 2400, 255);
    Text1.move(2600, 2960, 1500, 300);
    Label3.move(120, 3400, 2400, 255);
    Text2.move(2600, 3360, 1500, 300);
    Command1.move(4300, 3140, 1500, 400);
    Label4.move(120, 3900, 4000, 255);
    Label5.move(120, 4260, 2900, 255);
    Text3.move(3100, 4220, 2700, 300);
    Label6.move(120, 4660, 2900, 255);
    Text4.move(3100, 4620, 2700, 300);
    Label8.move(120, 5060, 2900, 255);
    Text5.move(3100, 5020, 2700, 300);
    Label21.move(120, 5460, 2900, 255);
    Text12.move(3100, 5420, 2700, 300);
    Label22.move(120, 5860, 2900, 255);
    Text13.move(3100, 5820, 2700, 300);
    // The Poisson half on the right.
    Label10.move(6200, 520, 5700, 300);
    Label12.move(6200, 860, 5700, 2000);
    Label13.move(6200, 3000, 1600, 255);
    Text6.move(7900, 2960, 2400, 300);
    Command2.move(10400, 2930, 1500, 400);
    Label14.move(6200, 3900, 5000, 255);
    Label15.move(6200, 4260, 2900, 255);
    Text7.move(9200, 4220, 2700, 300);
    Label16.move(6200, 4660, 2900, 255);
    Text8.move(9200, 4620, 2700, 300);
    Label17.move(6200, 5060, 2900, 255);
    Text9.move(9200, 5020, 2700, 300);
    Label18.move(6200, 5460, 2900, 255);
    Text10.move(9200, 5420, 2700, 300);
    Label19.move(6200, 5860, 2900, 255);
    Text11.move(9200, 5820, 2700, 300);
    Command3.move(10700, 7800, 1200, 375);
}

// Clears all thirteen boxes, the inputs as well as the results.
void Probability::Form_Load() {
    for (TextBox* t :
         {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6, &Text7, &Text8, &Text9, &Text10, &Text11, &Text12, &Text13})
        t->setText("");
}

void Probability::Command1_Click() {
    // The results of an earlier calculation never stand beside inputs that
    // give none.
    for (TextBox* t : {&Text3, &Text4, &Text5, &Text12, &Text13}) t->setText("");
    double kd = 0, nd = 0;
    // Both boxes must hold strict numbers; any other text gives the one warning and leaves the
    // results empty.
    if (!StrictNumber(Text1.text(), kd) || !StrictNumber(Text2.text(), nd)) {
        WarningBox("出現地点数と調査地点数は半角の数値で入力してください");
        return;
    }
    const long long k = RoundHalfEvenInt(kd), n = RoundHalfEvenInt(nd);
    // Impossible counts such as k = 3 with n = 2 return without a message, leaving the result
    // boxes blank.
    if (k > n || k < 0 || n < 1) return;
    // The rounded counts are written back, so an input of 2.5 is shown as 2.
    Text1.setText(NumberText(static_cast<double>(k)));
    Text2.setText(NumberText(static_cast<double>(n)));
    // The plain ratio is written before BinomialSummary runs, so it still shows when the summary
    // is refused.
    Text3.setText(NumberText(static_cast<double>(k) / static_cast<double>(n)));
    LikelihoodSummary s;
    if (RunStatus r = BinomialSummary(k, n, s); !r) {
        WarningBox(r.message);
        return;
    }
    Text4.setText(NumberText(s.mean));
    // Index 2 of the points is the .5 level, index 1 and 3 the .25 and .75 levels, and index 0 and
    // 4 the .05 and .95 levels.
    Text5.setText(NumberText(s.points[2]));
    Text12.setText(PointPair(s.points[1], s.points[3]));
    Text13.setText(PointPair(s.points[0], s.points[4]));
}

void Probability::Command2_Click() {
    // Only the Poisson results are cleared; Text6 keeps what the user typed.
    for (TextBox* t : {&Text7, &Text8, &Text9, &Text10, &Text11}) t->setText("");
    std::vector<long long> counts;
    LikelihoodSummary s;
    RunStatus r = ReadPoissonCounts(Text6.text(), counts);
    // PoissonSummary runs only when every count was read, and r carries whichever step refused.
    if (r) r = PoissonSummary(counts, s);
    if (!r) {
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    Text7.setText(NumberText(s.mode));
    // Only the Poisson mean is rounded, to two decimals with halves going to even, so 1.234 shows
    // as 1.23; the binomial mean is shown unrounded.
    Text8.setText(NumberText(RoundHalfEven(s.mean * 100) / 100));
    Text9.setText(NumberText(s.points[2]));
    Text10.setText(PointPair(s.points[1], s.points[3]));
    Text11.setText(PointPair(s.points[0], s.points[4]));
}

// The end button closes this window through the app.
void Probability::Command3_Click() { CloseTool(*this); }

}  // namespace tv
