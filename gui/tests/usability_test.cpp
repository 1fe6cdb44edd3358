// The desktop program as a user meets it: a failed background load of the
// digitising editor leaves the settings window ready for another try, file
// lists show what a run has written and what appeared meanwhile once their
// window gets the focus, a second read drops the choices of the first file,
// a picture larger than the screen scrolls inside a window that fits,
// every window opens with its first control focused, and Tab reaches every
// control a user works with, the folder and file lists of the pickers too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <functional>

#include "core/bmp_write.h"
#include "core/rgb_image.h"
#include "digitise/vector_in.h"
#include "digitise/vector_in1.h"
#include "invasion/assignment_window.h"
#include "display/vector_out.h"
#include "gui/tests/desktop_fixture.h"
#include "kit/picture_window.h"
#include "mapimages/oldmap_read1.h"
#include "platform/reading_order.h"
#include "terrain/topog.h"

namespace tv {
namespace {

// A 4 x 3 raster of the variables given, each cell v + column.
void WriteRaster(const std::string& path, std::initializer_list<const char*> names) {
    std::ofstream f(path, std::ios::binary);
    f << "raster\r\ngrid\r\nvariables, " << names.size() << "\r\nx, 4, 0, 40\r\ny, 3, 0, 30\r\n";
    int v = 60;
    for (const char* name : names) {
        f << name << "\r\n";
        for (int r = 0; r < 3; ++r)
            for (int c = 1; c <= 4; ++c) f << v + c + r << (c < 4 ? "," : "\r\n");
        v += 20;
    }
}

class UsabilityTest : public testing::DesktopTest {
protected:
    // Opens each window class with controls in turn (the main window stays
    // open: the program ends when its last window closes), hands it to
    // `visit` with its Qt window, and closes it again.
    void ForEachWindow(const std::function<void(Form&, QWidget&)>& visit) {
        App& app = App::instance();
        Open("Form1");
        for (const std::string& cls : app.formClasses()) {
            if (cls == "BMP") continue;  // no controls
            SCOPED_TRACE(cls);
            Form* f = Open(cls);
            if (!f) continue;  // a window that refuses to open without its parent
            QWidget* w = mirror->window(*f);
            ASSERT_NE(w, nullptr);
            visit(*f, *w);
            CloseAllButTheMainWindow();
            messages.shown.clear();
        }
    }

    // Writes `picture` as the BMP file `name` and shows it in the picture
    // window, as the display window does; the Qt window that shows it.
    QWidget* ShowPicture(const std::string& name, const RgbImage& picture) {
        std::ofstream(name, std::ios::binary) << BmpBytes(picture, 2835, 2835);
        bool shown = false;
        Act(nullptr, [&] { shown = ShowPictureWindow(name, picture.width(), picture.height()); });
        Settle();
        EXPECT_TRUE(shown);
        return shown ? ShownWindow("BMP") : nullptr;
    }

    // Closes every window but the main one (a window may close its partner).
    void CloseAllButTheMainWindow() {
        App& app = App::instance();
        std::vector<std::string> names;
        for (Form* f : app.openForms())
            if (f->className() != "Form1") names.push_back(f->className());
        ActAndSettle(nullptr, [&] {
            for (const std::string& name : names)
                if (Form* f = app.find(name)) app.unload(*f);
        });
    }
};

TEST_F(UsabilityTest, AFailedBackgroundLoadLeavesTheSettingsReady) {
    App& app = App::instance();
    WriteRaster("noblue.csv", {"red", "green"});
    WriteRaster("rgb.csv", {"red", "green", "blue"});
    auto* settings = Open<VectorIn1>("VectorIn1");
    ASSERT_NE(settings, nullptr);
    Type("VectorIn1", "Text7", "figures.csv");
    Click(settings->Command2);
    ASSERT_TRUE(Widget(settings->Command1)->isEnabled());
    for (const char* background : {"noblue.csv", "nothing.csv"}) {
        SCOPED_TRACE(background);
        messages.shown.clear();
        Type("VectorIn1", "Text11", background);
        Click(settings->Command1);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(app.find("VectorIn"), nullptr);
        EXPECT_EQ(settings->Label19.caption(), "");
        EXPECT_TRUE(Widget(settings->Command1)->isEnabled());
        EXPECT_FALSE(settings->running());
    }
    // The next try with a proper background opens a working editor.
    messages.shown.clear();
    Type("VectorIn1", "Text11", "rgb.csv");
    Click(settings->Command1);
    EXPECT_TRUE(messages.shown.empty());
    auto* e = app.find<VectorIn>("VectorIn");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->ready);
    EXPECT_TRUE(Widget(e->Option1)->isEnabled());
    EXPECT_EQ(settings->Label19.caption(), "準備完了");
}

bool Lists(FileListBox& files, const std::string& name) { return files.find(name) >= 0; }

TEST_F(UsabilityTest, FileListsShowWhatARunWroteAndWhatAppearedMeanwhile) {
    Form* grid = Open("Form6");
    ASSERT_NE(grid, nullptr);
    auto* files = grid->controlAs<FileListBox>("File1");
    ASSERT_NE(files, nullptr);
    ASSERT_FALSE(Lists(*files, "made.csv"));
    Type("Form6", "Text7", "made.csv");
    Click("Form6", "Command1");
    ASSERT_TRUE(std::filesystem::exists("made.csv"));
    EXPECT_TRUE(Lists(*files, "made.csv"));

    // A file that a run of another window writes into the folder shows too,
    // and the file chosen in the list stays chosen.
    ActAndSettle(grid, [&] { files->setListIndex(files->find("made.csv")); });
    Form* other = Open("Form7");
    ASSERT_NE(other, nullptr);
    Type("Form7", "Text7", "another.csv");
    Click("Form7", "Command1");
    ASSERT_TRUE(std::filesystem::exists("another.csv"));
    EXPECT_TRUE(Lists(*files, "another.csv"));
    EXPECT_EQ(files->fileName(), "made.csv");

    // Written from outside the program: shown once the window has the focus.
    std::ofstream("outside.csv") << "x\r\n";
    QWidget* w = mirror->window(*grid);
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(mirror->window(*other));
    Settle();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    Settle();
    EXPECT_TRUE(Lists(*files, "outside.csv"));
}

// A name that a file list's pattern takes ("*.csv" gives "outside.csv").
std::string NameForPattern(const std::string& pattern, const std::string& stem) {
    std::string first = pattern.substr(0, pattern.find(';'));
    std::string name;
    for (char ch : first) name += ch == '*' ? stem : ch == '?' ? std::string("x") : std::string(1, ch);
    return name;
}

TEST_F(UsabilityTest, EveryWindowsFileListsShowAFileWrittenFromOutside) {
    int n = 0;
    ForEachWindow([&](Form& f, QWidget&) {
        std::vector<std::pair<FileListBox*, std::string>> lists;
        for (Control* c : f.controls())
            if (auto* files = dynamic_cast<FileListBox*>(c)) {
                const std::string name = NameForPattern(files->pattern(), "outside" + std::to_string(++n));
                std::ofstream(std::filesystem::path(files->path()) / name) << "x\r\n";
                lists.emplace_back(files, name);
            }
        // The next thing the user does in any window.
        ActAndSettle(nullptr, [] {});
        for (auto& [files, name] : lists) EXPECT_TRUE(Lists(*files, name)) << files->name() << " " << name;
    });
}

TEST_F(UsabilityTest, ASecondReadDropsTheChoicesTheNewFileLacks) {
    WriteRaster("dem.csv", {"elev", "rain"});
    WriteRaster("other.csv", {"height", "rain"});
    auto* t = Open<Topog>("Topog");
    ASSERT_NE(t, nullptr);
    auto read = [&](const char* file) {
        ActAndSettle(t, [&] { t->Text11.setText(file); });
        Click(t->Command1);
        ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    };
    auto pick = [&](const char* name, CommandButton& button) {
        ActAndSettle(t, [&] { t->List1.setListIndex(t->List1.find(name)); });
        Click(button);
    };
    read("dem.csv");
    pick("elev", t->Command2);
    pick("rain", t->Command6);
    ASSERT_EQ(t->Text1.text(), "elev");
    // A name typed by the user is the user's and stays.
    ActAndSettle(t, [&] { t->Text4.setText("10"); });
    read("other.csv");
    EXPECT_EQ(t->Text1.text(), "");
    EXPECT_EQ(t->Text3.text(), "rain");
    EXPECT_EQ(t->Text4.text(), "10");
    EXPECT_EQ(Widget<QLineEdit>(t->Text1)->text(), "");

    // The colour boxes of the display window: red, green and blue taken from
    // the first file go when the second has none of them.
    WriteRaster("colours.csv", {"red", "green", "blue"});
    auto* out = Open<VectorOut>("VectorOut");
    ASSERT_NE(out, nullptr);
    for (auto [file, red] : {std::pair{"colours.csv", "red"}, {"dem.csv", ""}}) {
        SCOPED_TRACE(file);
        ActAndSettle(out, [&] { out->Text7.setText(file); });
        Click(out->Command1);
        ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
        EXPECT_EQ(out->Text12.text(), red);
        EXPECT_EQ(out->Text14.text(), red[0] ? "blue" : "");
    }
}

TEST_F(UsabilityTest, ALargePictureScrollsInAWindowThatFitsTheScreen) {
    RgbImage picture(3000, 2000);
    for (int x = 1; x <= 3000; ++x)
        for (int y = 1; y <= 2000; ++y)
            picture.set(x, y, x == 3000 ? 255 : 10, 20, y == 1 ? 255 : 30);  // y from the bottom
    QWidget* w = ShowPicture("big.bmp", picture);
    ASSERT_NE(w, nullptr);
    const QRect frame = w->frameGeometry();
    EXPECT_LE(frame.width(), 1366);
    EXPECT_LE(frame.height(), 740);
    QList<QScrollBar*> bars = w->findChildren<QScrollBar*>();
    QScrollBar* across = nullptr;
    QScrollBar* down = nullptr;
    for (QScrollBar* b : bars)
        if (b->isVisible()) (b->orientation() == Qt::Horizontal ? across : down) = b;
    ASSERT_NE(across, nullptr);
    ASSERT_NE(down, nullptr);
    // Scrolled to the far corner, the last column and row of the picture show.
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    Settle();
    const QImage shot = w->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    const int right = static_cast<int>((down->x() - 1) * dpr);
    const int bottom = static_cast<int>((across->y() - 1) * dpr);
    EXPECT_EQ(shot.pixelColor(right, 5), QColor(255, 20, 30));
    EXPECT_EQ(shot.pixelColor(5, bottom), QColor(10, 20, 255));
    SaveShot(w, "BMP-large");
    // The form keeps the picture's size: the drawing is unchanged.
    EXPECT_EQ(App::instance().find("BMP")->pictureWidth(), 3000);
}

// A picture narrower than a title bar's buttons (the display window's 40 x 30
// pixels) gets a window wide enough for them, the picture at its left, one
// screen pixel per image pixel.
TEST_F(UsabilityTest, ASmallPictureWindowIsWideEnoughForItsTitleBar) {
    RgbImage picture(40, 30);
    for (int x = 1; x <= 40; ++x)
        for (int y = 1; y <= 30; ++y) picture.set(x, y, x == 40 ? 255 : 10, 20, 30);
    QWidget* w = ShowPicture("small.bmp", picture);
    ASSERT_NE(w, nullptr);
    EXPECT_GE(w->width(), kPictureWindowMinWidth);
    EXPECT_EQ(w->height(), 30);
    const QImage shot = w->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(static_cast<int>(39 * dpr), 5), QColor(255, 20, 30));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(10, 20, 30));
    SaveShot(w, "BMP-small");
    EXPECT_EQ(App::instance().find("BMP")->pictureWidth(), 40);
}

// The widget that takes the focus for control c (the list inside a folder
// list), or null when c takes none.
QWidget* FocusTaker(QtMirror& mirror, const Control& c) {
    QWidget* w = mirror.widget(c);
    if (w && w->focusProxy()) w = w->focusProxy();
    return w && w->focusPolicy() != Qt::NoFocus ? w : nullptr;
}

// The widgets that Tab visits in window w from its focused widget, once
// round (or until Tab stops moving).
std::vector<QWidget*> TabRound(QWidget* w) {
    std::vector<QWidget*> seen;
    QWidget* start = w->focusWidget();
    for (QWidget* at = start; at;) {
        seen.push_back(at);
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget* next = w->focusWidget();
        if (next == at || next == start || std::find(seen.begin(), seen.end(), next) != seen.end()) break;
        at = next;
    }
    return seen;
}

TEST_F(UsabilityTest, TabReachesTheFolderAndFileListsOfAPicker) {
    auto* f = Open<OldmapRead1>("OldmapRead1");
    ASSERT_NE(f, nullptr);
    QWidget* w = mirror->window(*f);
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w);
    Settle();
    const std::vector<QWidget*> seen = TabRound(w);
    for (const Control* c :
         std::initializer_list<const Control*>{&f->Drive1, &f->Dir1, &f->File1, &f->Dir2, &f->File2, &f->block.List2}) {
        QWidget* taker = FocusTaker(*mirror, *c);
        ASSERT_NE(taker, nullptr) << c->name();
        EXPECT_NE(std::find(seen.begin(), seen.end(), taker), seen.end()) << c->name();
    }
    // In reading order: each folder list between its drive list above it
    // and its file list under it.
    std::vector<std::string> order;
    for (QWidget* at : seen)
        for (Control* c : f->controls())
            if (FocusTaker(*mirror, *c) == at) order.push_back(c->name());
    auto place = [&](const std::string& name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    EXPECT_LT(place("Drive1"), place("Dir1")) << ::testing::PrintToString(order);
    EXPECT_LT(place("Dir1"), place("File1")) << ::testing::PrintToString(order);
    EXPECT_LT(place("Drive2"), place("Dir2")) << ::testing::PrintToString(order);
    EXPECT_LT(place("Dir2"), place("File2")) << ::testing::PrintToString(order);
}

TEST_F(UsabilityTest, TabReachesEveryControlOfEveryWindow) {
    ForEachWindow([&](Form& f, QWidget& w) {
        if (!w.focusWidget()) return;
        const std::vector<QWidget*> seen = TabRound(&w);
        for (Control* c : f.controls()) {
            QWidget* taker = FocusTaker(*mirror, *c);
            if (!taker || !(taker->focusPolicy() & Qt::TabFocus) || !taker->isEnabled() || !taker->isVisibleTo(&w))
                continue;
            // One option of a group holds the group's tab stop; the arrow
            // keys move between its options.
            if (qobject_cast<QRadioButton*>(taker)) continue;
            EXPECT_NE(std::find(seen.begin(), seen.end(), taker), seen.end()) << c->name();
        }
    });
}

// The names of the controls whose widgets `seen` holds, in its order.
std::vector<std::string> ControlNames(QtMirror& mirror, const Form& f, const std::vector<QWidget*>& seen) {
    std::vector<std::string> names;
    for (QWidget* at : seen)
        for (Control* c : f.controls())
            if (FocusTaker(mirror, *c) == at) names.push_back(c->name());
    return names;
}

TEST_F(UsabilityTest, TabFollowsTheColumnsOfAWindowAfterItsRead) {
    WriteRaster("dem.csv", {"elev", "rain"});
    auto* t = Open<Topog>("Topog");
    ASSERT_NE(t, nullptr);
    QWidget* w = mirror->window(*t);
    QApplication::setActiveWindow(w);
    Settle();
    ActAndSettle(t, [&] { t->Text11.setText("dem.csv"); });
    Click(t->Command1);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    // From the read button down its column to the variable list, then down
    // step 2 and the right column to the run and the end button, and round
    // to the file lists at the top left.
    Widget(t->Command1)->setFocus(Qt::TabFocusReason);
    Settle();
    EXPECT_EQ(ControlNames(*mirror, *t, TabRound(w)),
              (std::vector<std::string>{"Command1", "List1",   "Command2", "Text1", "Check1",  "Check2",   "Check8",
                                        "Check3",   "Check4",  "Command6", "Text3", "Option1", "Option2",  "Command3",
                                        "Text2",    "Option3", "Option4",  "Text4", "Check5",  "Command4", "Command5",
                                        "Drive2",   "Dir2",    "File2",    "Text11"}));
}

// A window whose button moves its last box up between the first two.
class Moving : public Form {
public:
    Moving() : Form("Moving") {
        setCaption("Moving");
        setSize(4000, 3000);
        Text1.move(120, 120, 1800, 300);
        Text2.move(120, 900, 1800, 300);
        Text3.move(120, 1500, 1800, 300);
        Command1.move(2400, 120, 1200, 375);
        Command1.Click = [this] { Text3.move(120, 500, 1800, 300); };
    }
    TV_CONTROLS(TextBox, Text1, Text2, Text3)
    TV_CONTROLS(CommandButton, Command1)
};

TEST_F(UsabilityTest, TabFollowsControlsThatAWindowMoves) {
    App::instance().registerForm<Moving>("Moving");
    auto* f = Open<Moving>("Moving");
    ASSERT_NE(f, nullptr);
    QWidget* w = mirror->window(*f);
    QApplication::setActiveWindow(w);
    Click(f->Command1);
    Widget(f->Text1)->setFocus(Qt::TabFocusReason);
    Settle();
    EXPECT_EQ(ControlNames(*mirror, *f, TabRound(w)),
              (std::vector<std::string>{"Text1", "Command1", "Text3", "Text2"}));
}

TEST_F(UsabilityTest, TabFollowsTheReadingOrderOfEveryWindowOnceItsControlsAreEnabled) {
    ForEachWindow([&](Form& f, QWidget& w) {
        ActAndSettle(&f, [&] {
            for (Control* c : f.controls()) c->setEnabled(true);
        });
        std::vector<QWidget*> expected;
        for (Control* c : ControlsInReadingOrder(f.controls())) {
            QWidget* taker = FocusTaker(*mirror, *c);
            if (!taker || !(taker->focusPolicy() & Qt::TabFocus) || !taker->isVisibleTo(&w)) continue;
            // One option of a group holds the group's tab stop.
            if (qobject_cast<QRadioButton*>(taker)) continue;
            expected.push_back(taker);
        }
        if (expected.size() < 2) return;
        QApplication::setActiveWindow(&w);
        expected.front()->setFocus(Qt::TabFocusReason);
        Settle();
        std::vector<QWidget*> seen = TabRound(&w);
        seen.erase(std::remove_if(seen.begin(), seen.end(),
                                  [](QWidget* x) { return qobject_cast<QRadioButton*>(x) != nullptr; }),
                   seen.end());
        EXPECT_EQ(ControlNames(*mirror, f, seen), ControlNames(*mirror, f, expected));
    });
}

TEST_F(UsabilityTest, ARunLeavesTheFocusOnItsButton) {
    std::ofstream("vector.csv", std::ios::binary) << "vector\r\nworked case\r\nA,B,up,lo,type$,name$,NodeNum,x1,y1\r\n"
                                                     "3,1,1,1,point,P1,1,0,0\r\n1,3,1,1,point,P2,1,10,0\r\n";
    auto* a = Open<assignment>("assignment");
    ASSERT_NE(a, nullptr);
    QWidget* w = mirror->window(*a);
    QApplication::setActiveWindow(w);
    Settle();
    ActAndSettle(a, [&] { a->Check1.setValue(0); });
    Click(a->Command1);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    auto take = [&](const char* name, CommandButton& button) {
        ActAndSettle(a, [&] { a->List1.setListIndex(a->List1.find(name)); });
        Click(button);
    };
    take("A", a->Command2);
    take("B", a->Command2);
    take("up", a->Command7);
    take("lo", a->Command9);
    ActAndSettle(a, [&] { a->Option1.setValue(true); });
    Click(a->Command4);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    ASSERT_GT(a->List3.listCount(), 0);
    EXPECT_EQ(QApplication::focusWidget(), Widget(a->Command4));
    EXPECT_EQ(App::instance().focused(), &a->Command4);
    // A focus the user moved during the run stays where the user put it.
    ActAndSettle(a, [&] { a->Option6.setValue(true); });
    Widget(a->Command4)->setFocus(Qt::MouseFocusReason);
    Settle();
    Act(a, [&] {
        a->Command4.setEnabled(false);
        Widget(a->Text3)->setFocus(Qt::MouseFocusReason);
        a->Command4.setEnabled(true);
    });
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), Widget(a->Text3));
}

TEST_F(UsabilityTest, EveryWindowOpensWithItsFirstControlFocused) {
    ForEachWindow([&](Form& f, QWidget& w) {
        QWidget* focused = w.focusWidget();
        const Control* first = nullptr;
        for (Control* c : ControlsInReadingOrder(f.controls())) {
            QWidget* cw = FocusTaker(*mirror, *c);
            if (!cw || !cw->isEnabled() || !cw->isVisibleTo(&w)) continue;
            first = c;
            break;
        }
        if (!first) {
            EXPECT_EQ(focused, nullptr);
        } else {
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused, FocusTaker(*mirror, *first)) << "expected " << first->name();
        }
    });
}

}  // namespace
}  // namespace tv
