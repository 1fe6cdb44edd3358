// Every registered window, opened in the desktop program with the Japanese
// font it uses: no two visible sibling controls may overlap (controls inside a
// frame or picture box are its children, not its siblings), every control lies
// inside the window, every caption fits its control (also with its lines
// grid-fitted: see GridFittedTextHeight), every one-line text box
// shows its whole text, every list entry either fits its list or can be
// scrolled to sideways, and the window fits a screen of 1366 x 740 pixels and, with its frame,
// lies on it where it opens, even where the window manager puts it low. A screenshot of each
// window is saved in <build>/screenshots/windows/<class>.png.
//
// Windows show, hide, move and recaption controls as options change, list
// entries are selected and files are read, so the same checks run again after
// each option button is chosen and each check box clicked in turn, after each
// entry of each list whose click or double click fills the window is selected
// (and double-clicked, where the list takes double clicks: the
// coordinate-system lists describe the row applied) and after the first and
// the last entry of the other lists and the file lists, and, for the windows of
// ReadCases, after a read of small fixtures written by the test (then with
// entries taken in by the window's choosing buttons, and the lists and choices
// walked again), as a user would without running anything. A state with a new
// fault is saved as <class>-<control>.png, the window after the read as
// <class>-read.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/bmp_write.h"
#include "core/rgb_image.h"
#include "gui/form_window.h"
#include "gui/tests/desktop_fixture.h"
#include "platform/serial.h"
#include "tests/support/pty_receiver.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

std::string rectText(const QRect& r) {
    std::ostringstream s;
    s << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return s.str();
}

// The height that `text`, broken into lines at `width` pixels as a label or a
// button breaks its caption (at word boundaries, and at each line break),
// takes in the font of widget w where every line is given its ascent and its
// descent rounded up to whole pixels. Font engines round a font's line box in
// their own ways (IPAGothic at 12 px is 12.9 px high here, 13 px in whole
// pixels and 14 px grid-fitted), so a caption that fills its control to the
// last pixel here loses the bottom of its last line there: the caption must
// fit its control with these lines too.
int GridFittedTextHeight(QWidget* w, const QString& text, int width) {
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, w->font(), w);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const int leading = static_cast<int>(std::ceil(std::max(0.0, QFontMetricsF(w->font(), w).leading())));
    int height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (line.lineNumber() > 0) height += leading;
        height += static_cast<int>(std::ceil(line.ascent()) + std::ceil(line.descent()));
    }
    layout.endLayout();
    return height;
}

// Why the caption of widget w does not fit, or empty when it does. A label
// and a push button break their captions into lines, measured as they draw
// them (the label in its contents, the button within its margins); a check
// box or an option button shows its caption on one line beside its box.
std::string captionFault(QWidget* w, const std::string& caption) {
    if (caption.empty()) return {};
    const QString text = QString::fromStdString(caption);
    const QFontMetrics fm = w->fontMetrics();
    std::ostringstream why;
    auto wrapped = [&](const QRect& r, int flags) {
        const QRect need = fm.boundingRect(r, flags | Qt::TextWordWrap, text);
        const int height = std::max(need.height(), GridFittedTextHeight(w, text, r.width()));
        if (need.width() > r.width() || height > r.height())
            why << "needs " << need.width() << "x" << height << " px, has " << r.width() << "x" << r.height();
    };
    if (auto* l = qobject_cast<QLabel*>(w)) {
        wrapped(l->contentsRect(), Qt::AlignLeft | Qt::AlignTop);
    } else if (qobject_cast<QPushButton*>(w)) {
        wrapped(w->rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextShowMnemonic);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // A check box or option button: the box, then the caption on one line.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
        const QRect r =
            w->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, w);
        const int width = fm.horizontalAdvance(text);
        const int height = std::max(fm.height(), GridFittedTextHeight(w, text, 100000));
        if (width > r.width() || height > w->height())
            why << "needs " << width << "x" << height << " px, has " << r.width() << "x" << w->height();
    } else if (qobject_cast<QGroupBox*>(w)) {
        const int width = fm.horizontalAdvance(text) + 16;
        if (width > w->width()) why << "title needs " << width << " px, has " << w->width();
    }
    return why.str();
}

// Why the contents of control c, shown in widget w, are cut, or empty when
// they show whole: a one-line text box must show its whole text; a list may
// show an entry wider than itself only when it scrolls sideways far enough
// to bring the entry's end into view.
std::string contentFault(const Control& c, QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    std::ostringstream why;
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (c.kind() != ControlKind::TextBox) return {};
        QStyleOptionFrame opt;
        opt.initFrom(line);
        opt.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, line) : 0;
        const QMargins m = line->textMargins();
        // The line edit keeps two pixels clear on each side of its text.
        const int has =
            line->style()->subElementRect(QStyle::SE_LineEditContents, &opt, line).width() - m.left() - m.right() - 4;
        const int needs = fm.horizontalAdvance(line->text());
        if (needs > has) why << "text \"" << line->text().toStdString() << "\" needs " << needs << " px, has " << has;
    } else if (auto* view = qobject_cast<QListView*>(w)) {
        if (c.kind() != ControlKind::ListBox && c.kind() != ControlKind::FileListBox) return {};
        const auto& list = static_cast<const ListBox&>(c);
        // The item's own margins around its text.
        const int pad = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        const int reach = view->viewport()->width() + view->horizontalScrollBar()->maximum();
        for (int i = 0; i < list.listCount(); ++i) {
            const int needs = fm.horizontalAdvance(QString::fromStdString(list.list(i))) + pad;
            if (needs > reach) {
                why << "entry " << i << " \"" << list.list(i) << "\" needs " << needs << " px, shows " << reach;
                break;
            }
        }
    }
    return why.str();
}

bool takesPart(const Control& c) {
    // Timers and serial ports have no place; lines are drawn over others.
    return c.kind() != ControlKind::Timer && c.kind() != ControlKind::SerialPort && c.kind() != ControlKind::Line;
}

// Whether a user can click c: it and its containers are enabled and shown.
bool usable(const Control* c) {
    for (; c; c = c->container())
        if (!c->enabled() || !c->visible()) return false;
    return true;
}

bool isChoice(const Control& c) { return c.kind() == ControlKind::OptionButton || c.kind() == ControlKind::CheckBox; }

// A click as the user gives it: an option button is chosen, a check box
// changes between ticked and clear.
void clickChoice(Control& c) {
    if (c.kind() == ControlKind::OptionButton) {
        static_cast<OptionButton&>(c).setValue(true);
    } else {
        auto& box = static_cast<CheckBox&>(c);
        box.setValue(box.value() == 1 ? 0 : 1);
    }
}

// A read a window offers, driven as the user drives it: each file list picks
// its fixture, then the buttons are pressed in turn. The read fills the window
// `shows` (empty: the window itself). Its buttons in `choose` take the entry
// selected in a list into the window and show what it holds (its range, its
// kind) in labels: each is pressed with the first and the last entry. The
// buttons in `then` read a further list into the window filled, from the
// files of `writes` (name, UTF-8 text), written just before the read. The
// photographs of `photos` (2000 x 1500 pixels) are there only for the read
// and its walk: their long names would reach every file list otherwise.
struct ReadCase {
    std::string cls;
    std::vector<std::pair<std::string, std::string>> picks;  // file list, fixture
    std::vector<std::string> buttons;
    std::string shows;
    std::vector<std::pair<std::string, std::string>> choose = {};  // list, button
    std::vector<std::string> then = {};
    std::vector<std::pair<std::string, std::string>> writes = {};
    std::vector<std::pair<std::string, std::string>> texts = {};  // text box, value set before the buttons
    std::vector<std::string> photos = {};
};

// A picture and an output of long (but plausible) names, whose names the
// windows put into their labels.
const char* const kLongPicture = "北部調査区域_空中写真_2024年6月撮影.bmp";
const char* const kLongOutput = "北部調査区域_空中写真_2024年6月撮影.csv";

// The windows whose lists fill, and whose controls show, move or change their
// captions, once a file is read; the fixtures are those of WriteFixtures.
const std::vector<ReadCase>& ReadCases() {
    static const std::vector<ReadCase> cases = {
        {"VectorCalc",
         {{"File1", "points.csv"}},
         {"Command2"},
         "",
         {{"List1", "Command8"}, {"List1", "Command9"}, {"List1", "Command10"}, {"List1", "Command11"}}},
        {"RasterCalc",
         {{"File1", "grid.csv"}, {"File2", "grid.csv"}, {"File3", "grid.csv"}, {"File4", "grid.csv"}},
         {"Command1"},
         ""},
        {"VectorMerge", {{"File1", "points.csv"}, {"File2", "grid.csv"}}, {"Command1"}, "", {{"List5", "Command6"}}},
        {"ListToTable", {{"File1", "points.csv"}}, {"Command1"}, ""},
        {"TableToList", {{"File1", "points.csv"}}, {"Command1"}, ""},
        {"CountSpread", {{"File2", "points.csv"}}, {"Command1"}, ""},
        {"IdoPoint", {{"File1", "points.csv"}}, {"Command2"}, ""},
        {"PubGrid", {{"File1", "points.csv"}}, {"Command2"}, ""},
        {"LineCensus", {{"File1", "table.csv"}, {"File2", "points.csv"}}, {"Command1"}, ""},
        {"VectorIn1", {{"File1", "points.csv"}, {"File2", "colours.csv"}}, {"Command2", "Command1"}, "VectorIn"},
        {"VectorOut",
         {{"File1", "points.csv"}, {"File2", "grid.csv"}},
         {"Command1"},
         "",
         {{"List1", "Command7"},
          {"List1", "Command9"},
          {"List1", "Command11"},
          {"List1", "Command2"},
          {"List2", "Command12"},
          {"List2", "Command14"},
          {"List2", "Command16"}}},
        // "直接" writes and reads the fixed control-point list. The picture,
        // of a long name and a large size, and the raster of a long name
        // show in the window's labels.
        {"BmpRead1",
         {{"File1", kLongPicture}},
         {"Command1"},
         "BmpRead",
         {},
         {"Command9"},
         {},
         {{"Text11", kLongOutput}},
         {kLongPicture}},
        // The four corners of the map, its set-up done.
        {"OldmapRead1",
         {{"File1", kLongPicture}},
         {"Command1"},
         "OldmapRead",
         {},
         {"Command8"},
         {{"tmpPointList.txt",
           testing::Crlf({"5", "0,8,139.5,35", "0,0,139.5,35.00833", "12,0,139.5125,35.00833", "12,8,139.5125,35"})}},
         {{"Text11", kLongOutput}},
         {kLongPicture}},
        {"VectorType", {{"File1", "points.csv"}}, {"Command2"}, "", {{"List1", "Command11"}}},
        {"Val2Circle", {{"File2", "points.csv"}}, {"Command1"}, ""},
        {"Val2Point", {{"File2", "points.csv"}}, {"Command1"}, ""},
        {"ObjShift", {{"File1", "points.csv"}}, {"Command2"}, ""},
        {"RasterToTile", {{"File2", "grid.csv"}}, {"Command1"}, ""},
        {"Form41", {{"File1", "points.csv"}, {"File2", "grid.csv"}}, {"Command1"}, ""},
        {"Form42", {{"File1", "points.csv"}, {"File2", "points.csv"}}, {"Command1"}, ""},
        {"Form45", {{"File1", "points.csv"}, {"File2", "grid.csv"}}, {"Command1"}, ""},
        {"nearest", {{"File1", "points.csv"}, {"File2", "points.csv"}}, {"Command1"}, ""},
        {"ra", {{"File1", "points.csv"}}, {"Command1"}, ""},
        {"ChiSquare", {{"File1", "points.csv"}}, {"Command1"}, ""},
        {"resample", {{"File2", "points.csv"}}, {"Command1"}, ""},
        {"LogiReg",
         {{"File2", "points.csv"}},
         {"Command1"},
         "",
         {{"List1", "Command6"}, {"List1", "Command8"}, {"List1", "Command2"}}},
        {"DispKernel",
         {{"File2", "points.csv"}},
         {"Command1"},
         "",
         {{"List1", "Command6"}, {"List1", "Command8"}, {"List1", "Command2"}}},
        {"MaxReg",
         {{"File1", "points.csv"}},
         {"Command2"},
         "",
         {{"List1", "Command1"}, {"List1", "Command3"}, {"List1", "Command11"}}},
        {"assignment", {{"File1", "points.csv"}, {"File2", "points.csv"}}, {"Command1"}, ""},
        {"Cluster", {{"File1", "points.csv"}}, {"Command1"}, ""},
        {"PointToRaster", {{"File1", "points.csv"}, {"File2", "grid.csv"}}, {"Command1"}, ""},
        {"Contour", {{"File2", "grid.csv"}}, {"Command1"}, "", {{"List1", "Command2"}}},
        {"MediumDistance", {{"File1", "points.csv"}, {"File2", "points.csv"}, {"File3", "grid.csv"}}, {"Command1"}, ""},
        {"Topog", {{"File2", "grid.csv"}}, {"Command1"}, ""},
        {"TopoLight", {{"File2", "grid.csv"}}, {"Command1"}, "", {{"List1", "Command2"}}},
        // The table as both matrices: a matrix whose headings name no figure.
        {"DispSim2", {{"File2", "points.csv"}, {"File1", "table.csv"}, {"File3", "table.csv"}}, {"Command1"}, ""},
        {"OrdinationByComparison",
         {{"File1", "table.csv"}},
         {"Command1"},
         "",
         {{"List1", "Command2"}, {"List1", "Command3"}, {"List1", "Command7"}}},
        {"PatternCast", {{"File1", "points.csv"}}, {"Command1"}, "", {{"List1", "Command2"}, {"List1", "Command7"}}},
        {"EradSim", {{"File2", "points.csv"}}, {"Command1"}, "", {{"List1", "Command2"}, {"List1", "Command6"}}},
        {"PatternCastE", {{"File1", "points.csv"}}, {"Command1"}, "", {{"List1", "Command2"}, {"List1", "Command7"}}},
        // A run over a photo list of the small picture: the log fills and the
        // picture window shows the black-and-white image.
        {"Pelunor",
         {},
         {"Command1"},
         "",
         {},
         {},
         {{"PhotoFile.csv", "map.bmp,a\r\nmap.bmp,100\r\n"}},
         {{"Text3", "6"}, {"Text4", "4"}, {"Text5", "4"}, {"Text6", "50"}}},
        // The run reads the table and fills the list.
        // A short run (three founder numbers, ten repetitions): the walk of the
        // choices leaves the report of every combination ticked.
        {"Settler", {{"File1", "alleles.csv"}}, {"Command1"}, "", {}, {}, {}, {{"Text5", "3"}, {"Text7", "10"}}},
        {"LikeliDist",
         {{"File1", "points.csv"}},
         {"Command1"},
         "",
         {{"List1", "Command2"}, {"List1", "Command7"}, {"List1", "Command10"}, {"List1", "Command12"}}},
        {"Similarity",
         {{"File1", "points.csv"}},
         {"Command1"},
         "",
         {{"List1", "Command2"}, {"List1", "Command7"}, {"List1", "Command9"}}},
    };
    return cases;
}

// A window manager that puts each window as it opens low and right, the
// last corner of its frame 15 pixels past the screen's (as one was seen to
// put windows on a 1366 x 768 screen): the desktop program moves it back.
class LowPlacement : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = e->type() == QEvent::Show && !e->spontaneous() ? dynamic_cast<FormWindow*>(o) : nullptr;
        if (w) {
            const QRect frame = w->frameOnScreen();
            w->move(std::max(0, 1366 + 15 - frame.width()), std::max(0, 740 + 15 - frame.height()));
        }
        return false;
    }
};

bool isList(const Control& c) {
    // Drive and folder lists only move through the disk.
    return c.kind() == ControlKind::ListBox || c.kind() == ControlKind::ComboBox ||
           c.kind() == ControlKind::FileListBox;
}

class LayoutTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The windows that size themselves to the screen (the picture
        // views) see the room of a 1366 x 768 screen with a panel.
        Screen& screen = App::instance().screen;
        screen.width = 1366 * screen.twipsPerPixelX;
        screen.height = 740 * screen.twipsPerPixelY;
        fs::create_directories(shots);
        WriteFixtures();
        // The instrument windows open their ports when they load: here no
        // port opens, so their check boxes and buttons never wait on a device
        // of the machine the test runs on.
        SetSerialBackendFactory([] { return std::make_unique<testing::RefusingSerialDevice>(); });
        qApp->installEventFilter(&lowPlacement);
    }
    void TearDown() override {
        qApp->removeEventFilter(&lowPlacement);
        SetSerialBackendFactory({});
        DesktopTest::TearDown();
    }

    // Small files of each kind a read takes: points with numbers and a text,
    // a raster of two variables, a raster of colours, a table and a picture.
    void WriteFixtures() {
        WriteSjis("points.csv",
                  testing::Crlf({"vector", "観測地点", "count,area,kind$,type$,name$,NodeNum,x1,y1",
                                 "3,10,A,point,f1,1,0,0", "5,30,B,point,f2,1,1,0", "4,20,A,point,f3,1,2,1"}));
        WriteSjis("grid.csv", testing::Crlf({"raster", "標高", "variables, 2", "x,4,0,4", "y,2,0,2", "e", "3,3,null,9",
                                             "1,null,3,7", "lc$", "a,b,c,d", "a,a,b,b"}));
        WriteSjis("colours.csv",
                  testing::Crlf({"raster", "背景", "variables, 3", "x,2,0,20", "y,2,0,20", "red", "200,100", "50,0",
                                 "green", "10,20", "30,40", "blue", "90,90", "90,90"}));
        WriteSjis("table.csv", testing::Crlf({"id,d,s,line$,Name$", "1,4,2,A,a1", "2,4,-2,A,a2"}));
        WriteSjis("alleles.csv",
                  testing::Crlf({"個体あたりゲノム数,遺伝子座名$,ハプロタイプ名$,母集団発見数,移住先発見数",
                                 "1,16SrRNA,タイプA,54,59", "1,16SrRNA,タイプB,46,41"}));
        RgbImage picture(12, 8);
        for (int y = 1; y <= 8; ++y)
            for (int x = 1; x <= 12; ++x) picture.set(x, y, static_cast<std::uint8_t>(20 * x), 128, 64);
        WriteRaw("map.bmp", BmpBytes(picture, 2835, 2835));
    }

    // The faults of one shown window, one line each.
    std::vector<std::string> faults(const std::string& cls) {
        std::vector<std::string> out;
        Form* f = App::instance().find(cls);
        QWidget* w = f ? mirror->window(*f) : nullptr;
        if (!w) return {"not shown"};
        const QRect client = w->rect();
        // A screen of 1366 x 768 with a panel leaves 740 pixels' height.
        const Screen& screen = App::instance().screen;
        if (f->width() > 1366 * screen.twipsPerPixelX || f->height() > 740 * screen.twipsPerPixelY)
            out.push_back("the window (" + std::to_string(f->width() / screen.twipsPerPixelX) + "x" +
                          std::to_string(f->height() / screen.twipsPerPixelY) + " px) does not fit 1366x740");
        if (auto* fw = dynamic_cast<FormWindow*>(w); fw && !QRect(0, 0, 1366, 740).contains(fw->frameOnScreen()))
            out.push_back("the window with its frame at " + rectText(fw->frameOnScreen()) +
                          " lies outside the screen (1366x740)");
        std::map<QWidget*, std::vector<std::pair<const Control*, QWidget*>>> siblings;
        for (Control* c : f->controls()) {
            if (!takesPart(*c)) continue;
            QWidget* cw = mirror->widget(*c);
            if (!cw) {
                out.push_back(c->name() + ": no widget");
                continue;
            }
            if (!cw->isVisibleTo(w)) continue;
            const QRect g(cw->mapTo(w, QPoint(0, 0)), cw->size());
            if (!client.contains(g))
                out.push_back(c->name() + " at " + rectText(g) + " lies outside the window (" +
                              std::to_string(client.width()) + "x" + std::to_string(client.height()) + ")");
            if (std::string why = captionFault(cw, c->caption()); !why.empty())
                out.push_back(c->name() + " \"" + c->caption() + "\" does not fit: " + why);
            if (std::string why = contentFault(*c, cw); !why.empty()) out.push_back(c->name() + " cuts its " + why);
            siblings[cw->parentWidget()].push_back({c, cw});
        }
        // Lines are drawn over the window: each stays inside it and crosses
        // no control beside it (its box is one pixel wide for a straight line).
        for (Control* c : f->controls()) {
            QWidget* lw = c->kind() == ControlKind::Line ? mirror->widget(*c) : nullptr;
            if (!lw || !lw->isVisibleTo(w)) continue;
            const QRect g(lw->mapTo(w, QPoint(0, 0)), lw->size());
            if (!client.contains(g))
                out.push_back(c->name() + " at " + rectText(g) + " lies outside the window (" +
                              std::to_string(client.width()) + "x" + std::to_string(client.height()) + ")");
            for (const auto& [other, ow] : siblings[lw->parentWidget()])
                if (lw->geometry().intersects(ow->geometry()))
                    out.push_back(c->name() + " " + rectText(lw->geometry()) + " crosses " + other->name() + " " +
                                  rectText(ow->geometry()));
        }
        for (auto& [parent, list] : siblings)
            for (std::size_t i = 0; i < list.size(); ++i)
                for (std::size_t j = i + 1; j < list.size(); ++j) {
                    const QRect a = list[i].second->geometry(), b = list[j].second->geometry();
                    const QRect both = a.intersected(b);
                    // Twips rounded to pixels may touch by one pixel.
                    if (both.width() > 1 && both.height() > 1)
                        out.push_back(list[i].first->name() + " " + rectText(a) + " overlaps " + list[j].first->name() +
                                      " " + rectText(b));
                }
        return out;
    }

    // One window walked through its states: the faults reported so far, and
    // whether there was one.
    struct Walk {
        std::string cls;
        Form* form;
        std::set<std::string> seen;
        bool faulty = false;
    };

    // Whether the walked window is still open (a handler may close it).
    static bool open(const Walk& w) {
        App& app = App::instance();
        return app.find(w.cls) == w.form && app.isShown(*w.form);
    }

    // Checks the window in the state `after` led to and reports the faults
    // not seen before; a state with a new one is saved as <class>-<shot>.png.
    void check(Walk& w, const std::string& after, const std::string& shot) {
        bool fresh = false;
        for (const std::string& line : faults(w.cls)) {
            if (!w.seen.insert(line).second) continue;
            fresh = true;
            report << w.cls << (after.empty() ? "" : " after " + after) << ": " << line << "\n";
        }
        if (fresh) {
            w.faulty = true;
            if (QWidget* win = mirror->window(*w.form); win && !shot.empty())
                win->grab().save(QString::fromStdString(shots + "/" + w.cls + "-" + shot + ".png"));
        }
    }

    // Clicks each option button and check box of the window in turn and
    // checks the window after each click.
    void walkChoices(Walk& w) {
        App& app = App::instance();
        std::vector<Control*> choices;
        for (Control* c : w.form->controls())
            if (isChoice(*c)) choices.push_back(c);
        std::set<const Control*> clicked;
        // A click may reveal choices that were hidden or greyed: passes go on
        // while one clicks a choice not clicked before.
        for (int pass = 0; pass < 4; ++pass) {
            bool any = false;
            for (Control* c : choices) {
                if (!open(w)) return;
                if (clicked.count(c) || !usable(c)) continue;
                clicked.insert(c);
                any = true;
                const std::string name = c->name();
                app.dispatch(w.form, [c] { clickChoice(*c); });
                Settle();
                if (!open(w)) return;
                check(w, "clicking " + name, name);
            }
            if (!any) break;
        }
    }

    // Selects entries of each list of the window, then double-clicks each
    // where the list takes double clicks, and checks the window after each.
    // Every entry of a list whose click or double click fills the window;
    // of a file list or a list that fills nothing, the first and the last.
    void walkLists(Walk& w) {
        App& app = App::instance();
        std::vector<ListBox*> lists;
        for (Control* c : w.form->controls())
            if (isList(*c)) lists.push_back(static_cast<ListBox*>(c));
        for (ListBox* l : lists) {
            if (!open(w)) return;
            // Entries a double click adds to the list itself are not walked.
            const int count = l->listCount();
            const bool every = l->kind() != ControlKind::FileListBox && (l->Click || l->DblClick);
            for (int i = 0; i < count && i < l->listCount(); i = !every && i < count - 1 ? count - 1 : i + 1) {
                if (!open(w)) return;
                if (!usable(l)) break;
                const std::string name = l->name(), entry = name + " entry " + std::to_string(i);
                select(w.form, *l, i);
                if (!open(w)) return;
                check(w, "selecting " + entry, name + "-" + std::to_string(i));
                if (!l->DblClick || !usable(l) || l->listIndex() != i) continue;
                app.dispatch(w.form, [l] { l->DblClick(); });
                Settle();
                if (!open(w)) return;
                check(w, "double-clicking " + entry, name + "-" + std::to_string(i) + "-double");
            }
        }
    }

    // Presses each button of `choose` with the first and the last entry of
    // its list selected, and checks the window after each press.
    void walkChosen(Walk& w, const std::vector<std::pair<std::string, std::string>>& choose) {
        App& app = App::instance();
        for (const auto& [list, button] : choose)
            for (bool last : {false, true}) {
                if (!open(w)) return;
                auto* l = dynamic_cast<ListBox*>(w.form->control(list));
                auto* b = dynamic_cast<CommandButton*>(w.form->control(button));
                if (!l || !b) {
                    report << w.cls << ": no list " << list << " or button " << button << "\n";
                    w.faulty = true;
                    return;
                }
                const int i = last ? l->listCount() - 1 : 0;
                if (!usable(l) || i < 0 || (last && i == 0)) continue;
                select(w.form, *l, i);
                if (!open(w) || !usable(b)) continue;
                app.dispatch(w.form, [b] { b->press(); });
                Settle();
                if (!open(w)) return;
                check(w, "choosing " + list + " entry " + std::to_string(i) + " with " + button,
                      list + "-" + std::to_string(i) + "-" + button);
            }
    }

    // Selects entry i of list l as a click does.
    static void select(Form* f, ListBox& l, int i) {
        App::instance().dispatch(f, [&l, i] {
            if (l.multiSelect() != 0) l.setSelected(i, true);
            else l.setListIndex(i);
        });
        Settle();
    }

    // Drives the read of a case in its open window, then checks the window
    // it fills, presses its choosing buttons (a screenshot of that state is
    // saved as <class>-read.png) and walks its lists and its choices again.
    // The read itself must go through without a message.
    bool walkRead(const ReadCase& rc) {
        App& app = App::instance();
        Form* f = app.find(rc.cls);
        if (!f) return false;
        messages.shown.clear();
        for (const auto& [name, text] : rc.writes) WriteSjis(name, text);
        // A photograph of the size a scanner gives: its size shows as
        // "( 2000 X 1500)".
        for (const std::string& name : rc.photos) WriteRaw(name, BmpBytes(RgbImage(2000, 1500), 2835, 2835));
        struct Gone {
            const std::vector<std::string>& names;
            ~Gone() {
                for (const std::string& name : names) fs::remove(name);
            }
        } gone{rc.photos};
        for (const auto& [name, fixture] : rc.picks) {
            auto* files = dynamic_cast<FileListBox*>(f->control(name));
            // The list shows the photographs written since the window opened.
            if (files && !rc.photos.empty()) app.dispatch(f, [files] { files->refresh(); });
            const int i = files ? files->find(fixture) : -1;
            if (i < 0) {
                report << rc.cls << ": no file list " << name << " listing " << fixture << "\n";
                return true;
            }
            app.dispatch(f, [files, i] { files->setListIndex(i); });
        }
        for (const auto& [name, value] : rc.texts) {
            auto* box = dynamic_cast<TextBox*>(f->control(name));
            if (!box) {
                report << rc.cls << ": no text box " << name << "\n";
                return true;
            }
            app.dispatch(f, [box, v = value] { box->setText(v); });
        }
        for (const std::string& name : rc.buttons) {
            auto* b = dynamic_cast<CommandButton*>(f->control(name));
            if (!b || !usable(b)) {
                report << rc.cls << ": no usable button " << name << " for the read\n";
                return true;
            }
            app.dispatch(f, [b] { b->press(); });
            Settle();
        }
        auto said = [&] {
            if (messages.shown.empty()) return false;
            report << rc.cls << ": the read of the fixtures said: " << messages.shown.front() << "\n";
            return true;
        };
        if (said()) return true;
        Walk w{rc.shows.empty() ? rc.cls : rc.shows, app.find(rc.shows.empty() ? rc.cls : rc.shows), {}};
        if (!w.form || !open(w)) {
            report << w.cls << ": not shown after the read\n";
            return true;
        }
        for (const std::string& name : rc.then) {
            auto* b = dynamic_cast<CommandButton*>(w.form->control(name));
            if (!b || !usable(b)) {
                report << w.cls << ": no usable button " << name << " for the read\n";
                return true;
            }
            app.dispatch(w.form, [b] { b->press(); });
            Settle();
        }
        if (said()) return true;
        check(w, "reading", "read");
        walkChosen(w, rc.choose);
        if (QWidget* win = open(w) ? mirror->window(*w.form) : nullptr) {
            EXPECT_TRUE(win->grab().save(QString::fromStdString(shots + "/" + w.cls + "-read.png"))) << w.cls;
        }
        walkLists(w);
        walkChoices(w);
        return w.faulty;
    }

    const std::string shots = ScreenshotDir() + "/windows";
    std::ostringstream report;
    LowPlacement lowPlacement;
};

TEST_F(LayoutTest, EveryRegisteredWindowIsLaidOutCleanly) {
    App& app = App::instance();
    const std::vector<std::string> classes = app.formClasses();
    ASSERT_FALSE(classes.empty());
    for (const ReadCase& rc : ReadCases()) {
        EXPECT_NE(std::find(classes.begin(), classes.end(), rc.cls), classes.end()) << rc.cls;
    }
    // Shots of faults found by earlier runs go.
    fs::remove_all(shots);
    fs::create_directories(shots);
    // The main window stays open: the program ends when the last window closes.
    Open("Form1");
    int bad = 0;
    for (const std::string& cls : classes) {
        const std::size_t told = messages.shown.size();
        Form* f = Open(cls);
        if (!f || !app.isShown(*f)) {
            // A working window that closes again without its input, saying
            // why, is checked where the read of its settings window shows it.
            const bool refused = messages.shown.size() > told;
            if (refused && std::any_of(ReadCases().begin(), ReadCases().end(),
                                       [&cls](const ReadCase& rc) { return rc.shows == cls; }))
                continue;
            ++bad;
            report << cls << ": not shown\n";
            continue;
        }
        if (QWidget* w = mirror->window(*f)) {
            EXPECT_TRUE(w->grab().save(QString::fromStdString(shots + "/" + cls + ".png"))) << cls;
        }
        Walk walk{cls, f, {}};
        check(walk, "", "");
        walkChoices(walk);
        walkLists(walk);
        bool faulty = walk.faulty;
        for (const ReadCase& rc : ReadCases())
            if (rc.cls == cls && open(walk)) faulty = walkRead(rc) || faulty;
        if (faulty) ++bad;
        for (Form* other : app.openForms())
            if (other != f && other->className() != "Form1")
                app.dispatch(nullptr, [&app, other] { app.unload(*other); });
        if (cls != "Form1" && app.find(cls) == f) app.dispatch(nullptr, [&app, f] { app.unload(*f); });
        Settle();
    }
    EXPECT_EQ(bad, 0) << report.str();
}

// The check itself: a window made to fail it is caught.
class Crowded : public Form {
public:
    Crowded() : Form("Crowded") {
        setCaption("Crowded");
        setSize(4000, 3000);
        Label1.setCaption("とても長い見出しの文字列がこの狭い場所には入りません");
        Label1.move(120, 120, 600, 255);
        Check1.setCaption("ｖに定数を使用");
        Check1.move(120, 600, 2400, 300);
        Frame1.setCaption("演算");
        Frame1.move(1200, 500, 2000, 1200);
        Option1.setCaption("和");
        Option1.move(120, 300, 900, 300);
        Option2.setCaption("差");
        Option2.move(120, 700, 900, 300);
    }
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS(Label, Label1)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
};

TEST_F(LayoutTest, FindsOverlapsAndCaptionsThatDoNotFit) {
    App::instance().registerForm<Crowded>("Crowded");
    Open("Crowded");
    const std::vector<std::string> found = faults("Crowded");
    auto has = [&found](const std::string& part) {
        for (const std::string& f : found)
            if (f.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Label1 \"")) << ::testing::PrintToString(found);
    // Which of the two a line names first follows the order of declaration.
    EXPECT_TRUE(has("Check1 ") && has("Frame1 ") && has(" overlaps ")) << ::testing::PrintToString(found);
    // The options inside the frame neither overlap each other nor the check box.
    EXPECT_FALSE(has("Option1 ")) << ::testing::PrintToString(found);
    EXPECT_EQ(found.size(), 2u) << ::testing::PrintToString(found);
}

// Three lines of a caption in a label and in a button, each as high as the
// lines are drawn here and as high as they are grid-fitted.
class Brimful : public Form {
public:
    Brimful() : Form("Brimful") {
        setCaption("Brimful");
        setSize(8000, 5000);
        for (Label* l : {&Label1, &Label2}) l->setCaption("一行目\n二行目\n三行目");
        for (CommandButton* b : {&Command1, &Command2}) b->setCaption("一行目\n二行目\n三行目");
    }
    TV_CONTROLS(Label, Label1, Label2)
    TV_CONTROLS(CommandButton, Command1, Command2)
};

TEST_F(LayoutTest, FindsCaptionsThatFitTheirControlsOnlyToTheLastPixel) {
    App::instance().registerForm<Brimful>("Brimful");
    auto* f = Open<Brimful>("Brimful");
    ASSERT_NE(f, nullptr);
    const QFontMetricsF fm(QApplication::font());
    const int drawn = static_cast<int>(std::ceil(3 * fm.lineSpacing()));
    const int fitted = 3 * static_cast<int>(std::ceil(fm.ascent()) + std::ceil(fm.descent()));
    // The font's line box is no whole number of pixels (IPAGothic at 12 px:
    // 12.9 px), so the three lines need more room grid-fitted.
    ASSERT_LT(drawn, fitted);
    const Screen& s = App::instance().screen;
    // A button keeps two pixels clear above and below its caption.
    const struct {
        Control* control;
        int top, height;
    } placed[] = {{&f->Label1, 120, drawn},
                  {&f->Label2, 1200, fitted},
                  {&f->Command1, 2200, drawn + 4},
                  {&f->Command2, 3000, fitted + 4}};
    ActAndSettle(f, [&] {
        for (const auto& p : placed) p.control->move(120, p.top, 3000, p.height * s.twipsPerPixelY);
    });
    const std::vector<std::string> found = faults("Brimful");
    ASSERT_EQ(found.size(), 2u) << ::testing::PrintToString(found);
    EXPECT_EQ(found[0].rfind("Label1 \"", 0), 0u) << found[0];
    EXPECT_NE(found[0].find("x" + std::to_string(fitted) + " px, has 200x" + std::to_string(drawn)), std::string::npos)
        << found[0];
    EXPECT_EQ(found[1].rfind("Command1 \"", 0), 0u) << found[1];
}

// Lines: one between two controls, one through a control, one beyond the
// window's edge.
class Ruled : public Form {
public:
    Ruled() : Form("Ruled") {
        setCaption("Ruled");
        setSize(4000, 3000);
        Text1.move(120, 120, 1800, 300);
        Text2.move(120, 900, 1800, 300);
        Line1.setEnds(120, 660, 1920, 660);
        Line2.setEnds(1000, 60, 1000, 1400);
        Line3.setEnds(120, 1800, 6000, 1800);
    }
    TV_CONTROLS(TextBox, Text1, Text2)
    TV_CONTROLS(Line, Line1, Line2, Line3)
};

TEST_F(LayoutTest, FindsLinesThatCrossControlsOrLeaveTheWindow) {
    App::instance().registerForm<Ruled>("Ruled");
    Open("Ruled");
    const std::vector<std::string> found = faults("Ruled");
    auto has = [&found](const std::string& part) {
        for (const std::string& f : found)
            if (f.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_FALSE(has("Line1 ")) << ::testing::PrintToString(found);
    EXPECT_TRUE(has("Line2 ") && has(" crosses Text1 ") && has(" crosses Text2 ")) << ::testing::PrintToString(found);
    EXPECT_TRUE(has("Line3 at ") && has(" lies outside the window")) << ::testing::PrintToString(found);
    EXPECT_EQ(found.size(), 3u) << ::testing::PrintToString(found);
}

// The English invasion-order window draws its fifteen rules between its
// groups of controls, clear of every control and inside the window.
TEST_F(LayoutTest, TheEnglishInvasionOrderWindowRulesItsGroups) {
    Form* f = Open("PatternCastE");
    ASSERT_NE(f, nullptr);
    for (int i = 1; i <= 15; ++i) {
        const auto* line = dynamic_cast<const Line*>(f->control("Line" + std::to_string(i)));
        ASSERT_NE(line, nullptr) << i;
        EXPECT_TRUE(line->x1 != line->x2 || line->y1 != line->y2) << i;
    }
    const std::vector<std::string> found = faults("PatternCastE");
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    if (QWidget* w = mirror->window(*f)) SaveShot(w, "PatternCastE-lines");
}

// A window whose text box holds a number longer than the box, and whose
// list holds an entry wider than the list: the box cuts its text, the list
// scrolls sideways to the end of the entry.
class Stuffed : public Form {
public:
    Stuffed() : Form("Stuffed") {
        setCaption("Stuffed");
        setSize(4000, 3000);
        Text1.move(120, 120, 900, 300);
        Text1.setText(" 139.833333333333");
        Text2.move(120, 500, 2400, 300);
        Text2.setText(" 139.8");
        List1.move(120, 900, 1200, 1200);
        List1.addItem("甲");
        List1.addItem("第１２系：札幌市，旭川市，稚内市，留萌市");
    }
    TV_CONTROLS(TextBox, Text1, Text2)
    TV_CONTROLS(ListBox, List1)
};

TEST_F(LayoutTest, FindsTextsCutByTheirBoxes) {
    App::instance().registerForm<Stuffed>("Stuffed");
    Open("Stuffed");
    const std::vector<std::string> found = faults("Stuffed");
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
    EXPECT_EQ(found[0].rfind("Text1 cuts its text \" 139.833333333333\" needs ", 0), 0u) << found[0];
}

// A test window with a heading (Label1) and a note (Label2) that, once
// shown, stands over it.
class Headed : public Form {
public:
    Headed(const std::string& name, int width, int height) : Form(name) {
        setCaption(name);
        setSize(width, height);
        Label1.setCaption("見出し");
        Label1.move(120, 120, 1500, 255);
        Label2.setCaption("補足");
        Label2.move(600, 120, 1500, 255);
        Label2.setVisible(false);
    }
    TV_CONTROLS(Label, Label1, Label2)
};

// A window whose second option shows the note over the heading, and whose
// check box, shown only once that option is chosen, moves a button out of
// the window.
class Revealing : public Headed {
public:
    Revealing() : Headed("Revealing", 4000, 3000) {
        Frame1.setCaption("種類");
        Frame1.move(120, 600, 2000, 1000);
        Option1.setCaption("点");
        Option1.move(120, 250, 900, 300);
        Option2.setCaption("線");
        Option2.move(120, 600, 900, 300);
        Check1.setCaption("移動");
        Check1.move(2400, 600, 1200, 300);
        Check1.setVisible(false);
        Command1.setCaption("実行");
        Command1.move(2400, 1200, 1200, 400);
        Option1.Click = [this] { Label2.setVisible(false); };
        Option2.Click = [this] {
            Label2.setVisible(true);
            Check1.setVisible(true);
        };
        Check1.Click = [this] { Command1.move(Check1.value() ? 9000 : 2400, 1200, 1200, 400); };
    }
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
};

// Windows the window manager puts low and right as they open, one of them
// growing once open (as LandUse does for its map): each lies on the screen
// with its frame.
TEST_F(LayoutTest, WindowsPlacedLowOrGrowingStayOnTheScreen) {
    const struct {
        const char* name;
        int width, height;
    } windows[] = {{"Small", 4000, 3000}, {"Wide", 18000, 6000}, {"High", 8000, 9900}};
    for (const auto& w : windows)
        App::instance().registerForm(w.name, [w] { return std::make_unique<Headed>(w.name, w.width, w.height); });
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        Form* f = Open(w.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(faults(w.name), std::vector<std::string>{});
        ActAndSettle(f, [f] { f->setSize(f->width() + 2000, f->height() + 1000); });
        EXPECT_EQ(faults(w.name), std::vector<std::string>{});
    }
}

TEST_F(LayoutTest, FindsAWindowTooLargeForTheScreen) {
    App::instance().registerForm("Tall", [] { return std::make_unique<Headed>("Tall", 4000, 12000); });
    App::instance().registerForm("Fitting", [] { return std::make_unique<Headed>("Fitting", 20490, 11100); });
    Open("Tall");
    Open("Fitting");
    // Too high, it cannot lie on the screen wherever it is put.
    const std::vector<std::string> tall = faults("Tall");
    ASSERT_EQ(tall.size(), 2u) << ::testing::PrintToString(tall);
    EXPECT_EQ(tall[0], "the window (266x800 px) does not fit 1366x740");
    EXPECT_EQ(tall[1].rfind("the window with its frame at ", 0), 0u) << tall[1];
    EXPECT_NE(tall[1].find(" lies outside the screen (1366x740)"), std::string::npos) << tall[1];
    EXPECT_EQ(faults("Fitting"), std::vector<std::string>{});
}

TEST_F(LayoutTest, FindsFaultsOfTheStatesThatChoicesReveal) {
    App::instance().registerForm<Revealing>("Revealing");
    Walk w{"Revealing", Open("Revealing"), {}};
    check(w, "", "");
    EXPECT_FALSE(w.faulty) << report.str();
    walkChoices(w);
    EXPECT_TRUE(w.faulty);
    const std::string text = report.str();
    EXPECT_NE(text.find("after clicking Option2: Label1 "), std::string::npos) << text;
    EXPECT_NE(text.find("overlaps Label2"), std::string::npos) << text;
    // Check1 is shown by Option2, so a later pass clicks it.
    EXPECT_NE(text.find("after clicking Check1: Command1 "), std::string::npos) << text;
    EXPECT_NE(text.find("lies outside the window"), std::string::npos) << text;
}

// A window whose list shows the note over the heading once its last entry is
// selected, and, double-clicked, describes the entry under it (the middle
// entry's description is too long for the label); its read fills a second
// list, a double click on an entry of which gives a label a caption too long
// for it.
class Listing : public Headed {
public:
    Listing() : Headed("Listing", 6000, 4500) {
        List1.move(120, 480, 1500, 1200);
        for (const char* entry : {"甲", "乙", "丙"}) List1.addItem(entry);
        List1.Click = [this] { Label2.setVisible(List1.listIndex() == List1.listCount() - 1); };
        List1.DblClick = [this] {
            static const char* const described[] = {"甲：函館市", "乙：札幌市，旭川市，稚内市，留萌市，美唄市，夕張市",
                                                    "丙：那覇市"};
            Label4.setCaption(described[List1.listIndex()]);
        };
        Label4.move(120, 1800, 1500, 510);
        File1.move(1800, 480, 1500, 1200);
        File1.setPattern("*.csv");
        File1.Click = [this] { Text1.setText(File1.fileName()); };
        Text1.move(1800, 1800, 1500, 300);
        Command1.setCaption("読込");
        Command1.move(1800, 2200, 1500, 400);
        Command1.Click = [this] {
            List2.clear();
            std::ifstream in(Text1.text());
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                List2.addItem(line);
            }
        };
        List2.move(3500, 480, 2200, 1200);
        List2.DblClick = [this] { Label3.setCaption(List2.currentText() + " を集計"); };
        Label3.move(3500, 1800, 1500, 255);
    }
    TV_CONTROLS(Label, Label3, Label4)
    TV_CONTROLS(ListBox, List1, List2)
    TV_CONTROLS(FileListBox, File1)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(CommandButton, Command1)
};

TEST_F(LayoutTest, FindsFaultsOfTheStatesThatListsAndReadsReveal) {
    App::instance().registerForm<Listing>("Listing");
    Walk w{"Listing", Open("Listing"), {}};
    check(w, "", "");
    EXPECT_FALSE(w.faulty) << report.str();
    walkLists(w);
    std::string text = report.str();
    EXPECT_EQ(text.find("entry 0:"), std::string::npos) << text;
    EXPECT_NE(text.find("after selecting List1 entry 2: Label1 "), std::string::npos) << text;
    EXPECT_NE(text.find("overlaps Label2"), std::string::npos) << text;
    // Only the middle entry's description is too long: every entry is walked.
    EXPECT_NE(text.find("after double-clicking List1 entry 1: Label4 "), std::string::npos) << text;
    EXPECT_EQ(text.find("List1 entry 0: Label4"), std::string::npos) << text;
    EXPECT_EQ(text.find("List1 entry 2: Label4"), std::string::npos) << text;
    // List2 fills only from the read: its long first line (the table's
    // header) is too long for Label3.
    EXPECT_EQ(text.find("List2"), std::string::npos) << text;
    EXPECT_TRUE(walkRead({"Listing", {{"File1", "table.csv"}}, {"Command1"}, ""}));
    text = report.str();
    EXPECT_NE(text.find("after double-clicking List2 entry 0: Label3 \"id,d,s,line$,Name$ を集計\" does not fit"),
              std::string::npos)
        << text;
    // A fixture the file list does not show is reported as such.
    EXPECT_TRUE(walkRead({"Listing", {{"File1", "missing.csv"}}, {"Command1"}, ""}));
    EXPECT_NE(report.str().find("Listing: no file list File1 listing missing.csv"), std::string::npos) << report.str();
}

}  // namespace
}  // namespace tv
