/*
 * Runs the travel-time window. Command1_Click reads counterpart figures, receiver figures and a
 * speed raster into one shared Inputs and lists the raster's variables. Command4_Click takes the
 * speed variable from Text1 and has TravelTimes fill a receiver-by-counterpart time table. It
 * writes that table as new receiver variables and, when asked, as a list file and raster maps. The
 * outputs are staged in work files and copied over the files read, after which the read's work
 * files are removed and inputs_ is dropped, so every run needs a fresh read.
 */
#include "surfaces/medium_distance.h"

#include <optional>

#include "platform/run_button.h"
#include "core/file_common.h"
#include "kit/load.h"
#include "core/read_file.h"
#include "core/numform.h"
#include "core/variables.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/textfile.h"
#include "surfaces/travel_time.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {
// These are the work files of the three reads; they are removed only after a run's write-back has
// succeeded.
const char* const kCounterpartWork = "temp13.tmp";
const char* const kReceiverWork = "temp14.tmp";
const char* const kRasterWork = "temp15.tmp";
const char* const kCounterpartRaster = "計算相手はベクトル・ファイルだけです";
const char* const kReceiverRaster = "時間距離を保存するのはベクトル・ファイルだけです";
}  // namespace

MediumDistance::MediumDistance() : Form("MediumDistance") {
    setCaption("移動速度が不均一な環境での到達時間距離");
    Label1.setCaption("移動速度にむらがある環境での到達時間距離");
    Label2.setCaption("ステップ１：　ファイル読み込み");
    Label3.setCaption("ステップ２：　移動速度変数を選択");
    Label4.setCaption("距離の計算相手の図形");
    Label5.setCaption("時間距離を保存する側の図形");
    Label6.setCaption("移動速度の空間分布");
    Command1.setCaption("ファイル読込");
    Command2.setCaption("→");
    Command3.setCaption("←");
    Check100.setCaption("ベクトルのチェック省略");
    Check1.setCaption("到達時間地図をラスタに保存する");
    Check2.setCaption("距離を外部ファイル（リスト）に保存");
    Command4.setCaption("実行");
    Command5.setCaption("終了");

    TV_CLICKS(Command1, Command2, Command3, Command4, Command5)
    DblClickForward(List1, Command2);
    layout();
}

void MediumDistance::layout() {
    setSize(12800, 9200);
    Label1.move(120, 60, 8000, 360);
    Label2.move(120, 520, 6000, 255);
    struct Slot {
        Label* head;
        DriveListBox* drive;
        DirListBox* dir;
        FileListBox* file;
        TextBox* name;
    };
    Slot slots[] = {{&Label4, &Drive1, &Dir1, &File1, &Text7},
                    {&Label5, &Drive2, &Dir2, &File2, &Text11},
                    {&Label6, &Drive3, &Dir3, &File3, &Text3}};
    // The three slots sit side by side at x = 120, 4260 and 8400, each 3900 wide.
    for (int k = 0; k < 3; ++k) {
        int x = 120 + k * 4140;
        slots[k].head->move(x, 820, 3900, 255);
        slots[k].drive->move(x, 1100, 3900, 300);
        slots[k].dir->move(x, 1440, 3900, 1300);
        slots[k].file->move(x, 2780, 3900, 1100);
        slots[k].name->move(x, 3920, 3900, 300);
    }
    Command1.move(120, 4360, 1500, 400);
    Label18.move(1700, 4420, 2400, 255);
    Check100.move(4260, 4400, 3900, 300);
    Label3.move(120, 4920, 6000, 255);
    List1.move(120, 5220, 2400, 2000);
    Command2.move(2640, 5400, 600, 375);
    Command3.move(2640, 5900, 600, 375);
    Text1.move(3360, 5420, 2400, 300);
    Check1.move(6000, 5220, 4000, 300);
    Check2.move(6000, 5600, 4000, 300);
    Text2.move(6000, 5960, 4000, 300);
    Command4.move(6000, 6460, 1500, 450);
    Label11.move(7600, 6540, 4860, 255);
    Label14.move(6000, 7000, 6460, 255);
    Label15.move(6000, 7300, 6460, 255);
    Label21.move(6000, 7600, 6460, 255);
    Command5.move(11280, 8160, 1200, 375);
}

void MediumDistance::Form_Load() {
    Text7.setText("vector.csv");
    Text11.setText("vector.csv");
    Text3.setText("raster.csv");
    Text1.setText("");
    Text2.setText("距離リスト.csv");
    List1.clear();
    for (Label* l : {&Label18, &Label11, &Label14, &Label15, &Label21}) l->setCaption("");
    Check100.setValue(1);
    Check1.setValue(0);
    Check2.setValue(1);
    missvalue = "null";
}

void MediumDistance::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // The run's labels go with the files read before.
    FilesRead read(Command1, "ファイル読込", Label18, &Check100, missvalue, {&Label11, &Label14, &Label15, &Label21},
                   {trio1_.path(), trio2_.path(), trio3_.path()});
    // When the read cannot start, List1 and inputs_ stay as they were.
    if (!read) return;
    List1.clear();
    // Both are cleared before reading, so a failed read leaves no names and no inputs_, and a run
    // then warns to read first.
    inputs_.reset();
    FileReadOptions o = read.options;
    auto in = std::make_shared<Inputs>();
    // Reads one vector file with the shared options. A file of another type is refused: a raster
    // gets the slot's own message, and any other type gets the generic one. The lambda returns
    // true when the read was not stopped.
    auto vector = [&](const std::string& path, const char* work, const char* rasterMessage, VectorData& d) {
        o.path = path;
        o.workFile = work;
        o.typeRefusal = [rasterMessage](const std::string& first) -> std::optional<std::string> {
            if (first == "vector") return std::nullopt;
            return first == "raster" ? rasterMessage : "ファイルのタイプが正しくありません";
        };
        return !ShowIfStopped(ReadVectorFile(read.lock, d, o));
    };
    // The paths are kept with the data as the files the run writes back into.
    in->receiverPath = trio2_.path();
    in->rasterPath = trio3_.path();
    // Reading stops at the first file that fails: counterparts first, then receivers, then the
    // raster.
    if (!vector(trio1_.path(), kCounterpartWork, kCounterpartRaster, in->counterparts)) return;
    if (!vector(in->receiverPath, kReceiverWork, kReceiverRaster, in->receivers)) return;
    o.path = in->rasterPath;
    o.workFile = kRasterWork;
    // No type refusal of the window's own is set for the raster read.
    o.typeRefusal = nullptr;
    if (ShowIfStopped(ReadRasterFile(read.lock, in->raster, o))) return;
    for (int v = 1; v <= in->raster.valn(); ++v) List1.addItem(in->raster.valname(v));
    // inputs_ is set only once all three reads have succeeded.
    inputs_ = std::move(in);
    read.done();
    Label18.setCaption(kDoneWide);
}

void MediumDistance::Command2_Click() { PickToText(List1, Text1); }
void MediumDistance::Command3_Click() { ClearText(Text1); }
void MediumDistance::Command5_Click() { CloseTool(*this); }

void MediumDistance::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // A refusal leaves no caption of an earlier run in the labels.
    RunLabel status(Label11);
    // The three detail labels are cleared even when the run is then refused.
    for (Label* l : {&Label14, &Label15, &Label21}) l->setCaption("");
    // A run uses up the data sets of its read: its staged copies are gone.
    std::shared_ptr<Inputs> in = inputs_;
    if (!in) return WarningBox("ファイルを読み込んでおいてください");
    if (BlankOnly(Text1.text())) return WarningBox(ChooseVariableMessage("移動速度の変数"));
    // The staged outputs share their names with the other windows' work
    // files: no read may start in another window while this run writes them.
    WorkFileReadLock writing;
    if (!writing.ok()) {
        WarnReadBusy();
        return;
    }
    RunButtonScope busy(Command4, "実行中", "実行");
    TravelSettings s;
    s.speedName = Text1.text();
    s.maps = Check1.checked();
    TravelProgress p{LabelFeedback(Label11), LabelFeedback(Label14), LabelFeedback(Label15), LabelFeedback(Label21)};
    // The run changes copies: a failed run leaves the read as it was.
    VectorData receivers = in->receivers;
    RasterData raster = in->raster;
    const VectorData& cps = in->counterparts;
    // dist holds one time per receiver and counterpart, receiver by receiver: receiver j and
    // counterpart i sit at (j - 1) * nc + (i - 1). With 3 counterparts, receiver 2 and counterpart
    // 1 is at index 3.
    std::vector<double> dist;
    if (std::string m = TravelTimes(cps, receivers, raster, s, p, dist); !m.empty()) {
        WarningBox(m);
        return;
    }
    // The window closed during the run: nothing is written.
    if (p.run.stopRequested()) return;
    const int nc = cps.objn(), nr = receivers.objn();
    // The list file replaces its file together with the write-back below,
    // or not at all.
    TextWriter list;
    const bool listed = Check2.checked();
    if (listed) {
        // The list target is checked and opened only when a list is wanted.
        if (ShowIfStopped(OutputTargetCheck(Text2.text()))) return;
        if (!list.open(Text2.text())) {
            WarningBox(CannotWriteMessage(Text2.text()));
            return;
        }
        list.writeLine("移動成功確率（1000m先）：" + NumberPrint(1));
        list.writeLine("発, 着, 時間距離");
        // The list has one line per receiver and counterpart pair, in the same receiver-major
        // order as dist.
        for (int j = 1; j <= nr; ++j)
            for (int i = 1; i <= nc; ++i)
                list.writeLine(
                    std::string(receivers.objname(j)) + "," + std::string(cps.objname(i)) + "," +
                    NumberPrint(dist[static_cast<std::size_t>(j - 1) * nc + static_cast<std::size_t>(i - 1)]));
    }
    // The list writer joins the file copies only when it was opened; otherwise an empty span is
    // passed.
    TextWriter* const withList[] = {&list};
    const std::span<TextWriter* const> together =
        listed ? std::span<TextWriter* const>(withList) : std::span<TextWriter* const>();
    for (int i = 1; i <= nc; ++i) {
        // Each counterpart adds one receiver variable, named after it with "_mdist" and defaulting
        // to "-1"; each receiver then gets its time to that counterpart.
        int k = receivers.addVariable(std::string(cps.objname(i)) + "_mdist", "-1");
        for (int j = 1; j <= nr; ++j)
            receivers.setVal(j, k,
                             PlainText(dist[static_cast<std::size_t>(j - 1) * nc + static_cast<std::size_t>(i - 1)]));
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = LabelFeedback(Label11);
    // The raster is staged only when maps are wanted; otherwise rasterStage stays empty and the
    // raster is not copied.
    const std::string rasterStage = s.maps ? WorkPath("temp5.tmp") : std::string();
    const std::string vectorStage = WorkPath("temp4.tmp");
    // Both stages are written before any file that was read is replaced, so a failed stage write
    // leaves those files untouched.
    if (s.maps && ShowIfStopped(RasterFileWrite(rasterStage, raster, ctx))) return;
    if (ShowIfStopped(VectorFileWrite(vectorStage, receivers, ctx))) return;
    {
        // The new variables go back into the raster and receiver files read,
        // under the names the boxes show now: both files (and the list file)
        // are replaced or none, so a run again after a failure adds nothing
        // twice.
        const WriteBackScope rasterBack(in->rasterPath), receiverBack(in->receiverPath);
        std::vector<TrimmedPair> copies;
        // The staged files go over the paths the slots show now, the raster first when maps are
        // made.
        if (s.maps) copies.push_back({rasterStage, trio3_.path()});
        copies.push_back({vectorStage, trio2_.path()});
        if (ShowIfStopped(TrimmedCopies(copies, ctx.progress, together))) return;
    }
    // This is reached only after the copies succeed: the read's work files go, and inputs_ is
    // dropped so the next run needs a new read.
    for (const char* f : {kCounterpartWork, kReceiverWork, kRasterWork}) RemoveWorkFile(f);
    inputs_.reset();
    status.end();
}

}  // namespace tv
