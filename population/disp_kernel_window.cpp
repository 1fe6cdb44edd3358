/*
 * Builds the dispersal-kernel form on LikelihoodFitForm, with its labels, area box and log-file
 * defaults, and runs the fit from its run button. The run checks the chosen variables, the
 * resampling choice and the area in that order and refuses at the first message. It then fills
 * DispKernelSettings and hands DispKernelRun to RunFitLogged.
 */
#include "population/disp_kernel_window.h"

#include <cmath>

#include "core/numform.h"
#include "platform/app.h"
#include "platform/random.h"
#include "population/disp_kernel.h"

namespace tv {

DispKernel::DispKernel()
    : LikelihoodFitForm(
          "DispKernel",
          {.caption = "散布カーネルの推定",
           .title = "種子散布カーネル",
           .help =
               "トラップの種子数やコドラートの幼樹数を従属変数に，母樹からの距離を独立変数にしてポアソン誤差分布のもと"
               "で最尤法にて指数関数的な分散カーネルを求める．トラップと母樹の距離はあらかじめ計算しておく．",
           .responseLabel = "種子・幼樹 個体数",
           .explanatoryLabel = "母樹からの距離（n本まで）",
           .responseWhat = "種子・幼樹数の変数",
           .explanatoryWhat = "母樹からの距離の変数",
           .keyClear = "←削除",
           .boxLabel = "トラップ・コドラート面積",
           .boxUnit = "m2",
           .repetitions = "1",
           .box = "1",
           .logFile = "散布カーネル.csv"}) {
    Label24.setCaption("種子密度＝Exp(a母樹距離+b)");
    Label24.move(10300, 4200, 2900, 255);
    // A method sets the repetitions it is usually run with.
    block.Option1.Click = [this] { block.Text3.setText("100"); };
    block.Option2.Click = [this] { block.Text3.setText("1"); };
    block.Option3.Click = [this] { block.Text3.setText("100"); };
}

void DispKernel::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    Randomize();
    // The local shared pointer keeps this data set alive for the run, even if data_ is replaced
    // meanwhile.
    std::shared_ptr<const VectorData> data = data_;
    DispKernelSettings s;
    if (std::string m = ChosenVariables(*data, s.count, s.distances); !m.empty()) return RefuseFit(m);
    if (std::string m = ResampleChoiceOf(*data, s.resampling); !m.empty()) return RefuseFit(m);
    // Text that is not a strict number is refused, and so are 0 and negative areas.
    if (!StrictNumber(Text4.text(), s.area) || s.area <= 0)
        return RefuseFit("トラップ・コドラート面積は正の半角の数値で指定してください");
    s.file = DataFileText();
    s.countName = List4.list(0);
    s.distanceNames = ExplanatoryNames();

    // Every run that gets this far shows only its own lines, each as soon as
    // it is made.
    RunFitLogged([&](UniformSource& uniform, const Feedback& f, const LogLine& line) {
        return DispKernelRun(*data, s, uniform, f, line);
    });
}

}  // namespace tv
