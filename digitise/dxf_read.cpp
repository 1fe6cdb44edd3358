#include "digitise/dxf_read.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/vector_write.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"
#include "kit/show_status.h"
#include "platform/run_button.h"

namespace tv {

namespace {

// One line of the drawing as one field: blanks and tabs around it dropped.
std::string_view Trimmed(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// Reads the drawing pair by pair, each pair two lines. A group code must be a
// whole number; the item-starting code 0 is told apart from the others.
class PairReader {
public:
    bool open(const std::string& path) { return in_.open(path); }
    // False at the end of the file or on a bad group code (message set).
    bool next(std::string& code, std::string& value, bool& starts, std::string& message) {
        std::string line;
        if (!in_.readLine(line)) return false;
        ++lineNo_;
        code.assign(Trimmed(line));
        double v = 0;
        if (!StrictNumber(code, v) || v != std::floor(v)) {
            message = "DXFファイルの" + PlainText(static_cast<double>(lineNo_)) +
                      "行目のグループコードが整数ではありません：" + code;
            return false;
        }
        starts = v == 0;
        value.clear();
        if (in_.readLine(line)) {
            ++lineNo_;
            value.assign(Trimmed(line));
        }
        return true;
    }

private:
    TextReader in_;
    long lineNo_ = 0;
};

// Nodes of the figure an item with this group-0 value becomes.
int NodeCount(const std::string& kind) {
    if (kind == "LINE") return 2;
    if (kind == "SOLID") return 4;
    return 1;
}

// The slots of the item being read and its line of the vector file.
struct Item {
    std::string kind;                    // its group-0 value
    std::array<std::string, 12> corner;  // x1 y1 z1 x2 y2 z2 ... x4 y4 z4
    std::string text, colour, lineType, radius, comments;

    void start(const std::string& value) {
        kind = value;
        for (auto& c : corner) c.clear();
        text.clear();
        colour.clear();
        lineType.clear();
        radius.clear();
        comments.clear();
        if (kind != "POINT" && kind != "TEXT" && kind != "LINE" && kind != "SOLID" && kind != "CIRCLE" &&
            kind != "ARC" && kind != "SHAPE" && kind != "BLOCK" && kind != "ATTRIB" && kind != "ATTDEF" &&
            kind != "POLYLINE") {
            corner[0] = corner[1] = corner[2] = "0";
        }
    }

    // Corner slot of a code 10..13, 20..23 or 30..33, else -1.
    static int cornerSlot(const std::string& code) {
        if (code.size() != 2 || code[0] < '1' || code[0] > '3' || code[1] < '0' || code[1] > '3') return -1;
        return (code[1] - '0') * 3 + (code[0] - '1');
    }

    void fill(const std::string& code, const std::string& value) {
        if (int s = cornerSlot(code); s >= 0) {
            corner[static_cast<std::size_t>(s)] = value;
        } else if (code == "1" || code == "2" || code == "3") {
            text = value;
        } else if (code == "62") {
            colour = value;
        } else if (code == "6") {
            lineType = value;
        } else if (code == "40") {
            radius = value;
        } else {
            comments += "(" + code + "@" + value + ") ";
        }
    }

    // Why the record of item n cannot be written so that the readers take it
    // back: a numeric field (a corner, which the nodes repeat, the colour or
    // the radius) holding the text of a number that is not finite ("1e999",
    // "nan"); "" otherwise.
    std::string fault(long n) const {
        static const char* const kCornerNames[12] = {"xx1", "yy1", "zz1", "xx2", "yy2", "zz2",
                                                     "xx3", "yy3", "zz3", "xx4", "yy4", "zz4"};
        const std::string name = kind + NumberText(static_cast<double>(n));
        const int number = static_cast<int>(std::min<long>(n, 2147483647L));
        // The file's own fields: the value is to be corrected there.
        const FigurePlace at{number, name};
        const NotFiniteRemedy correct = NotFiniteRemedy::Correct;
        for (std::size_t k = 0; k < corner.size(); ++k)
            if (NonFiniteNumberText(corner[k])) return FigureNotFiniteMessage(at, kCornerNames[k], corner[k], correct);
        if (NonFiniteNumberText(colour)) return FigureNotFiniteMessage(at, "vcolor", colour, correct);
        if (NonFiniteNumberText(radius)) return FigureNotFiniteMessage(at, "rcircle", radius, correct);
        return {};
    }

    void write(TextWriter& out, long n) const {
        std::string line;
        auto add = [&line](const std::string& v) {
            AppendFieldText(line, v);
            line += ", ";
        };
        const int nodes = NodeCount(kind);
        add(nodes == 2 ? "line" : nodes == 4 ? "polygon" : "point");
        add(kind == "POINT" || kind == "TEXT" || kind == "LINE" ? std::string() : kind);
        for (const auto& c : corner) add(c);
        add(text);
        add(colour);
        add(lineType);
        add(radius);
        add(comments);
        add(nodes == 2 ? "line" : nodes == 4 ? "polygon" : "point");
        add(kind + NumberText(static_cast<double>(n)));
        line += NumberPrint(nodes);
        for (int j = 0; j < nodes; ++j) {
            line += ", ";
            AppendFieldText(line, corner[static_cast<std::size_t>(j) * 3]);
            line += ", ";
            AppendFieldText(line, corner[static_cast<std::size_t>(j) * 3 + 1]);
        }
        out.writeLine(line);
    }
};

}  // namespace

std::string DxfConvert(const std::string& input, const std::string& output, const Feedback& progress,
                       DxfOutcome& outcome) {
    outcome = DxfOutcome{};
    // Survey: the highest corner index, the widest figure, every group code.
    int widest = 0;
    {
        PairReader in;
        if (!in.open(input)) return CannotOpenMessage(input);
        std::string code, value, message;
        bool starts = false;
        for (long pairs = 0;; ++pairs) {
            if (pairs % 100 == 0 && progress) progress("調査中 " + NumberText(static_cast<double>(pairs)));
            if (!in.next(code, value, starts, message)) break;
            if (starts) {
                widest = std::max(widest, NodeCount(value));
            } else if (int s = Item::cornerSlot(code); s >= 0 && code[0] == '1') {
                outcome.cornerMax = std::max(outcome.cornerMax, s / 3 + 1);
            }
        }
        if (!message.empty()) return message;
    }

    if (RunStatus st = OutputOverInput(output, {input}); !st) return st.message;
    PairReader in;
    if (!in.open(input)) return CannotOpenMessage(input);
    TextWriter out;
    if (!out.open(output)) return CannotWriteMessage(output);
    out.writeLine("vector");
    out.writeLine(FieldText("original DXF file: " + input));
    std::string header =
        "objtype$, auxobjtype$, xx1, yy1, zz1, xx2, yy2, zz2, xx3, yy3, zz3, xx4, yy4, zz4, "
        "vtext$, vcolor, vlinetype, rcircle, allcomments$, type$, name$, NodeNum";
    for (int j = 1; j <= widest; ++j) header += ", xx" + PlainText(j) + ", yy" + PlainText(j);
    out.writeLine(header);

    Item item;
    long n = 0;
    std::string code, value, message;
    bool starts = false;
    // A record the readers would refuse stops the conversion: the output is
    // left as it was.
    const auto put = [&]() -> std::string {
        if (std::string fault = item.fault(n); !fault.empty()) {
            out.abandon();
            return fault;
        }
        item.write(out, n);
        return {};
    };
    while (in.next(code, value, starts, message)) {
        if (!starts) {
            item.fill(code, value);
            continue;
        }
        if (n > 0)
            if (std::string fault = put(); !fault.empty()) return fault;
        ++n;
        if (n % 100 == 0 && progress) progress("変換中 " + NumberText(static_cast<double>(n)));
        item.start(value);
    }
    if (!message.empty()) {
        out.abandon();
        return message;
    }
    if (n > 0)
        if (std::string fault = put(); !fault.empty()) return fault;
    if (out.failed() || !out.commit()) {
        out.abandon();
        return CannotWriteMessage(output);
    }
    outcome.items = n;
    return {};
}

DXFread::DXFread() : Form("DXFread") {
    setCaption("DXFファイルの変換");
    Label1.setCaption("CADのDXFファイルを「Tovelari」のcsvファイルに変換する．");
    Label2.setCaption("もとのDXFファイル");
    Label3.setCaption("書き出す「Tovelari」のcsvファイル");
    Command1.setCaption("変　換");
    Command2.setCaption("終了");
    TV_CLICKS(Command1)
    Command2.Click = [this] { CloseTool(*this); };
    layout();
}

void DXFread::layout() {
    setSize(8400, 3900);
    Label1.move(120, 120, 8000, 300);
    Label2.move(120, 560, 4000, 270);
    Text1.move(120, 840, 8000, 300);
    Label3.move(120, 1280, 4000, 270);
    Text2.move(120, 1560, 8000, 300);
    Command1.move(120, 2100, 1500, 450);
    Label4.move(1800, 2190, 4600, 270);
    Command2.move(6900, 2700, 1200, 375);
}

void DXFread::Form_Load() {
    Text1.setText("");
    Text2.setText("");
    Label4.setCaption("");
}

void DXFread::Command1_Click() {
    // Without a drawing nothing is converted: no count of an earlier
    // conversion stays to claim one.
    if (Text1.text().empty()) return RefuseRun(Label4, "");
    auto run = beginRun();
    if (!run) return;
    if (Text2.text().empty()) Text2.setText(Text1.text() + ".csv");
    RunButtonScope busy(Command1, "変換中");
    // A refused conversion leaves no survey or conversion count in the label.
    RunLabel status(Label4, "");
    DxfOutcome outcome;
    if (std::string m = DxfConvert(Text1.text(), Text2.text(), LabelFeedback(Label4), outcome); !m.empty()) {
        WarningBox(m);
        return;
    }
    status.end("終了 nodenmax&=" + NumberText(outcome.cornerMax));
}

}  // namespace tv
