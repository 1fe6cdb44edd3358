/*
 * Runs the sky-luminance window: laying out controls, setting default file names, and on run,
 * checking that the direction file is not one of the reading files. It then reads the sky cells
 * and the plane readings, fits luminances, appends them to the direction file and shows the
 * correlation coefficient.
 */
#include "instruments/glovebrightness.h"

#include "core/file_common.h"
#include "core/numform.h"
#include "instruments/sky_luminance.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"

namespace tv {

glovebrightness::glovebrightness() : Form("glovebrightness") {
    setCaption("天球上の輝度分布");
    setSize(9600, 5900);
    Label1.setCaption("多方向の平面日射量から天球上の輝度分布を再構成する");
    Label1.move(240, 120, 9000, 360);
    Label2.setCaption(
        "天球の分割方法を「天球上の方向分布のファイル名」に記述する．結果は方向分布ファイルに追記される．方位は北から時計回りで東に．");
    Label2.move(240, 600, 9000, 600);
    Label3.setCaption("天球上の方向分布のファイル名");
    Label3.move(240, 1380, 4200, 300);
    Label4.setCaption("方位（度），仰角（度），代表面積（ステラジアン）");
    Label4.move(4560, 1380, 4800, 300);
    Text1.move(240, 1700, 4200, 300);
    Label5.setCaption("平面日射量ファイル名");
    Label5.move(240, 2340, 4200, 300);
    Label6.setCaption("法線の方位（度），仰角（度），平面日射");
    Label6.move(4560, 2340, 4800, 300);
    Text2.move(240, 2660, 4200, 300);
    Command1.setCaption("実行");
    Command1.move(240, 3360, 1500, 450);
    Label7.move(1920, 3460, 5000, 300);
    Command2.setCaption("終了");
    Command2.move(7800, 4740, 1440, 450);
    TV_CLICKS(Command1, Command2)
}

void glovebrightness::Form_Load() {
    Text1.setText("球面分割.csv");
    Text2.setText("sunstation.csv");
    Label7.setCaption("");
}

void glovebrightness::Command1_Click() {
    // Nothing happens when beginRun does not grant a run.
    auto run = beginRun();
    if (!run) return;
    // The run button shows its busy caption for the length of this scope.
    RunButtonScope busy(Command1, "実行中", "実行");
    // A refused or failed run leaves no coefficient of an earlier one.
    Label7.setCaption("");
    // The luminances go into the direction file: never over the readings.
    if (RunStatus r = OutputOverInput(Text1.text(), {Text2.text()}); !r) {
        WarningBox(r.message);
        return;
    }
    // Each read failure shows its message and stops before anything is written.
    SkyCellsFile cells = ReadSkyCells(Text1.text());
    if (!cells) {
        WarningBox(cells.message);
        return;
    }
    std::vector<SkyRecord> readings;
    if (RunStatus r = ReadSkyRecords(Text2.text(), readings); !r) {
        WarningBox(r.message);
        return;
    }
    const LuminanceFit fit = FitSkyLuminance(cells.cells, readings);
    // Luminances are appended only when the fit succeeded; a failed append stops before the
    // coefficient is shown.
    if (fit) {
        if (RunStatus r = AppendLuminance(Text1.text(), cells.texts, fit.luminance); !r) {
            WarningBox(r.message);
            return;
        }
    }
    // The coefficient is judged separately from the append, so a missing coefficient ends with an
    // empty label and the fit's message.
    if (!fit.haveR) {
        // The fit or the coefficient could not be formed.
        Label7.setCaption("相関係数＝");
        WarningBox(fit.message);
        return;
    }
    Label7.setCaption("相関係数＝" + NumberText(fit.r));
}

void glovebrightness::Command2_Click() { CloseTool(*this); }

}  // namespace tv
