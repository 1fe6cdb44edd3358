/*
 * Turns a comma-separated text file whose lines hold n fixed fields followed by a varying number
 * of values into a list with one value per line, each line repeating the fixed fields.
 * ForEachValueRow splits one line. ValueRowsToList copies the header, passes each later line
 * through ForEachValueRow and reports written and too-short lines to a sink. The valNumber window
 * reads n from Text1 and runs the conversion. It fills List1 from the sink, gives one warning for
 * all short lines and turns the returned status into a message.
 */
#include "attributes/val_number.h"

#include <filesystem>
#include <system_error>

#include "kit/map_sheet_list.h"
#include "platform/run_button.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "kit/label_feedback.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/textfile.h"

namespace tv {

// Example with n = 1 and "A,1,2,3": the loop takes "A" and stops at=2, the row becomes "A, "
// (fixed = 3), then "A, 1", "A, 2" and "A, 3" are emitted. "A," gives no output yet returns true.
// "A,,1" emits "A, " for the empty middle field.
bool ForEachValueRow(std::string_view line, int n, const std::function<void(const std::string&)>& emit) {
    std::string row;
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        std::size_t comma = line.find(',', at);
        // Returning here happens before any emit, so a short line produces no output at all.
        if (comma == std::string_view::npos) return false;
        if (i > 0) row += ", ";
        row.append(line.substr(at, comma - at));
        at = comma + 1;
    }
    row += ", ";
    const std::size_t fixed = row.size();
    // The values: every field after the fixed ones; the text after the last
    // comma is a value only when it is not empty.
    while (true) {
        std::size_t comma = line.find(',', at);
        std::string_view value = comma == std::string_view::npos ? line.substr(at) : line.substr(at, comma - at);
        if (comma == std::string_view::npos && value.empty()) break;
        // Cuts the row back to the fixed part, dropping the previous value, so one buffer serves
        // every output line.
        row.resize(fixed);
        row.append(value);
        emit(row);
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return true;
}

bool SplitValueRow(std::string_view line, int n, std::vector<std::string>& out) {
    return ForEachValueRow(line, n, [&](const std::string& row) { out.push_back(row); });
}

// Example: lines {3, 7} with count 2 give " 3, 7行のデータ数が足りません". Ten numbers with count 12 add "ほか
// 2行". Callers pass at most ten numbers and the full count.
std::string ShortLinesMessage(const std::vector<long long>& lines, long long count) {
    constexpr std::size_t kNamed = 10;
    std::string m = " ";
    for (std::size_t i = 0; i < lines.size() && i < kNamed; ++i) {
        if (i > 0) m += ", ";
        m += std::to_string(lines[i]);
    }
    m += "行";
    if (count > static_cast<long long>(kNamed))
        m += "ほか " + std::to_string(count - static_cast<long long>(kNamed)) + "行";
    return m + "のデータ数が足りません";
}

namespace {

// Builds the stopped result with StopAs, then records in status which of the stops happened.
ValueRowsResult Stopped(ValueRowsStatus status) {
    auto r = StopAs<ValueRowsResult>({});
    r.status = status;
    return r;
}

}  // namespace

ValueRowsResult ValueRowsToList(const std::string& inPath, const std::string& outPath, int n, const ValueRowsSink& sink,
                                const Feedback& progress) {
    // Checked before anything is opened, so the input is never opened for writing.
    if (SameFile(inPath, outPath)) return Stopped(ValueRowsStatus::SameFile);
    TextReader in;
    if (!in.open(inPath)) return Stopped(ValueRowsStatus::InputUnreadable);
    std::string line;
    // An input with no line at all stops here, before the output is opened, so no output file is
    // created.
    if (!in.readLine(line)) return Stopped(ValueRowsStatus::EmptyInput);

    // The output goes to a work file beside the target and replaces it only
    // when every line is written.
    TextWriter out;
    if (!out.open(outPath)) return Stopped(ValueRowsStatus::OutputUnwritable);
    // The header line is copied verbatim and is not split.
    out.writeLine(line);
    if (sink.written) sink.written(line);

    const auto emit = [&](const std::string& r) {
        out.writeLine(r);
        if (sink.written) sink.written(r);
    };
    // k counts data lines only: 1 is the first line after the header, matching what sink.tooShort
    // expects.
    long long k = 0;
    while (in.readLine(line)) {
        ++k;
        progress(" " + std::to_string(k) + "行");
        if (!ForEachValueRow(line, n, emit) && sink.tooShort) sink.tooShort(k);
    }
    in.close();
    // Write errors are checked once at the end. Only when there are none does commit replace the
    // target, so a failed run leaves the old output in place.
    if (out.failed() || !out.commit()) return Stopped(ValueRowsStatus::OutputUnwritable);
    return {};
}

// RoundHalfEven makes "2.5" give 2 and "3.5" give 4. "0.4" rounds to 0 and is refused.
bool ReadFixedFieldCount(std::string_view text, int& n) {
    double v = 0;
    if (!StrictNumber(text, v)) return false;
    double r = RoundHalfEven(v);
    // The negated test also refuses NaN. The 1e9 cap keeps the cast to int in range.
    if (!(r >= 1) || r > 1e9) return false;
    n = static_cast<int>(r);
    return true;
}

valNumber::valNumber() : Form("valNumber") {
    setCaption("同一地点で重複測定したデータをリストに変換");
    setSize(9600, 7560);
    Label1.setCaption("可変個数のデータを行に展開する");
    Label1.setFont(14, true);
    Label1.move(240, 120, 6000, 420);
    Label2.setCaption("重複のある可変長のデータを複数の行に展開する．");
    Label2.move(240, 600, 6000, 300);

    Label3.setCaption("読み込むファイル");
    Label3.move(240, 1000, 2200, 255);
    Label4.setCaption("（可変長外部ファイル）");
    Label4.move(240, 1260, 2200, 255);
    inColumn_.placeStacked(240, 1560, 2200, 1500, 1200);
    Label5.setCaption("読込ファイル名");

    Label6.setCaption("書き出すファイル");
    Label6.move(2640, 1000, 2200, 255);
    Label7.setCaption("（外部ファイル）");
    Label7.move(2640, 1260, 2200, 255);
    outColumn_.placeStacked(2640, 1560, 2200, 1500, 1200);
    Label8.setCaption("書出ファイル名");

    Label18.setCaption("固定変数の数");
    Label18.move(5040, 1000, 1400, 255);
    Text1.move(6480, 960, 800, 300);
    Command2.setCaption("実　行");
    Command2.move(7440, 900, 1200, 420);
    Label20.move(5040, 1440, 3600, 255);

    Label9.setCaption("＜入力例＞");
    Label9.move(5040, 1800, 1800, 255);
    Label10.setCaption("種名, 測定値");
    Label10.move(5160, 2060, 3000, 255);
    Label11.setCaption("種A, D1, D2, D3 ");
    Label11.move(5160, 2320, 3000, 255);
    Label12.setCaption("種B, D4");
    Label12.move(5160, 2580, 3000, 255);
    Label13.setCaption("＜出力＞");
    Label13.move(5040, 2900, 1800, 255);
    Label14.setCaption("種名, 測定値");
    Label14.move(5160, 3160, 3000, 255);
    Label15.setCaption("種A, D1\n種A, D2\n種A, D3");
    Label15.move(5160, 3420, 3000, 765);
    Label16.setCaption("種B, D4");
    Label16.move(5160, 4190, 3000, 255);

    List1.move(5040, 4740, 4200, 1800);
    Command5.setCaption("終了");
    Command5.move(7440, 6600, 1200, 420);

    TV_CLICKS(Command2)
    Command5.Click = [this] { CloseTool(*this); };
    Dir1.Change = [this] { Dir1_Change(); };
}

void valNumber::Form_Load() {
    List1.clear();
    Text1.setText("");
    Label20.setCaption("");
    // Default input and output file names shown in the name boxes.
    Text7.setText("可変長ファイル.csv");
    Text11.setText("リストファイル.csv");
}

void valNumber::Dir1_Change() { MapSheetIndex(in_, List1); }

void valNumber::Command2_Click() {
    auto run = beginRun();
    if (!run) return;
    List1.clear();
    // With the list, the caption of an earlier run goes.
    Label20.setCaption("");
    int n = 0;
    // An empty count box is told as one that holds no count.
    if (!ReadFixedFieldCount(Text1.text(), n)) {
        WarningBox("固定変数の数は１以上の半角の数値で指定してください");
        return;
    }
    RunButtonScope busy(Command2, "実行中", "実　行");

    // The list shows the first lines only, and the lines that are too short
    // are told once at the end, so that a huge input neither fills the memory
    // with its list nor the screen with messages.
    long long shown = 0, shortCount = 0;
    std::vector<long long> shortLines;
    ValueRowsSink sink;
    sink.written = [this, &shown](const std::string& l) {
        if (shown < kListLimit) List1.addItem(l);
        if (shown++ == kListLimit) List1.addItem("以下略");
    };
    sink.tooShort = [&](long long k) {
        // Keeps only as many numbers as ShortLinesMessage names, while shortCount counts them all.
        if (shortLines.size() < 10) shortLines.push_back(k);
        ++shortCount;
    };

    const std::string inPath = in_.path();
    const std::string outPath = out_.path();
    switch (ValueRowsToList(inPath, outPath, n, sink, LabelFeedback(Label20)).status) {
        case ValueRowsStatus::Done:
            // Short lines do not stop the run: the other lines are saved, and the warning follows
            // the finished run.
            if (shortCount > 0) WarningBox(ShortLinesMessage(shortLines, shortCount));
            Label20.setCaption("終了");
            break;
        case ValueRowsStatus::SameFile: WarningBox(ReadFileOutputMessage(outPath, inPath)); break;
        // The messages use the names typed in the boxes rather than the full paths.
        case ValueRowsStatus::InputUnreadable: WarningBox(CannotOpenMessage(Text7.text())); break;
        case ValueRowsStatus::EmptyInput: WarningBox("読み込むファイルが空です：" + Text7.text()); break;
        case ValueRowsStatus::OutputUnwritable:
            // Nothing was saved: the list must not show lines as if they were.
            List1.clear();
            Label20.setCaption("処理中止");
            WarningBox(CannotWriteMessage(Text11.text()));
            break;
    }
}

}  // namespace tv
