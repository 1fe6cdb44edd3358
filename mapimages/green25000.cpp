/*
 * Turns a raster text file whose variables include red, green and blue into a lighter recoloured
 * copy written beside it. Green25000Run first opens the input once to report an unreadable path.
 * Then, under the work-file read lock, it lets StreamRasterFile feed the readGrid lambda, which
 * takes the header and fills a ColourGrid channel by channel. Only after the whole input is read
 * does it apply RecolourCell to every cell and write a three-variable raster through a TextWriter
 * that commits at the end. The green25000 form collects the folder and file name and calls
 * Green25000Run from Command1_Click, showing progress in Label11.
 */
#include "mapimages/green25000.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/missing_value.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/read_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

namespace {

// Name of the work file handed to the raster reader through FileReadOptions.
constexpr const char* kWork = "temp1.tmp";

// The three channels as 16-bit values (six bytes a cell), row pixely first as
// in the file; the cells missing in any channel, marked only once one is met.
struct ColourGrid {
    int pixelx = 0, pixely = 0;
    std::array<std::vector<std::int16_t>, 3> ch;
    std::vector<bool> missing;

    // Row pixely is stored first and columns count from 1: with pixelx 4 and pixely 3, (r 3, c 1)
    // is index 0 and (r 1, c 4) is 2*4+3 = 11, the last cell.
    std::size_t index(int r, int c) const {
        return static_cast<std::size_t>(pixely - r) * static_cast<std::size_t>(pixelx) +
               static_cast<std::size_t>(c - 1);
    }
    // The mask is allocated on the first missing cell, so a file without missing values needs no
    // mask; later calls only set their entry.
    void markMissing(std::size_t i) {
        if (missing.empty()) missing.assign(static_cast<std::size_t>(pixelx) * static_cast<std::size_t>(pixely), false);
        missing[i] = true;
    }
    // An empty mask means no cell was ever marked, so every cell reads as present.
    bool isMissing(std::size_t i) const { return !missing.empty() && missing[i]; }
};

// Builds the stop message for a cell that is not a number in 16-bit range, naming the variable and
// the row and column as the read loop counts them.
std::string CellMessage(const std::string& var, int r, int c, std::string_view text) {
    return var + " の値が16ビットの整数として読めません（行 " + PlainText(r) + "　列 " + PlainText(c) + "）：" +
           std::string(text);
}

}  // namespace

bool Green25000Run(const std::string& folder, const std::string& name, const Feedback& progress, std::string& message) {
    message.clear();
    const std::string input = JoinPath(folder, name);
    {
        // The probe only checks that the input opens, so an unreadable path gives the plain open
        // message before the read lock is taken; the reader closes at the end of this block.
        FieldReader probe;
        if (!probe.open(input)) {
            message = CannotOpenMessage(input);
            return false;
        }
    }
    // The image is read row by row into the 16-bit grid, never as a data set.
    ColourGrid g;
    // Header parts are kept from the read so the output can repeat them, with the variable count
    // set to 3.
    std::string type, comment, varKey, xKey, yKey;
    double px = 0, xfrom = 0, xto = 0, py = 0, yfrom = 0, yto = 0;
    int valn = 0;
    bool anyColour = false;
    auto readGrid = [&](FieldReader& in, const RasterSize& size) -> RunStatus {
        in.next(type);
        // If the type line holds more fields they are consumed here, so the next restOfLine always
        // takes the following line as the comment.
        if (!in.endedLine()) in.restOfLine(comment);
        in.restOfLine(comment);
        double valnD = 0;
        in.next(varKey);
        in.nextNumber(valnD);
        // The type is checked only after the variable key and count are read; any type other than
        // raster stops the read with this message.
        if (type != "raster") {
            return RunStatus::Stop("ファイルのタイプが正しくありません");
        }
        in.next(xKey);
        in.nextNumber(px);
        in.nextNumber(xfrom);
        in.nextNumber(xto);
        in.next(yKey);
        in.nextNumber(py);
        in.nextNumber(yfrom);
        in.nextNumber(yto);
        valn = static_cast<int>(valnD);

        // The grid takes its size from what the reader reports in size, not from the header
        // numbers just read.
        g.pixelx = size.pixelx;
        g.pixely = size.pixely;
        const std::size_t cells = static_cast<std::size_t>(g.pixelx) * static_cast<std::size_t>(g.pixely);
        // Every channel starts as zeros, so a colour the file lacks goes into recolouring as 0.
        for (auto& c : g.ch) c.assign(cells, 0);

        for (int j = 1; j <= valn; ++j) {
            std::string var;
            in.next(var);
            // Variables other than the three colours get -1: their cells are still read to keep
            // the reader in place but are not stored. A colour that appears twice overwrites the
            // earlier values.
            const int channel = var == "red" ? 0 : var == "green" ? 1 : var == "blue" ? 2 : -1;
            anyColour = anyColour || channel >= 0;
            for (int r = g.pixely; r >= 1; --r) {
                // The figure counts rows over all variables: with valn 3 and pixely 100, the first
                // row of variable 1 gives 0 and the last row of variable 3 gives 299/300 of the
                // work.
                if (progress)
                    progress("読込" +
                             NumberText(Int((static_cast<double>(j) * g.pixely - r) /
                                            (static_cast<double>(valn) * g.pixely) * 100)) +
                             " %");
                for (int c = 1; c <= g.pixelx; ++c) {
                    std::string_view raw;
                    // A failed read leaves an empty field, which then goes through the same checks
                    // as any other text.
                    if (!in.nextRaw(raw)) raw = {};
                    if (channel < 0) continue;
                    const std::size_t i = g.index(r, c);
                    // A missing value marks the cell for all channels; its stored value stays 0
                    // and the output prints null for it.
                    if (IsMissingValue(raw)) {
                        g.markMissing(i);
                        continue;
                    }
                    double v = 0;
                    // raw points into the reader's buffer: the message is made before the reader closes.
                    if (!StrictNumber(raw, v) || !(std::abs(v) < 1e6)) {
                        return RunStatus::Stop(CellMessage(var, r, c, SjisToUtf8(std::string(raw))));
                    }
                    // The check above turns away non-numbers, NaN and sizes of 1e6 or more.
                    // Rounding is half to even, so 2.5 becomes 2 and 32767.5 becomes 32768, which
                    // the range check then stops on.
                    v = RoundHalfEven(v);
                    if (v < -32768 || v > 32767) {
                        return RunStatus::Stop(CellMessage(var, r, c, SjisToUtf8(std::string(raw))));
                    }
                    g.ch[static_cast<std::size_t>(channel)][i] = static_cast<std::int16_t>(v);
                }
            }
        }
        return RunStatus::Done();
    };
    {
        // The lock is held only for the read; if it cannot be taken the run ends with the busy
        // message and nothing is written.
        WorkFileReadLock reading;
        if (!reading.ok()) {
            message = kReadBusyMessage;
            return false;
        }
        FileReadOptions o;
        o.path = input;
        o.workFile = kWork;
        o.progress = progress;  // the check's yields
        // A stop from readGrid or a reader failure comes back here with its message, and the run
        // ends before any output is opened.
        if (FileReadStatus read = StreamRasterFile(reading, o, readGrid); !read) {
            message = std::move(read.message);
            return false;
        }
    }

    // A raster without any of the three colours would give a black picture.
    if (!anyColour) {
        message =
            "red，green，blue のどの変数もファイルにありません．BMP画像から変換したラスタファイルを選んでください";
        return false;
    }
    const std::size_t cells = static_cast<std::size_t>(g.pixelx) * static_cast<std::size_t>(g.pixely);
    // RecolourCell runs on every cell, missing ones included; their values never reach the file,
    // since null is printed instead.
    for (std::size_t i = 0; i < cells; ++i) RecolourCell(g.ch[0][i], g.ch[1][i], g.ch[2][i]);

    const std::string output = JoinPath(folder, "色換-" + name);
    TextWriter out;
    if (!out.open(output)) {
        message = CannotWriteMessage(output);
        return false;
    }
    out.writeLine(type);
    out.writeLine(comment);
    // The variable count is always 3, whatever valn was, because exactly red, green and blue are
    // written.
    out.writeLine(varKey + "," + NumberPrint(3));
    out.writeLine(xKey + "," + NumberPrint(px) + "," + NumberPrint(xfrom) + "," + NumberPrint(xto));
    out.writeLine(yKey + "," + NumberPrint(py) + "," + NumberPrint(yfrom) + "," + NumberPrint(yto));
    static const std::array<const char*, 3> kNames = {"red", "green", "blue"};
    std::string line;
    // Channels go out in the fixed order red, green, blue, each from row pixely down like the
    // input. A colour absent from the input is written from its zeros as RecolourCell left them,
    // so an absent green carries the red values.
    for (int c = 0; c < 3; ++c) {
        out.writeLine(kNames[static_cast<std::size_t>(c)]);
        for (int r = g.pixely; r >= 1; --r) {
            if (progress)
                progress("書込" +
                         NumberText(Int((static_cast<double>(c + 1) * g.pixely - r) /
                                        (static_cast<double>(valn) * g.pixely) * 100)) +
                         " %");
            line.clear();
            for (int col = 1; col <= g.pixelx; ++col) {
                const std::size_t i = g.index(r, col);
                if (g.isMissing(i)) {
                    // Every field, missing or not, is followed by a comma, so each row line ends
                    // with one.
                    line += "null,";
                } else {
                    AppendNumberPrint(line, g.ch[static_cast<std::size_t>(c)][i]);
                    line += ',';
                }
            }
            out.writeLine(line);
        }
    }
    // A failed write or commit abandons the writer and reports that the output cannot be written.
    if (out.failed() || !out.commit()) {
        out.abandon();
        message = CannotWriteMessage(output);
        return false;
    }
    return true;
}

// Sets the captions, ties Command1 to its click handler and Command5 to closing the tool, then
// places the controls.
green25000::green25000() : Form("green25000") {
    setCaption("25000分の１地形図（CD）の色換え");
    Label1.setCaption(
        "CD版の２万５千分の１地形図画像を紙地図と類似色に変換します．変換後はファイル名の先頭に「色換-」という文字列が付いた新しいファイルに入ります．CD版は等高線が赤で緑の多い住宅地が緑色など，データ指向であるため背景画像とするには色が濃すぎるためです．「ラスタ演算」でもできるがメモリー不足になりやすい．");
    Label2.setCaption("赤→黄色，緑→白，シアン→青にします．");
    Label3.setCaption("地図画像の読み込自体はみは「BMP画像入力」などから行ってください");
    Label4.setCaption("（画像のラスタ・ファイル）");
    Label5.setCaption("表示するファイル");
    Label6.setCaption("表示ファイル名");
    Command1.setCaption("実行");
    Command5.setCaption("終了");
    TV_CLICKS(Command1)
    Command5.Click = [this] { CloseTool(*this); };
    layout();
}

// Fixed sizes and positions in the form's units; column_ places the file lists and the output name
// beside the labels.
void green25000::layout() {
    setSize(9600, 7400);
    Label1.move(120, 120, 9200, 1100);
    Label2.move(120, 1300, 9200, 270);
    Label3.move(120, 1640, 9200, 270);
    Label5.move(120, 2040, 3400, 270);
    Label4.move(3700, 2040, 3000, 270);
    column_.placeStackedLists(120, 2360, 3400, 1800, 1500);
    column_.placeNameAbove(3700, 2400, 4400);
    Command1.move(3700, 3200, 1500, 450);
    Label11.move(5400, 3290, 3000, 270);
    Command5.move(8100, 6400, 1200, 375);
}

// The missing-value text is set to null, the file name box gets a default name and the status
// label is cleared.
void green25000::Form_Load() {
    missvalue = "null";
    Text7.setText("画像.csv");
    Label11.setCaption("");
    Command1.setEnabled(true);
}

void green25000::Command1_Click() {
    // The click returns at once when beginRun does not grant a run.
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label11);
    bool ok = false;
    std::string m;
    {
        // The busy caption lasts only for this block, so the button is back to 実行 before any
        // warning box is shown.
        RunButtonScope busy(Command1, "読込中", "実行");
        ok = Green25000Run(Dir1.path(), Text7.text(), LabelFeedback(Label11), m);
    }
    if (!ok) {
        // No figure of the stopped read stays behind as if it went on: the
        // label is left empty.
        if (!m.empty()) WarningBox(m);
        return;
    }
    // Only a successful run sets the label to the completion text; a failure leaves it empty.
    status.end(kDoneCompleteWide);
}

}  // namespace tv
