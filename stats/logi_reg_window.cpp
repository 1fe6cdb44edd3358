/*
 * Defines the logistic regression window. The constructor gives LikelihoodFitForm its captions,
 * help text, default repetitions and log file name. The run button reads the chosen variables, the
 * resampling choice and the maximum model size into LogiRegSettings, refusing with a message on
 * the first bad entry, and then hands LogiRegRun to RunFit.
 */
#include "stats/logi_reg_window.h"

#include <algorithm>
#include <cmath>

#include "core/numform.h"
#include "platform/app.h"
#include "stats/logi_reg.h"

namespace tv {

LogiReg::LogiReg()
    : LikelihoodFitForm(
          "LogiReg",
          {.caption = "ロジスティック回帰",
           .title = "ロジスティック回帰",
           .help = "生物の在・不在を目的変数に（1:在，0:不在），環境要因を従属変数にして生息地の予測によく使われます．",
           .responseLabel = "目的変数（1:在，0:不在）",
           .explanatoryLabel = "説明変数",
           .responseWhat = "目的変数",
           .explanatoryWhat = "説明変数",
           .keyClear = "←",
           .boxLabel = "モデル中の変数最大",
           .boxUnit = "個",
           .repetitions = "100",
           .box = "",
           .logFile = "LogisticReg.csv"}) {}

void LogiReg::Command4_Click() {
    // When beginRun gives nothing to run, the click ends with nothing changed.
    auto run = beginRun();
    if (!run) return;
    if (block.Option2.value()) block.Text3.setText("1");
    // The local shared_ptr shares ownership of the data, so it stays alive for as long as the fit
    // lambda holds it.
    std::shared_ptr<const VectorData> data = data_;
    LogiRegSettings s;
    if (std::string m = ChosenVariables(*data, s.response, s.explanatory); !m.empty()) return RefuseFit(m);
    if (std::string m = ResampleChoiceOf(*data, s.resampling); !m.empty()) return RefuseFit(m);
    // With Text4 empty, every chosen variable may enter a model.
    s.maxVars = static_cast<int>(s.explanatory.size());
    // Example: 2.5 rounds to 2, and 7 with four variables becomes 4; 0 or below is kept, and
    // LogiRegRun then fits nothing.
    if (!Text4.text().empty()) {
        double v = 0;
        if (!StrictNumber(Text4.text(), v)) return RefuseFit("モデル中の変数最大は半角の数値で指定してください");
        // A size above the number of variables fits them all.
        s.maxVars = static_cast<int>(std::min<double>(RoundHalfEven(v), s.maxVars));
    }
    s.file = DataFileText();
    s.responseName = List4.list(0);
    s.explanatoryNames = ExplanatoryNames();

    // The lambda takes data and s by reference; RunFit supplies the random source and the
    // feedback.
    RunFit([&](UniformSource& uniform, const Feedback& f) { return LogiRegRun(*data, s, uniform, f); });
}

}  // namespace tv
