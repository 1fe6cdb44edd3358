// The Qt mirror against small windows of its own: widgets at their places,
// model changes shown, user actions turned into the controls' events through
// the application's dispatch, lists with many entries, closing, timers,
// yielding and message boxes.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "gui/tests/desktop_fixture.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/serial.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// A form holding one control of each kind the mirror builds, with counters that each event handler
// bumps, so tests can see which events reached the window code.
class SampleForm : public Form {
public:
    SampleForm() : Form("Sample") {
        setCaption("試験の窓");
        // At 15 twips a pixel, after the 150 and 450 twips of frame, this is 400 by 303 pixels;
        // 4550 / 15 is 303.33 and the test expects the fraction dropped.
        setSize(6150, 5000);
        Command1.setCaption("実行");
        // 120, 120, 1200, 375 twips divide by 15 to the 8, 8, 80, 25 pixel rectangle that
        // BuildsOneWidgetPerControlAtItsPlace checks.
        Command1.move(120, 120, 1200, 375);
        Command1.Click = [this] {
            ++clicks;
            // Records whether busy was above zero while the handler ran;
            // ButtonClicksRunThroughDispatch reads this as proof that the click came through
            // App::dispatch rather than straight from the widget.
            busyInClick = busy > 0;
        };
        Command2.setCaption("二番");
        Command2.move(1440, 120, 1200, 375);
        Command2.Click = [this] { ++clicks2; };
        Frame1.setCaption("枠");
        Frame1.move(120, 600, 3000, 1500);
        Option1.setCaption("甲");
        Option1.move(120, 240, 1200, 255);
        Option1.Click = [this] { ++optionClicks; };
        Option2.setCaption("乙");
        // Coordinates are relative to Frame1, since TV_CONTROLS_IN places both options in it: 600
        // twips down is the 40-pixel top the test expects inside the group box.
        Option2.move(120, 600, 1200, 255);
        Label1.setCaption("ラベルの文字");
        Label1.move(3300, 120, 2400, 255);
        Text1.move(3300, 480, 2400, 300);
        // Counts every Change, including one raised by setText from code;
        // ModelChangesReachTheWidgets expects exactly one, so mirroring the text into the widget
        // must not raise another.
        Text1.Change = [this] { ++changes; };
        Check1.setCaption("確認");
        Check1.move(3300, 900, 2400, 255);
        Check1.Click = [this] { ++checkClicks; };
        List1.move(120, 2200, 2400, 1500);
        List1.Click = [this] { ++listClicks; };
        List1.DblClick = [this] { ++listDblClicks; };
        Combo1.move(3300, 1300, 2400, 300);
        Combo1.Click = [this] { ++comboClicks; };
        Combo1.Change = [this] { ++comboChanges; };
        // A horizontal line from x 3300 to 5700 at y 1800: 220, 120 in pixels, 2400 / 15 = 160
        // wide plus one for the end pixel, and one pixel high, giving QRect(220, 120, 161, 1).
        Line1.setEnds(3300, 1800, 5700, 1800);
        Timer1.setInterval(0);
        Timer1.TimerEvent = [this] { ++ticks; };
    }
    // Called when the window is asked to close; setting cancel to 1 through keepOpen keeps the
    // form loaded, which TitleBarCloseUnloadsTheForm relies on. Each call is counted, cancelled or
    // not.
    void Form_Unload(int& cancel) override {
        ++unloads;
        cancel = keepOpen ? 1 : 0;
    }

    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS(Label, Label1)
    TV_CONTROLS(CommandButton, Command1, Command2)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(ComboBox, Combo1)
    TV_CONTROLS(Line, Line1)
    TV_CONTROLS(Timer, Timer1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)

    int clicks = 0, clicks2 = 0, optionClicks = 0, changes = 0, checkClicks = 0, listClicks = 0, listDblClicks = 0,
        comboClicks = 0, comboChanges = 0, ticks = 0, unloads = 0;
    bool busyInClick = false;
    bool keepOpen = false;
};

// A picture box, a folder list and two text boxes; mouse and focus events are logged as strings in
// order, so tests compare whole sequences.
class PictureForm : public Form {
public:
    PictureForm() : Form("Pictures") {
        setSize(6150, 6450);
        Picture1.move(0, 0, 1500, 1500);
        // 1500 twips is 100 pixels, so the drawing surface matches the widget one to one and pixel
        // coordinates in the tests are surface coordinates.
        Picture1.resizeSurface(100, 100);
        Picture1.MouseDown = [this](int b, int s, double x, double y) {
            // Logs button, shift state and the position truncated to whole numbers, e.g. "down 1 1
            // 30 40" for a left shift-click at (30, 40).
            events.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " +
                             std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
        };
        Picture1.MouseUp = [this](int b, int, double, double) { events.push_back("up " + std::to_string(b)); };
        Picture1.Click = [this] { events.push_back("click"); };
        Picture1.DblClick = [this] { events.push_back("dblclick"); };
        Dir1.move(1800, 0, 3000, 3000);
        Dir1.Change = [this] { ++dirChanges; };
        Text1.move(1800, 3200, 1500, 300);
        // The handler takes the key by reference: setting it to 0 drops the character and another
        // value replaces it, so typing "bxa" leaves "bA".
        Text1.KeyPress = [](int& key) {
            if (key == 'x') key = 0;    // refused
            if (key == 'a') key = 'A';  // replaced
        };
        Text1.GotFocus = [this] { events.push_back("got Text1"); };
        Text1.LostFocus = [this] { events.push_back("lost Text1"); };
        Text2.move(1800, 3600, 1500, 300);
        Text2.GotFocus = [this] { events.push_back("got Text2"); };
    }
    TV_CONTROLS(PictureBox, Picture1)
    TV_CONTROLS(DirListBox, Dir1)
    TV_CONTROLS(TextBox, Text1, Text2)
    std::vector<std::string> events;
    int dirChanges = 0;
};

// A long run that yields per record, and a button to press meanwhile.
class RunForm : public Form {
public:
    RunForm() : Form("Run") {
        // Runs until Command2 sets stop or five seconds pass, calling DoEvents once per record so
        // that Command2's click can be taken meanwhile; without DoEvents the stop button could not
        // be pressed during the loop.
        Command1.Click = [this] {
            auto start = std::chrono::steady_clock::now();
            while (!stop && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
                ++records;
                DoEvents();
            }
        };
        Command2.move(0, 600, 1200, 375);
        Command2.Click = [this] { stop = true; };
    }
    TV_CONTROLS(CommandButton, Command1, Command2)
    bool stop = false;
    long records = 0;
};

// A device whose bytes the test hands over.
class FakeDevice : public SerialBackend {
public:
    // Keeps a pointer to a string owned by the form; that string must outlive the backend.
    explicit FakeDevice(std::string* pending) : pending_(pending) {}
    bool open(int, const std::string&) override { return true; }
    void close() override {}
    void write(const std::string&) override {}
    // Hands over everything pending and, by the swap, leaves the test's string empty, so each byte
    // put into pending is received once.
    std::string poll() override {
        std::string out;
        out.swap(*pending_);
        return out;
    }

private:
    std::string* pending_;
};

class SerialForm : public Form {
public:
    SerialForm() : Form("Serial") {
        MSComm1.setBackend(std::make_unique<FakeDevice>(&pending));
        // A threshold of 1 asks for a receive event as soon as any byte is waiting.
        MSComm1.rThreshold = 1;
        MSComm1.OnComm = [this] {
            // Only receive events append the input; dispatched notes, as SampleForm's busyInClick
            // does, whether the handler ran with busy above zero.
            if (MSComm1.commEvent() == SerialPort::comEvReceive) received += MSComm1.input();
            dispatched = busy > 0;
        };
    }
    TV_CONTROLS(SerialPort, MSComm1)
    std::string pending;
    std::string received;
    bool dispatched = false;
};

class PictureWindowForm : public Form {
public:
    // A form with no controls; PictureWindowShowsItsBmpFromTheTopLeft loads a BMP into it and
    // grabs its client area.
    PictureWindowForm() : Form("BMPView") {}
};

// Writes a 24-bit bottom-up BMP whose pixel (x, y) has colour f(x, y) = 0xBBGGRR.
template <typename F>
void WriteBmp(const std::string& path, int w, int h, F f) {
    // BMP rows are padded to a multiple of four bytes: for w = 7, 21 bytes round up to 24.
    int stride = (w * 3 + 3) & ~3;
    // 54 bytes is the 14-byte file header plus the 40-byte info header; the buffer starts zeroed,
    // so fields not set, such as compression, stay 0.
    std::vector<unsigned char> data(54 + static_cast<std::size_t>(stride) * h, 0);
    // Writes v little-endian, low byte first, as the BMP fields require.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, static_cast<std::uint32_t>(data.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    // Offset 26 is the plane count, 1, and offset 28 the bits per pixel, 24; the height at 22 is
    // positive, which marks the rows as stored bottom-up.
    data[26] = 1;
    data[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = f(x, y);
            // Image row y is stored at file row h - 1 - y, because bottom-up BMPs keep the last
            // row first; each pixel takes three bytes.
            std::size_t at = 54 + static_cast<std::size_t>(h - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
            // Pixel bytes go blue, green, red: the top byte of 0xBBGGRR first, the low red byte
            // last.
            data[at] = static_cast<unsigned char>((c >> 16) & 0xFF);
            data[at + 1] = static_cast<unsigned char>((c >> 8) & 0xFF);
            data[at + 2] = static_cast<unsigned char>(c & 0xFF);
        }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Window code moving the focus: at activation and from a button's handler.
class FocusingForm : public Form {
public:
    // Logs GotFocus and LostFocus per text box by name, and moves the focus from code both on
    // activation and from Command1's click.
    FocusingForm() : Form("Focusing") {
        Text1.move(120, 120, 1500, 300);
        Text2.move(120, 600, 1500, 300);
        Command1.move(120, 1080, 1500, 400);
        // t is captured by value in each lambda, so each handler logs its own box; Command1 has no
        // focus handlers, so its brief focus leaves no entry.
        for (TextBox* t : {&Text1, &Text2}) {
            t->GotFocus = [this, t] { events.push_back("got " + t->name()); };
            t->LostFocus = [this, t] { events.push_back("lost " + t->name()); };
        }
        Command1.Click = [this] { Text2.setFocus(); };
    }
    void Form_Activate() override { Text1.setFocus(); }
    TV_CONTROLS(TextBox, Text1, Text2)
    TV_CONTROLS(CommandButton, Command1)
    std::vector<std::string> events;
};

class MirrorTest : public testing::DesktopTest {
protected:
    // Each name passed to Open must be registered here with its form type, or the tests' Open
    // calls have nothing to create.
    void RegisterForms(App& app) override {
        app.registerForm<SampleForm>("Sample");
        app.registerForm<PictureForm>("Pictures");
        app.registerForm<RunForm>("Run");
        app.registerForm<PictureWindowForm>("BMPView");
        app.registerForm<SerialForm>("Serial");
        app.registerForm<FocusingForm>("Focusing");
    }
    template <typename T>
    T& open(const std::string& name) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        T* f = Open<T>(name);
        EXPECT_NE(f, nullptr);
        return *f;
    }
};

TEST_F(MirrorTest, BuildsOneWidgetPerControlAtItsPlace) {
    auto& f = open<SampleForm>("Sample");
    QWidget* w = mirror->window(f);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("試験の窓"));
    EXPECT_TRUE(w->isVisible());
    // 6150 - 150 and 5000 - 450 twips of client area, 15 twips a pixel.
    EXPECT_EQ(w->size(), QSize(400, 303));

    auto* b = Widget<QPushButton>(f.Command1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), QString::fromUtf8("実行"));
    EXPECT_EQ(b->geometry(), QRect(8, 8, 80, 25));
    // The button's top-level window is the form's window, so the button is built inside it.
    EXPECT_EQ(b->window(), w);

    // Children of a frame sit in the frame, relative to it.
    auto* frame = Widget<QGroupBox>(f.Frame1);
    auto* o2 = Widget<QRadioButton>(f.Option2);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(o2, nullptr);
    EXPECT_EQ(frame->title(), QString::fromUtf8("枠"));
    EXPECT_EQ(o2->parentWidget(), frame);
    // 120, 600, 1200, 255 twips become 8, 40, 80, 17 pixels, measured from the frame's corner.
    EXPECT_EQ(o2->geometry(), QRect(8, 40, 80, 17));
    EXPECT_EQ(o2->text(), QString::fromUtf8("乙"));

    auto* label = Widget<QLabel>(f.Label1);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8("ラベルの文字"));
    EXPECT_TRUE(label->wordWrap());
    EXPECT_NE(Widget<QLineEdit>(f.Text1), nullptr);
    EXPECT_NE(Widget<QCheckBox>(f.Check1), nullptr);
    EXPECT_NE(Widget<QListView>(f.List1), nullptr);
    EXPECT_NE(Widget<QComboBox>(f.Combo1), nullptr);
    QWidget* line = mirror->widget(f.Line1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->geometry(), QRect(220, 120, 161, 1));
    EXPECT_EQ(mirror->widget(f.Timer1), nullptr);  // a timer has no widget
}

TEST_F(MirrorTest, ModelChangesReachTheWidgets) {
    auto& f = open<SampleForm>("Sample");
    QWidget* w = mirror->window(f);
    f.setCaption("新しい題");
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("新しい題"));
    f.setSize(7650, 6450);
    // (7650 - 150) / 15 = 500 and (6450 - 450) / 15 = 400.
    EXPECT_EQ(w->size(), QSize(500, 400));

    f.Command1.setCaption("中止");
    EXPECT_EQ(Widget<QPushButton>(f.Command1)->text(), QString::fromUtf8("中止"));
    f.Command1.setEnabled(false);
    EXPECT_FALSE(Widget<QPushButton>(f.Command1)->isEnabled());
    f.Label1.setVisible(false);
    EXPECT_FALSE(Widget<QLabel>(f.Label1)->isVisible());
    f.Label1.move(150, 300, 1500, 600);
    // 150, 300, 1500, 600 twips divided by 15.
    EXPECT_EQ(Widget<QLabel>(f.Label1)->geometry(), QRect(10, 20, 100, 40));
    f.Frame1.setCaption("別の枠");
    EXPECT_EQ(Widget<QGroupBox>(f.Frame1)->title(), QString::fromUtf8("別の枠"));

    f.Text1.setText("座標");
    EXPECT_EQ(Widget<QLineEdit>(f.Text1)->text(), QString::fromUtf8("座標"));
    EXPECT_EQ(f.changes, 1);  // mirroring raised nothing more

    f.Check1.setValue(1);
    EXPECT_TRUE(Widget<QCheckBox>(f.Check1)->isChecked());
    f.Check1.setValue(2);
    // Value 2 maps to Qt's partially checked state, the box's third state.
    EXPECT_EQ(Widget<QCheckBox>(f.Check1)->checkState(), Qt::PartiallyChecked);

    f.Option1.setValue(true);
    f.Option2.setValue(true);
    // Option1 and Option2 share Frame1, so choosing Option2 unchecks Option1 in the widget.
    EXPECT_FALSE(Widget<QRadioButton>(f.Option1)->isChecked());
    EXPECT_TRUE(Widget<QRadioButton>(f.Option2)->isChecked());
    f.Option2.setValue(false);  // no option chosen at all is allowed
    EXPECT_FALSE(Widget<QRadioButton>(f.Option2)->isChecked());
}

TEST_F(MirrorTest, ButtonClicksRunThroughDispatch) {
    auto& f = open<SampleForm>("Sample");
    auto* b = Widget<QPushButton>(f.Command1);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(f.clicks, 1);
    EXPECT_TRUE(f.busyInClick);  // the handler ran inside App::dispatch
    f.Command1.setEnabled(false);
    // A click on a disabled button is not taken, so the count stays at 1.
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(f.clicks, 1);
}

TEST_F(MirrorTest, TypingSetsTheTextAndRaisesChange) {
    auto& f = open<SampleForm>("Sample");
    auto* edit = Widget<QLineEdit>(f.Text1);
    QTest::keyClicks(edit, "12.5");
    EXPECT_EQ(f.Text1.text(), "12.5");
    // Four keystrokes give four Change events, one per character as the text grows.
    EXPECT_EQ(f.changes, 4);
    // A handler that rewrites the text: the widget shows the control's text.
    f.Text1.Change = [&f] {
        if (f.Text1.text().size() > 5) f.Text1.setText(f.Text1.text().substr(0, 5));
    };
    // "12.56" passes the length check; "12.567" is cut back to "12.56" by the handler, and the
    // widget must show that rather than the typed text.
    QTest::keyClicks(edit, "67");
    EXPECT_EQ(f.Text1.text(), "12.56");
    EXPECT_EQ(edit->text(), QStringLiteral("12.56"));
}

TEST_F(MirrorTest, CheckAndOptionClicksSetValues) {
    auto& f = open<SampleForm>("Sample");
    auto* check = Widget<QCheckBox>(f.Check1);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(f.Check1.value(), 1);
    EXPECT_EQ(f.checkClicks, 1);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(f.Check1.value(), 0);
    EXPECT_FALSE(check->isChecked());

    auto* o1 = Widget<QRadioButton>(f.Option1);
    auto* o2 = Widget<QRadioButton>(f.Option2);
    // optionClicks counts only Option1's Click, so clicking Option2 leaves it at 0 and Option1's
    // first click makes it 1.
    o2->click();
    EXPECT_TRUE(f.Option2.value());
    o1->click();
    EXPECT_TRUE(f.Option1.value());
    EXPECT_FALSE(f.Option2.value());
    EXPECT_FALSE(o2->isChecked());
    EXPECT_EQ(f.optionClicks, 1);
    // Clicking the chosen option again keeps it chosen.
    o1->click();
    EXPECT_TRUE(o1->isChecked());
    EXPECT_TRUE(f.Option1.value());
}

TEST_F(MirrorTest, ListsFollowInsertionsRemovalsAndRefills) {
    auto& f = open<SampleForm>("Sample");
    auto* view = Widget<QListView>(f.List1);
    QAbstractItemModel* m = view->model();
    // Settles first, so queued changes from the list control reach the model before the rows are
    // read.
    auto rows = [&] {
        Settle();
        QStringList out;
        for (int i = 0; i < m->rowCount(); ++i) out << m->index(i, 0).data().toString();
        return out;
    };
    f.List1.addItem("a");
    f.List1.addItem("c");
    f.List1.addItem("b", 1);
    EXPECT_EQ(rows(), (QStringList{"a", "b", "c"}));
    // Trace: z, a, b, c; removing index 2 drops b; d is appended and then removed as index 3,
    // leaving z, a, c.
    f.List1.addItem("z", 0);
    f.List1.removeItem(2);
    f.List1.addItem("d");
    f.List1.removeItem(3);  // removed before it was ever shown
    EXPECT_EQ(rows(), (QStringList{"z", "a", "c"}));
    f.List1.setList(1, "A");
    EXPECT_EQ(rows(), (QStringList{"z", "A", "c"}));
    f.List1.clear();
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(MirrorTest, ManyInsertionsAndRemovalsInOnePassEndInTheRightRows) {
    auto& f = open<SampleForm>("Sample");
    for (int i = 0; i < 1000; ++i) f.List1.addItem("e" + std::to_string(i));
    Settle();
    QAbstractItemModel* m = Widget<QListView>(f.List1)->model();
    // Removing index 10 a hundred times takes out e10 to e109; fifty inserts at the front put n49
    // first, down to n0; "last" goes at the end, 951 rows in all.
    for (int i = 0; i < 100; ++i) f.List1.removeItem(10);
    for (int i = 0; i < 50; ++i) f.List1.addItem("n" + std::to_string(i), 0);
    f.List1.addItem("last");
    Settle();
    ASSERT_EQ(m->rowCount(), f.List1.listCount());
    for (int i = 0; i < f.List1.listCount(); ++i)
        ASSERT_EQ(m->index(i, 0).data().toString().toStdString(), f.List1.list(i)) << i;
}

TEST_F(MirrorTest, ListWithManyEntriesIsAnnouncedInBatches) {
    auto& f = open<SampleForm>("Sample");
    auto* view = Widget<QListView>(f.List1);
    QAbstractItemModel* m = view->model();
    int inserts = 0;
    // Counts rowsInserted signals, so the test can check that 300000 additions reach the view in
    // at most two announcements rather than one per row.
    QObject::connect(m, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    const int n = 300000;
    for (int i = 0; i < n; ++i) f.List1.addItem("entry " + std::to_string(i));
    Settle();
    EXPECT_EQ(m->rowCount(), n);
    EXPECT_LE(inserts, 2);
    EXPECT_EQ(m->index(n - 1, 0).data().toString(), QStringLiteral("entry 299999"));
    // Choosing an entry far down scrolls it into view.
    f.List1.setListIndex(n - 10);
    Settle();
    EXPECT_EQ(view->currentIndex().row(), n - 10);
    // The current row's rectangle must overlap the viewport, which shows the view scrolled to it.
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));
}

TEST_F(MirrorTest, ListSelectionGoesBothWays) {
    auto& f = open<SampleForm>("Sample");
    for (const char* s : {"one", "two", "three", "four"}) f.List1.addItem(s);
    Settle();
    auto* view = Widget<QListView>(f.List1);
    QAbstractItemModel* m = view->model();
    QPoint p2 = view->visualRect(m->index(2, 0)).center();
    // Clicks at the centre of row 2's rectangle in the viewport, where the view takes mouse input.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p2);
    EXPECT_EQ(f.List1.listIndex(), 2);
    EXPECT_TRUE(f.List1.selected(2));
    EXPECT_EQ(f.listClicks, 1);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p2);
    EXPECT_EQ(f.listDblClicks, 1);

    // From the model: the view follows, nothing loops back.
    int before = f.listClicks;
    f.List1.setListIndex(1);
    Settle();
    // Choosing from code raises Click once, and the view's own selection change does not raise a
    // second.
    EXPECT_EQ(f.listClicks, before + 1);
    EXPECT_EQ(view->currentIndex().row(), 1);
    // Only the chosen row carries a background role, which is how the model marks the selection.
    EXPECT_TRUE(m->index(1, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m->index(2, 0).data(Qt::BackgroundRole).isValid());

    // The keyboard moves the single selection.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(f.List1.listIndex(), 2);

    // Multiple selection: each click toggles its entry.
    f.List1.clear();
    // In mode 1 each clicked entry toggles; mode 2, in the next test, takes Shift and Control.
    f.List1.setMultiSelect(1);
    for (const char* s : {"one", "two", "three"}) f.List1.addItem(s);
    Settle();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m->index(0, 0)).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m->index(2, 0)).center());
    EXPECT_EQ(f.List1.selCount(), 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m->index(0, 0)).center());
    EXPECT_FALSE(f.List1.selected(0));
    EXPECT_TRUE(f.List1.selected(2));
}

TEST_F(MirrorTest, ExtendedSelectionTakesShiftAndControl) {
    auto& f = open<SampleForm>("Sample");
    f.List1.setMultiSelect(2);
    for (int i = 0; i < 6; ++i) f.List1.addItem("e" + std::to_string(i));
    Settle();
    auto* view = Widget<QListView>(f.List1);
    auto at = [&](int r) { return view->visualRect(view->model()->index(r, 0)).center(); };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(3));
    // A Shift-click from row 1 to row 3 selects rows 1, 2 and 3; Control adds row 5; a plain click
    // on row 0 keeps row 0 alone.
    EXPECT_EQ(f.List1.selCount(), 3);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, at(5));
    EXPECT_EQ(f.List1.selCount(), 4);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(0));
    EXPECT_EQ(f.List1.selCount(), 1);
    EXPECT_TRUE(f.List1.selected(0));
}

TEST_F(MirrorTest, ComboChoosesAndTakesTypedText) {
    auto& f = open<SampleForm>("Sample");
    for (const char* s : {"平均", "合計", "最大"}) f.Combo1.addItem(s);
    Settle();
    auto* combo = Widget<QComboBox>(f.Combo1);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), -1);  // Qt's own choice of the first entry is undone
    EXPECT_EQ(combo->currentText(), QString());
    f.Combo1.setListIndex(1);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("合計"));
    emit combo->activated(2);  // the user's choice
    EXPECT_EQ(f.Combo1.listIndex(), 2);
    EXPECT_EQ(f.Combo1.text(), "最大");
    // Two Clicks: one from setListIndex(1) in code and one from the user's activation of entry 2.
    EXPECT_EQ(f.comboClicks, 2);
    combo->lineEdit()->clear();
    // The combo takes typing in its line edit, and the typed text becomes the control's text.
    QTest::keyClicks(combo->lineEdit(), "xy");
    EXPECT_EQ(f.Combo1.text(), "xy");
}

TEST_F(MirrorTest, FolderListOpensSubfoldersByDoubleClick) {
    const fs::path root = dir_ / "tree";
    fs::create_directories(root / "alpha");
    fs::create_directories(root / "beta");
    auto& f = open<PictureForm>("Pictures");
    f.Dir1.setPath(root.string());
    Settle();
    QWidget* box = mirror->widget(f.Dir1);
    ASSERT_NE(box, nullptr);
    auto* view = box->findChild<QListView*>();
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* m = view->model();
    // Rows are "..", then the subfolders, so with alpha and beta, beta is row 2.
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral(".."));
    EXPECT_EQ(m->index(2, 0).data().toString(), QStringLiteral("beta"));
    int changes = f.dirChanges;
    // Double-clicking beta enters it and raises Change once.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m->index(2, 0)).center());
    EXPECT_EQ(f.Dir1.path(), (root / "beta").string());
    EXPECT_EQ(f.dirChanges, changes + 1);
    Settle();
    ASSERT_EQ(m->rowCount(), 1);  // ".." alone
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m->index(0, 0)).center());
    EXPECT_EQ(f.Dir1.path(), root.string());
}

TEST_F(MirrorTest, PictureBoxShowsItsSurfaceAndTakesMouseEvents) {
    auto& f = open<PictureForm>("Pictures");
    // The window opened with its first control, the folder list, focused.
    EXPECT_EQ(f.events, std::vector<std::string>{});
    // Dir1 holds the focus, so neither text box has raised a focus event, hence the empty log.
    EXPECT_TRUE(mirror->widget(f.Dir1)->findChild<QListView*>()->hasFocus());
    f.events.clear();
    f.Picture1.cls();
    // Colours are 0xBBGGRR, so 0x0000FF is red; the box covers pixels 10 to 19 across and 10 to 14
    // down, so (12, 12) is inside it and (9, 12), just left of it, is on the white cleared
    // surface.
    f.Picture1.box(10, 10, 19, 14, 0x0000FF, true);  // red
    f.Picture1.pset(30, 40, 0xFF0000);               // blue, without a refresh
    QWidget* pw = mirror->widget(f.Picture1);
    ASSERT_NE(pw, nullptr);
    QImage shot = pw->grab().toImage();
    EXPECT_EQ(shot.pixelColor(12, 12), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(9, 12), QColor(255, 255, 255));

    QTest::mouseClick(pw, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    // Drawing done by an event shows without an explicit refresh.
    QImage after = pw->grab().toImage();
    // The pset drawn before the click shows once the click has been handled.
    EXPECT_EQ(after.pixelColor(30, 40), QColor(0, 0, 255));
    ASSERT_EQ(f.events.size(), 3u);
    // Button 1 is the left button; shift 1 means Shift was held.
    EXPECT_EQ(f.events[0], "down 1 1 30 40");
    EXPECT_EQ(f.events[1], "up 1");
    EXPECT_EQ(f.events[2], "click");
    f.events.clear();
    // A double click as the system delivers it: press, release, double
    // click, release; the release that ends it is no second click.
    QTest::mouseClick(pw, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(pw, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(pw, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.events, (std::vector<std::string>{"down 1 0 5 5", "up 1", "click", "dblclick", "up 1"}));
}

TEST_F(MirrorTest, KeyPressCanRefuseOrReplaceACharacter) {
    auto& f = open<PictureForm>("Pictures");
    QWidget* w = mirror->window(f);
    // The window must be active for keyboard focus and key events to reach the line edit.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* edit = Widget<QLineEdit>(f.Text1);
    edit->setFocus();
    // 'x' is refused and 'a' replaced by 'A' in PictureForm's KeyPress.
    QTest::keyClicks(edit, "bxa");
    EXPECT_EQ(f.Text1.text(), "bA");
}

TEST_F(MirrorTest, FocusMovesRaiseLostFocusAndGotFocus) {
    auto& f = open<PictureForm>("Pictures");
    QWidget* w = mirror->window(f);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // MouseFocusReason makes the focus change look like one made by the user.
    Widget<QLineEdit>(f.Text1)->setFocus(Qt::MouseFocusReason);
    f.events.clear();
    Widget<QLineEdit>(f.Text2)->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(f.events.size(), 2u);
    EXPECT_EQ(f.events[0], "lost Text1");
    EXPECT_EQ(f.events[1], "got Text2");
}

TEST_F(MirrorTest, SetFocusInAHandlerMovesTheKeyboardFocusRaisingEachEventOnce) {
    auto& f = open<FocusingForm>("Focusing");
    QWidget* w = mirror->window(f);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    Settle();
    // Form_Activate's setFocus gave Text1 the keyboard focus and logged a single GotFocus.
    EXPECT_EQ(QApplication::focusWidget(), mirror->widget(f.Text1));
    EXPECT_EQ(f.events, (std::vector<std::string>{"got Text1"}));

    // The press gives the button the focus; its handler hands it to Text2.
    QTest::mouseClick(Widget<QPushButton>(f.Command1), Qt::LeftButton);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), mirror->widget(f.Text2));
    EXPECT_EQ(App::instance().focused(), &f.Text2);
    EXPECT_EQ(f.events, (std::vector<std::string>{"got Text1", "lost Text1", "got Text2"}));

    // The user going back to Text1 goes through the same routine.
    Widget<QLineEdit>(f.Text1)->setFocus(Qt::MouseFocusReason);
    Settle();
    EXPECT_EQ(App::instance().focused(), &f.Text1);
    EXPECT_EQ(f.events.back(), "got Text1");
    // Going back adds "lost Text2" and "got Text1", five entries in all.
    EXPECT_EQ(f.events.size(), 5u);
}

TEST_F(MirrorTest, TitleBarCloseUnloadsTheForm) {
    auto& f = open<SampleForm>("Sample");
    open<PictureForm>("Pictures");  // keeps the program running
    QPointer<QWidget> w = mirror->window(f);
    f.keepOpen = true;
    // keepOpen makes Form_Unload cancel, so the form stays registered and the window stays
    // visible.
    w->close();
    EXPECT_EQ(f.unloads, 1);
    EXPECT_NE(App::instance().find("Sample"), nullptr);
    Settle();
    EXPECT_TRUE(w && w->isVisible());

    App::instance().find<SampleForm>("Sample")->keepOpen = false;
    w->close();
    EXPECT_EQ(App::instance().find("Sample"), nullptr);
    Settle();
    // After the unload, the window is deleted once events settle, so the QPointer is null.
    EXPECT_TRUE(w.isNull());
    // Shown again: a fresh window.
    auto& again = open<SampleForm>("Sample");
    EXPECT_NE(mirror->window(again), nullptr);
}

TEST_F(MirrorTest, ShowingAnOpenWindowBringsItForward) {
    auto& f = open<SampleForm>("Sample");
    QWidget* w = mirror->window(f);
    w->showMinimized();
    Settle();
    // windowState 1 is what the form reports for the minimized window here.
    EXPECT_EQ(f.windowState(), 1);
    // Opening a form that is already open shows it again, restoring the same widget rather than
    // building a new one.
    open<SampleForm>("Sample");
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(mirror->window(f), w);
}

TEST_F(MirrorTest, TimerFiresWhileEnabled) {
    auto& f = open<SampleForm>("Sample");
    f.Timer1.setInterval(10);
    // Waits long enough for many 10 ms intervals.
    QTest::qWait(200);
    EXPECT_GT(f.ticks, 0);
    f.Timer1.setEnabled(false);
    // Settles after disabling, so a tick already queued is counted before the baseline is taken.
    Settle();
    int ticks = f.ticks;
    QTest::qWait(100);
    EXPECT_EQ(f.ticks, ticks);
}

TEST_F(MirrorTest, OpenSerialPortIsPolledForItsReceiveEvent) {
    auto& f = open<SerialForm>("Serial");
    f.pending = "$GPGGA,1\r\n";
    QTest::qWait(100);
    // With the port closed, the pending bytes are not polled, so nothing arrives.
    EXPECT_EQ(f.received, "");  // closed: nothing taken
    ASSERT_TRUE(f.MSComm1.setPortOpen(true));
    f.pending = "$GPGGA,2\r\n";
    QTest::qWait(200);
    EXPECT_EQ(f.received, "$GPGGA,2\r\n");
    EXPECT_TRUE(f.dispatched);
}

TEST_F(MirrorTest, YieldingKeepsTheWindowsResponsiveAndIsThrottled) {
    auto& f = open<RunForm>("Run");
    QPushButton* stop = Widget<QPushButton>(f.Command2);
    // Pressed while the run is in progress.
    QTimer::singleShot(100, stop, [stop] { stop->click(); });
    long passes = mirror->yield().passes();
    auto start = std::chrono::steady_clock::now();
    // click() returns only when the Click handler's loop has ended.
    Widget<QPushButton>(f.Command1)->click();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(f.stop);
    EXPECT_LT(ms, 4000);
    EXPECT_GT(f.records, 1000);
    // Far fewer event-loop passes than records: at most one per 30 ms.
    long made = mirror->yield().passes() - passes;
    EXPECT_GE(made, 1);
    // Yields are throttled to at most one event-loop pass per 30 ms, with a slack of two.
    EXPECT_LE(made, ms / 30 + 2);
}

TEST_F(MirrorTest, PictureWindowShowsItsBmpFromTheTopLeft) {
    const std::string path = (dir_ / "view.bmp").string();
    WriteBmp(path, 7, 5,
             [](int x, int y) { return x == 0 && y == 0 ? 0x0000FFu : (x == 6 && y == 4 ? 0xFF0000u : 0x00FF00u); });
    auto& f = open<PictureWindowForm>("BMPView");
    // Adds the frame allowance of 150 and 450 twips to 7 and 5 pixels at 15 twips each, so the
    // client area is exactly the 7 by 5 image.
    f.setSize(7 * 15 + 150, 5 * 15 + 450);
    ASSERT_TRUE(f.loadPicture(path));
    QImage shot = mirror->window(f)->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(7, 5));
    // f(0, 0) is 0x0000FF, red; (6, 4) is 0xFF0000, blue; everything else is green. Red at the
    // top-left shows the bottom-up rows were turned the right way.
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(3, 2), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(6, 4), QColor(0, 0, 255));
}

TEST_F(MirrorTest, EndingTheProgramClosesEveryWindow) {
    auto& f = open<SampleForm>("Sample");
    QPointer<QWidget> w = mirror->window(f);
    // After end and a settle, the mirror reports ended and the Sample window is gone.
    App::instance().end();
    Settle();
    EXPECT_TRUE(mirror->ended());
    EXPECT_TRUE(w.isNull());
}

// Message boxes are real modal boxes; the test answers them from a timer.
TEST(QtMessagesTest, WarningAndQuestionBoxesAreModal) {
    // QtMessages shows boxes that run their own modal loop, so each answer must come from a timer
    // set before the call.
    QtMessages boxes;
    QString seenTitle, seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons seenButtons;
    auto answer = [&](QMessageBox::StandardButton which) {
        // which is captured by value, since answer returns before the timer fires; the ASSERT
        // inside returns only from the lambda.
        QTimer::singleShot(20, [&, which] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            seenButtons = box->standardButtons();
            box->button(which)->click();
        });
    };
    answer(QMessageBox::Ok);
    // Style 48 gives a warning icon with a single Ok button, as the checks below show.
    boxes.message("ファイルがありません", "Tovelari", 48);
    EXPECT_EQ(seenTitle, QStringLiteral("Tovelari"));
    EXPECT_EQ(seenText, QString::fromUtf8("ファイルがありません"));
    EXPECT_EQ(seenIcon, QMessageBox::Warning);
    EXPECT_EQ(seenButtons, QMessageBox::StandardButtons(QMessageBox::Ok));

    answer(QMessageBox::Cancel);
    // question shows Ok and Cancel and returns true only for Ok.
    EXPECT_FALSE(boxes.question("消去しますか", "Tovelari"));
    EXPECT_EQ(seenIcon, QMessageBox::Question);
    EXPECT_EQ(seenButtons, QMessageBox::Ok | QMessageBox::Cancel);
    answer(QMessageBox::Ok);
    EXPECT_TRUE(boxes.question("消去しますか", "Tovelari"));
}

}  // namespace
}  // namespace tv
