/*
 * Serves the settings window that precedes the digitising editor, and the checks it runs on an
 * existing vector file. Command2_Click confirms the target: a file of 5 bytes or less counts as
 * new. Otherwise the file is read with ConfirmFileSize as its survey, which uses ConfirmHeaderValn
 * for the attribute count, and the attribute names fill Text2. confirmed_ records the path that
 * passed: Command1_Click opens the editor only for it, and FileSaved reports a save of that same
 * file. MemoryEstimateMB and NameCountText back the labels that follow the limit and name boxes.
 */
#include "digitise/vector_in1.h"

#include <algorithm>
#include <cstdio>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/read_file.h"
#include "core/vector_file.h"
#include "digitise/vector_in_detail.h"
#include "kit/close_pair.h"
#include "platform/app.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {

const char* const kWork = "temp1.tmp";
const char* const kBadNames = "ベクトルファイルの変数名が正しくありません";
const char* const kNotVector = "追記図形ファイルのタイプが正しくありません";
const char* const kNotConfirmed =
    "図形ファイル名が「ファイル名確定」のあとで変わっています．属性変数名は前のファイルのものです．「ファイル名確定」を押してください";

}  // namespace

float MemoryEstimateMB(const std::string& objects, const std::string& nodes, const std::string& parts) {
    const double a = Int(LeadingNumber(objects)), b = Int(LeadingNumber(nodes)), c = Int(LeadingNumber(parts));
    // The estimate allows 32 bytes per figure, node and part slot: the defaults 2000 × 300 × 5 ×
    // 32 give 96,000,000 bytes, shown as 96 MB. Int keeps one decimal.
    const double mb = a * b * c * 32 / 1e6;
    return static_cast<float>(Int(mb * 10) / 10);
}

std::string NameCountText(const std::string& names) {
    // The count is one more than the commas: "a,b,c" gives 3, and an empty text gives 1.
    return NumberText(1.0 + static_cast<double>(std::count(names.begin(), names.end(), ',')));
}

int ConfirmHeaderValn(const std::string& headerLine, std::string& message) {
    // Taking the first and last characters off an unquoted header changes no
    // field count; off a header that starts with a quoted name it would split
    // that name, so only a header inside quotes loses them.
    const bool quoted = headerLine.size() >= 2 && headerLine.front() == '"' && headerLine.back() == '"';
    std::vector<std::string> fields = SplitLine(quoted ? std::string_view(headerLine).substr(1, headerLine.size() - 2)
                                                       : std::string_view(headerLine));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Only the first field holding "type$" (in any case) decides, and its index is the number
        // of attribute fields before it. For "x,y$,Type$,name$,NodeNum" that index is 2.
        if (AsciiLower(fields[i]).find("type$") == std::string::npos) continue;
        // Index 0 (no attribute), or a next field without "name$", ends the search as a bad
        // header.
        if (i == 0 || i + 1 >= fields.size() || AsciiLower(fields[i + 1]).find("name$") == std::string::npos) break;
        return static_cast<int>(i);
    }
    message = kBadNames;
    return 0;
}

RunStatus ConfirmFileSize(const std::string& filename, VectorSize& size) {
    size = VectorSize{};
    FieldReader r;
    if (!r.open(filename)) return RunStatus::Stop(CannotOpenMessage(filename));
    std::string first, rest, comment, header;
    r.next(first);
    // The first field must be exactly "vector". After it, the rest of that line, the comment line
    // and the header line are read in order.
    if (first != "vector") return RunStatus::Stop("ファイルのタイプが正しくありません");
    if (!r.endedLine()) r.restOfLine(rest);
    r.restOfLine(comment);
    r.restOfLine(header);
    std::string message;
    const int valn = ConfirmHeaderValn(header, message);
    if (valn == 0) return RunStatus::Stop(std::move(message));
    size.valn = valn;
    // The fields after the attributes number at least 3: type, name and node count.
    size.maxline = std::max(3, static_cast<int>(SplitLine(header).size()) - valn);
    std::string_view raw;
    auto skip = [&](long long n) {
        for (long long i = 0; i < n; ++i)
            if (!r.skip()) return false;
        return true;
    };
    auto count = [&](long long& n) {
        if (!r.nextRaw(raw)) return false;
        const double v = FieldNumber(raw);
        // A count that is not a positive number reads as 0; larger counts are capped at 1e15 so
        // the cast stays in range.
        n = v > 0 ? static_cast<long long>(std::min(v, 1e15)) : 0;
        return true;
    };
    // Each record holds the attribute fields, the type, a skipped name, then a count. For area and
    // tree the count is of parts, each part being a skipped field, a node count and two
    // coordinates per node. For other types the count is the node count of the one part.
    while (!r.eof()) {
        if (!skip(valn)) break;
        std::string type;
        if (!r.next(type)) break;
        if (!r.skip()) break;
        long long parts = 0;
        if (!count(parts)) break;
        ++size.objn;
        if (type == "area" || type == "tree") {
            size.maxpolygon =
                static_cast<int>(std::max<long long>(size.maxpolygon, std::min<long long>(parts, 1 << 30)));
            size.totalParts += parts;
            bool whole = true;
            for (long long p = 0; p < parts && whole; ++p) {
                long long n = 0;
                whole = r.skip() && count(n);
                size.maxnode = static_cast<int>(std::max<long long>(size.maxnode, std::min<long long>(n, 1 << 30)));
                size.totalNodes += n;
                whole = whole && skip(2 * n);
            }
            // A record that ends early stops the survey. The figures counted so far stay, and the
            // status is still Done.
            if (!whole) break;
        } else {
            size.maxpolygon = std::max(size.maxpolygon, 1);
            size.totalParts += 1;
            size.maxnode = static_cast<int>(std::max<long long>(size.maxnode, std::min<long long>(parts, 1 << 30)));
            size.totalNodes += parts;
            if (!skip(2 * parts)) break;
        }
    }
    return RunStatus::Done();
}

VectorIn1::VectorIn1() : Form("VectorIn1") {
    setCaption("ベクトル図形のマウス入力");
    Label1.setCaption(
        "入力済みのラスタ画像を背景にして，マウスをクリックすることで図形を入力します． (1)このフォームでファイル名設定，"
        "(2)属性変数名を指定，(3)次のフォームで図形入力を行います．");
    Label7.setCaption("ステップ１：　ファイル名を指定");
    Label2.setCaption("作成ベクトル図形ファイル");
    Label3.setCaption("（ファイル既存では追記）");
    Label4.setCaption("図形ファイル名");
    Label5.setCaption("背景ラスタ・ファイル");
    Label6.setCaption("背景ファイル名");
    Label8.setCaption("ステップ２：　属性変数名を指定");
    Label12.setCaption("属性変数名　（半角コンマで区切って並べる．文字列は$をつける）");
    Label13.setCaption("変数の数");
    Label11.setCaption(
        "既存の図形ファイルの場合には，リストにある属性変数だけが取り込まれます．新規に変数を追加すると欠損値が入ります．");
    Label9.setCaption("今回の入力");
    Label14.setCaption("図形数上限");
    Label15.setCaption("単図形(line, polygon)のノード数上限　");
    Label16.setCaption("複合図形(area, tree) 内の単図形(line, polygon) 数の上限");
    Label20.setCaption("必要メモリ");
    Command2.setCaption("ファイル名確定");
    Check100.setCaption("ベクトルファイルのチェック省略");
    Command1.setCaption("マウス入力へ");
    Command5.setCaption("終了");
    File1.setPattern("*.csv");
    File2.setPattern("*.csv");

    TV_CLICKS(Command2)
    Text2.Change = [this] { Text2_Change(); };
    // The estimate is refreshed whenever a limit box loses focus.
    Text1.LostFocus = [this] { MemoryEstimate(); };
    Text3.LostFocus = [this] { MemoryEstimate(); };
    Text4.LostFocus = [this] { MemoryEstimate(); };
    TV_CLICKS(Command1, Command5)
    layout();
}

void VectorIn1::layout() {
    setSize(13800, 7900);
    Label1.move(120, 120, 13300, 560);
    Label7.move(120, 800, 4200, 255);
    Label2.move(120, 1100, 4200, 255);
    Label3.move(120, 1380, 4200, 255);
    vectorColumn_.placeStacked(120, 1700, 4200, 1300, 1300);
    Command2.move(120, 5480, 1800, 420);
    Label18.move(2040, 5560, 2280, 255);
    Label5.move(4500, 1100, 4000, 255);
    backgroundColumn_.placeStacked(4500, 1700, 4000, 1300, 1300);
    Label8.move(8700, 800, 4800, 255);
    Label12.move(8700, 1100, 4800, 480);
    Text2.move(8700, 1620, 4800, 300);
    Label13.move(8700, 1980, 1500, 255);
    Label10.move(10300, 1980, 1500, 255);
    Label11.move(8700, 2300, 4800, 720);
    Label9.move(8700, 3100, 4800, 255);
    Label14.move(8700, 3420, 3300, 255);
    Text1.move(12100, 3400, 1400, 300);
    Label15.move(8700, 3800, 3300, 480);
    Text3.move(12100, 3800, 1400, 300);
    Label16.move(8700, 4340, 3300, 480);
    Text4.move(12100, 4340, 1400, 300);
    Label20.move(8700, 4900, 1500, 255);
    Label17.move(10300, 4900, 3200, 255);
    Check100.move(8700, 5240, 4800, 300);
    Command1.move(8700, 5640, 2000, 450);
    Label19.move(120, 6300, 11400, 255);
    Command5.move(12100, 6800, 1400, 420);
}

void VectorIn1::Form_Load() {
    Text7.setText("ベクトル図形.csv");
    Text11.setText("");
    Label18.setCaption("");
    Text2.setText("var1");
    Label10.setCaption(" 1");
    Text1.setText("2000");
    Text3.setText("300");
    Text4.setText("5");
    Check100.setValue(0);
    // The editor's button stays off until a file name is confirmed.
    Command1.setEnabled(false);
    Label19.setCaption("");
    missvalue = "null";
    MemoryEstimate();
}

std::string VectorIn1::VectorPath() const { return vector_.path(); }

// An empty background box means no background file.
std::string VectorIn1::BackgroundPath() const { return Text11.text().empty() ? std::string() : background_.path(); }

void VectorIn1::MemoryEstimate() {
    Label17.setCaption(NumberTextSingle(MemoryEstimateMB(Text1.text(), Text3.text(), Text4.text())) + " MB");
}

void VectorIn1::Text2_Change() { Label10.setCaption(NameCountText(Text2.text())); }

void VectorIn1::Command2_Click() {
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label18, PercentText(0));
    // erf is set to 1 on each failure below.
    erf = 0;
    const std::string path = VectorPath();
    long long length = 0;
    if (ShowIfStopped(vector_in_detail::AppendTargetLength(path, length))) {
        erf = 1;
        return;
    }
    // A missing or near-empty target (5 bytes or less) is a new file, and the names go back to the
    // single default.
    if (length <= 5) {
        confirmed_ = path;
        status.end("新規ファイル");
        Text2.setText("var1");
        Label10.setCaption(" 1");
        Command1.setEnabled(true);
        return;
    }
    WorkFileReadLock reading;
    if (!reading.ok()) {
        WarnReadBusy();
        erf = 1;
        return;
    }
    RunButtonScope busy(Command2, "読込中", "ファイル名確定");
    FileReadOptions o;
    o.path = path;
    o.workFile = kWork;
    o.missvalue = missvalue;
    o.progress = LabelFeedback(Label18);
    o.typeRefusal = OnlyType("vector", kNotVector);
    // The survey counts the figures before the full read.
    o.vectorCheck = ConfirmFileSize;
    VectorData d;
    const FileReadStatus result = ReadVectorFile(reading, d, o);
    ShowIfStopped(result);
    // A file of another type leaves "新規ファイル" in the label.
    if (result.result == FileReadResult::WrongType) status.end("新規ファイル");
    if (!result) {
        erf = 1;
        return;
    }
    std::string names;
    // A name holding a comma is listed in quotes, as the editor takes the
    // list apart by the field rules.
    for (int i = 1; i <= d.valn(); ++i) names += (i > 1 ? ", " : "") + FieldText(d.valname(i));
    Text2.setText(names);
    Label10.setCaption(NumberText(d.valn()));
    // The path is recorded as confirmed only after a successful read.
    confirmed_ = path;
    Command1.setEnabled(true);
    status.end(kDoneWide);
    letEventsThrough();
}

// The editor's load yields: a second press meanwhile does nothing.
void VectorIn1::Command1_Click() {
    // The editor keeps the columns that Text2 names: with the names of
    // another file it would drop every column of its own.
    if (!App::instance().find("VectorIn") && VectorPath() != confirmed_) return RefuseRun(Label18, kNotConfirmed);
    auto run = beginRun();
    if (!run) return;
    App::instance().show("VectorIn");
}

void VectorIn1::Command5_Click() { ClosePairDialog(*this, "VectorIn"); }

void VectorIn1::FileSaved(const std::string& path) {
    // A confirmation under way owns the label.
    if (running() || path != confirmed_ || VectorPath() != path) return;
    Label18.setCaption(kDoneWide);
}

}  // namespace tv
