/*
 * Runs the window that changes the figure type of one vector file: it loads the file into a shared
 * data set, shows summaries for a picked condition variable, and on the run button gathers the
 * controls into a VectorTypeJob. A run checks the job with VectorTypeCheck, builds a new data set
 * with VectorTypeRun, writes it to the target path and, if Check3 is ticked, reads the written
 * file back. data_ and readPath_ are set by each read and copied at the start of each run. Both
 * buttons return at once when beginRun yields nothing.
 */
#include "shapes/vector_type.h"

#include <new>

#include "core/picker_summary.h"
#include "core/figure_copies.h"
#include "platform/run_button.h"
#include "kit/load.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "platform/textfile.h"
#include "shapes/type_conversion.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {

// Entry i is the caption of Option(i+1), so the order must follow the TypeOption numbering that
// option() returns.
const char* const kCaptions[] = {
    "単一の多角形で構成されたPolygonやAreaの内外の転換",
    "Areaを複数のPolygonに分解",
    "Treeを複数のLineに分解",
    "PolygonとAreaを輪郭線のLineに",
    "TreeとLineを等間隔のPoint列に",
    "複数のPolygonをまとめてひとつのAreaに",
    "複数のLineをまとめてTreeに",
    "Lineを閉じてPolygonに",
    "Point列を結んでLineに",
    "TreeとLineをセグメントlineに分割",
    "LineやTreeを等長のLineに切断",
};

}  // namespace

// Sets every caption, wires the click handlers of the four command buttons, then places the
// controls.
VectorType::VectorType() : Form("VectorType") {
    setCaption("ベクトル図形のタイプの変更");
    Label4.setCaption("ベクトル図形のタイプの変更");
    Label6.setCaption(
        "ひとつのベクトルファイルの指定した条件を満たした図形について，図形タイプを変更し，もとのファイルに書き戻す．");
    Label1.setCaption("操作するベクトルファイル");
    Label2.setCaption("ファイル名");
    Command2.setCaption("↓読込");
    Check100.setCaption("読込時ベクトルのチェック省略");
    Label3.setCaption("変数リスト");
    Command11.setCaption("条件変数(s)選択");
    Check5.setCaption("変数の集計情報を表示");
    Frame1.setCaption("変換の種類");
    OptionButton* options[] = {&Option1, &Option2, &Option3, &Option4,  &Option5, &Option6,
                               &Option7, &Option8, &Option9, &Option10, &Option11};
    for (int i = 0; i < 11; ++i) options[i]->setCaption(kCaptions[i]);
    Label21.setCaption("図形変数： LineName$");
    Label22.setCaption("結節変数： LineNode");
    Label23.setCaption("順番変数： PointOrder");
    Label24.setCaption("line図形名：LineName$");
    Label25.setCaption("順番変数： LineOrder");
    Label12.setCaption("間隔：");
    Label13.setCaption("m");
    Label14.setCaption("切断長");
    Label15.setCaption("m");
    Label28.setCaption("条件");
    Label8.setCaption("If");
    Check3.setCaption("処理結果をすぐに読込む");
    Command4.setCaption("変換実行");
    Command5.setCaption("終了");

    TV_CLICKS(Command2, Command4, Command5, Command11)
    layout();
}

void VectorType::layout() {
    setSize(15000, 9900);
    Label4.move(120, 60, 6100, 360);
    Label6.move(120, 460, 6100, 540);
    Label1.move(120, 1060, 3000, 270);
    column_.placeBeside(120, 1340, 3000, 1500, 3000, 1000);
    Command2.move(120, 3600, 1200, 375);
    Label18.move(1440, 3640, 1900, 270);
    Check100.move(3440, 3600, 3000, 300);
    Label3.move(120, 4080, 2000, 270);
    List1.move(120, 4360, 2600, 3600);
    Command11.move(2820, 4340, 2000, 375);
    Check5.move(2820, 4800, 2600, 300);
    Label17.move(2820, 5200, 3400, 270);
    Label19.move(2820, 5480, 3400, 270);
    Label20.move(2820, 5760, 3400, 270);

    Frame1.move(6500, 60, 8300, 4400);
    OptionButton* options[] = {&Option1, &Option2, &Option3, &Option4,  &Option5, &Option6,
                               &Option7, &Option8, &Option9, &Option10, &Option11};
    // row(i) is the top of Option(i+1), e.g. row(4) = 260 + 4 × 340 = 1620 for Option5; the labels
    // and text boxes beside it reuse that row, and the boxes sit 20 higher.
    auto row = [](int i) { return 260 + i * 340; };
    for (int i = 0; i < 11; ++i) options[i]->move(120, row(i), 5000, 300);
    Label21.move(5240, row(2), 2900, 270);
    Label22.move(5240, row(3), 2900, 270);
    Label12.move(5240, row(4), 700, 270);
    Text1.move(5960, row(4) - 20, 1400, 300);
    Label13.move(7440, row(4), 400, 270);
    Label23.move(5240, row(5), 2900, 270);
    Label24.move(5240, row(8), 2900, 270);
    Label14.move(5240, row(10), 700, 270);
    Text2.move(5960, row(10) - 20, 1400, 300);
    Label15.move(7440, row(10), 400, 270);
    // row(11) = 4000 is one row below Option11, still inside Frame1, whose height is 4400.
    Label25.move(5240, row(11), 2900, 270);

    Label28.move(6500, 4560, 1000, 270);
    Label8.move(6500, 4900, 300, 270);
    Text4.move(6900, 4860, 2600, 300);
    condition.place(6500, 5300);
    Check3.move(6500, 7700, 2900, 300);
    Command4.move(6500, 8100, 1500, 450);
    Label11.move(8100, 8180, 3400, 270);
    Command5.move(13700, 9000, 1000, 375);
}

// Only the controls are reset here; data_ and readPath_ keep whatever an earlier read stored.
void VectorType::Form_Load() {
    missvalue = "null";
    for (TextBox* t : {&Text1, &Text2, &Text4, &Text7}) t->setText("");
    for (Label* l : {&Label11, &Label17, &Label18, &Label19, &Label20}) l->setCaption("");
    List1.clear();
    Check3.setValue(1);
    Check5.setValue(1);
    Check100.setValue(1);
    condition.setDefaults();
    Option1.setValue(true);
}

// Returns the number (1..11) of the first option button that is set, or 1 (kInsideOut) when none
// is.
int VectorType::option() const {
    const OptionButton* options[] = {&Option1, &Option2, &Option3, &Option4,  &Option5, &Option6,
                                     &Option7, &Option8, &Option9, &Option10, &Option11};
    for (int i = 0; i < 11; ++i)
        if (options[i]->value()) return i + 1;
    return 1;
}

// An empty name returns before anything is cleared, so the loaded data stays. Otherwise the old
// data and path are dropped first and are replaced only when the read succeeds.
bool VectorType::readFile(const std::string& folder, const std::string& name) {
    if (name.empty()) return false;  // nothing happens
    StatsRead read = Guarded(StatsReadOf(trio1_, Command2, Label18, {&List1}, Check100, missvalue), "↓読込");
    read.folder = folder;
    read.name = name;
    // A failed read leaves nothing loaded.
    data_.reset();
    readPath_.clear();
    // A fresh object is filled so that a run still holding the previous shared pointer keeps its
    // own data set unchanged.
    auto d = std::make_shared<VectorData>();
    // The run's label goes with the file read before (the re-read that ends
    // a run comes before the run's done caption).
    if (!ReadButton(*d, read, {&Label11})) return false;
    data_ = std::move(d);
    readPath_ = JoinPath(folder, name);
    return true;
}

// The flag returned by readFile is not used; whether data_ is set shows the outcome.
void VectorType::Command2_Click() {
    auto run = beginRun();
    if (!run) return;
    readFile(Dir1.path(), Text7.text());
}

void VectorType::Command5_Click() { CloseTool(*this); }

// The three summary labels are cleared even when nothing is loaded. With data present, they get
// the first three texts from PickerSummary for the attribute named in Text4, with Check5 as its
// flag.
void VectorType::Command11_Click() {
    PickToText(List1, Text4);
    for (Label* l : {&Label17, &Label19, &Label20}) l->setCaption("");
    if (!data_) return;
    const int k = AttributeIndex(*data_, Text4.text());
    std::vector<std::string> s = PickerSummary(*data_, k, Check5.checked(), false);
    Label17.setCaption(s[0]);
    Label19.setCaption(s[1]);
    Label20.setCaption(s[2]);
}

// Takes a snapshot of the controls; the condition settings carry the selector typed in Text4.
VectorTypeJob VectorType::job() const {
    VectorTypeJob j;
    j.option = option();
    j.interval = Text1.text();
    j.pieceLength = Text2.text();
    j.condition = condition.settings(Text4.text());
    j.missvalue = missvalue;
    return j;
}

void VectorType::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // The run keeps its data set and its file even when a read during its
    // yields replaces the window's.
    std::shared_ptr<const VectorData> data = data_;
    const std::string readPath = readPath_;
    const std::string folder = Dir1.path(), name = Text7.text(), target = JoinPath(folder, name);
    // A refused or stopped run leaves no caption of its own or of an earlier
    // run in the label.
    RunLabel status(Label11, "");
    // status has already cleared Label11, so this refusal leaves the label empty.
    if (!data) {
        WarningBox("ファイルを読み込んでおいてください");
        return;
    }
    const VectorTypeJob j = job();
    VectorTypePlan plan;
    if (std::string m = VectorTypeCheck(*data, j, plan); !m.empty()) {
        WarningBox(m);
        return;
    }
    // The result goes back into the file read, replacing it whole once it is
    // written in full; a name typed since the read writes there instead,
    // unless it is a work name or another file the window read.
    const WriteBackScope back(readPath);
    // A refused target stops the run before the button is relabelled or anything is written.
    if (ShowIfStopped(OutputTargetCheck(target))) return;
    {
        // Command4 reads 実行中 until this block is left, including the early returns below, and the
        // progress label starts at 0 %.
        RunButtonScope busy(Command4, "実行中", "変換実行");
        Label11.setCaption(NumberText(0) + " %");
        Feedback progress = LabelFeedback(Label11);
        {
            VectorData out;
            TypeConversionResult r = VectorTypeRun(*data, j, plan, out, progress);
            // Notices are shown even when the run failed, and before its failure message.
            for (const std::string& notice : r.notices) WarningBox(notice, kNoticeTitle);
            if (!r.ok) {
                if (!r.message.empty()) WarningBox(r.message);
                return;
            }
            FileContext ctx;
            ctx.missvalue = missvalue;
            ctx.progress = WindowFeedback();
            // A refused value is named where it stands in the file read.
            ctx.places = PlacesIn(*data, std::move(r.from));
            // If the write fails, the run returns without reading back and without the done
            // caption.
            if (ShowIfStopped(VectorFileWrite(target, out, ctx))) return;
        }
        // The read-back needs neither the output nor the data set it came from.
        data.reset();
        // Only the read-back is guarded against bad_alloc; running out of memory during the
        // conversion or the write is not caught here.
        try {
            if (Check3.checked()) readFile(folder, name);
        } catch (const std::bad_alloc&) {
            // The file is whole; only its copy in the window could not be made.
            Label18.setCaption("読込エラー");
            WarningBox("ファイルは書き出しましたが、読み戻すメモリが足りません：" + name);
        }
    }
    // Reached whenever the write succeeded, even when the read-back failed or was skipped.
    status.end(kDoneCompleteShort);
}

}  // namespace tv
