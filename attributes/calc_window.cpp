#include "attributes/calc_window.h"

#include "core/numform.h"
#include "platform/app.h"
#include "platform/run_button.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

namespace {
const char* const kReadFirst = "ファイルを読み込んでおいてください";
}

void CalcRunClick(Form& window, const CalcButtons& b, const CalcRunSteps& steps) {
    auto run = window.beginRun();
    if (!run) return;
    // A refused run leaves no caption of an earlier one in the label.
    RunLabel status(b.status, "");
    if (!steps.ready()) {
        WarningBox(kReadFirst);
        return;
    }
    if (std::string m = steps.check(); !m.empty()) {
        WarningBox(m);
        return;
    }
    if (!steps.samePath()) {
        WarningBox(kCalcPathChanged);
        return;
    }
    {
        RunButtonScope busy(b.run, "実行中", "演算実行");
        b.status.setCaption(NumberText(0) + " %");
        Feedback progress = LabelFeedback(b.status);
        if (std::string m = steps.compute(progress); !m.empty()) {
            WarningBox(m);
            status.end("処理中止");
            return;
        }
        if (steps.write(progress) != 0) {
            status.end("処理中止");
            return;
        }
        steps.afterRun();
    }
    status.end(kDoneCompleteShort);
}

void CalcDeleteClick(Form& window, const CalcButtons& b, const CalcDeleteSteps& steps) {
    auto run = window.beginRun();
    if (!run) return;
    const bool lastVariable = steps.variables() == 1;
    if (!lastVariable && steps.emptyListDoesNothing && b.deleteList.listCount() == 0) return;
    // A refused deletion leaves no caption of an earlier run in the label.
    RunLabel status(b.status, "");
    if (lastVariable) {
        WarningBox("最低１個の変数が必要です");
        b.deleteList.clear();
        return;
    }
    if (!steps.ready()) {
        WarningBox(kReadFirst);
        return;
    }
    if (!steps.samePath()) {
        WarningBox(kCalcPathChanged);
        return;
    }
    std::vector<std::string> entries;
    for (int i = 0; i < b.deleteList.listCount(); ++i) entries.push_back(b.deleteList.list(i));
    {
        RunButtonScope busy(b.erase, "実行中", "削除実行");
        b.status.setCaption(NumberText(0) + " %");
        if (std::string m = steps.erase(entries); !m.empty()) {
            WarningBox(m);
            // The list cannot be carried out as it stands: it is emptied for
            // a new choice, as when only one variable is left.
            b.deleteList.clear();
            status.end("処理中止");
            return;
        }
        b.deleteList.clear();
        if (steps.write(LabelFeedback(b.status)) != 0) {
            status.end("処理中止");
            return;
        }
    }
    // The re-read empties the label as every read does; the deletion's
    // caption comes after it.
    steps.afterDelete();
    status.end(" 100% 削除完了");
}

OptionButton* CalcOption(const Form& window, int code) {
    return window.controlAs<OptionButton>("Option" + std::to_string(code));
}

int CalcSelectedCode(const Form& window, std::span<const int> codes) {
    for (int code : codes)
        if (CalcOption(window, code)->value()) return code;
    return 1;
}

void PlaceCalcOptions(const Form& window, std::span<const int> codes, int left, int columnStep, int perColumn,
                      int rowStep, int width) {
    for (int n = 0; n < static_cast<int>(codes.size()); ++n)
        CalcOption(window, codes[static_cast<std::size_t>(n)])
            ->move(left + (n / perColumn) * columnStep, 260 + (n % perColumn) * rowStep, width, 300);
}

}  // namespace tv
