// Every registered window, opened in the desktop program with the Japanese
// font it uses: no two visible sibling controls may overlap (controls inside a
// frame or picture box are its children, not its siblings), every control lies
// inside the window and every caption fits its control. A screenshot of each
// window is saved in <build>/screenshots/windows/<class>.png.
//
// Windows show, hide, move and recaption controls as options change, so the
// same checks run again after each option button is chosen and each check box
// clicked in turn, as a user would without running anything; a state with a
// new fault is saved as <class>-<control>.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "gui/tests/desktop_fixture.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

std::string rectText(const QRect& r) {
    std::ostringstream s;
    s << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return s.str();
}

// Why the caption of widget w does not fit, or empty when it does.
std::string captionFault(QWidget* w, const std::string& caption) {
    if (caption.empty()) return {};
    const QString text = QString::fromStdString(caption);
    const QFontMetrics fm = w->fontMetrics();
    std::ostringstream why;
    if (auto* l = qobject_cast<QLabel*>(w)) {
        const QRect r = l->contentsRect();
        const QRect need = fm.boundingRect(QRect(0, 0, r.width(), 100000), Qt::TextWordWrap | Qt::AlignLeft, text);
        if (need.width() > r.width() || need.height() > r.height())
            why << "needs " << need.width() << "x" << need.height() << " px, has " << r.width() << "x" << r.height();
    } else if (qobject_cast<QPushButton*>(w)) {
        const QRect r = w->rect().adjusted(4, 2, -4, -2);
        const QRect need =
            fm.boundingRect(r, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text);
        if (need.height() > r.height() || need.width() > r.width())
            why << "needs " << need.width() << "x" << need.height() << " px, has " << r.width() << "x" << r.height();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // A check box or option button: the box, then the caption on one line.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
        const QRect r =
            w->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, w);
        const int width = fm.horizontalAdvance(text);
        if (width > r.width() || fm.height() > w->height())
            why << "needs " << width << "x" << fm.height() << " px, has " << r.width() << "x" << w->height();
    } else if (qobject_cast<QGroupBox*>(w)) {
        const int width = fm.horizontalAdvance(text) + 16;
        if (width > w->width()) why << "title needs " << width << " px, has " << w->width();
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

bool isChoice(const Control& c) {
    return c.kind() == ControlKind::OptionButton || c.kind() == ControlKind::CheckBox;
}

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

class LayoutTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        fs::create_directories(shots);
    }

    // The faults of one shown window, one line each.
    std::vector<std::string> faults(const std::string& cls) {
        std::vector<std::string> out;
        Form* f = App::instance().find(cls);
        QWidget* w = f ? mirror->window(*f) : nullptr;
        if (!w) return {"not shown"};
        const QRect client = w->rect();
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
            siblings[cw->parentWidget()].push_back({c, cw});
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

    // Clicks each option button and check box of window f in turn and checks
    // the window after each click; reports the faults not in `seen`. True
    // when it found one.
    bool walkChoices(const std::string& cls, Form* f, std::set<std::string> seen, std::ostringstream& report) {
        App& app = App::instance();
        std::vector<Control*> choices;
        for (Control* c : f->controls())
            if (isChoice(*c)) choices.push_back(c);
        std::set<const Control*> clicked;
        bool faulty = false;
        // A click may reveal choices that were hidden or greyed: passes go on
        // while one clicks a choice not clicked before.
        for (int pass = 0; pass < 4; ++pass) {
            bool any = false;
            for (Control* c : choices) {
                // A handler may have closed the window.
                if (app.find(cls) != f || !app.isShown(*f)) return faulty;
                if (clicked.count(c) || !usable(c)) continue;
                clicked.insert(c);
                any = true;
                const std::string name = c->name();
                app.dispatch(f, [c] { clickChoice(*c); });
                Settle();
                if (app.find(cls) != f || !app.isShown(*f)) return faulty;
                bool fresh = false;
                for (const std::string& line : faults(cls)) {
                    if (!seen.insert(line).second) continue;
                    fresh = true;
                    report << cls << " after clicking " << name << ": " << line << "\n";
                }
                if (fresh) {
                    faulty = true;
                    if (QWidget* w = mirror->window(*f))
                        w->grab().save(QString::fromStdString(shots + "/" + cls + "-" + name + ".png"));
                }
            }
            if (!any) break;
        }
        return faulty;
    }

    const std::string shots = ScreenshotDir() + "/windows";
};

TEST_F(LayoutTest, EveryRegisteredWindowIsLaidOutCleanly) {
    App& app = App::instance();
    const std::vector<std::string> classes = app.formClasses();
    ASSERT_FALSE(classes.empty());
    // The main window stays open: the program ends when the last window closes.
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    std::ostringstream report;
    int bad = 0;
    for (const std::string& cls : classes) {
        app.dispatch(nullptr, [&app, &cls] { app.show(cls); });
        Settle();
        Form* f = app.find(cls);
        if (!f || !app.isShown(*f)) {
            ++bad;
            report << cls << ": not shown\n";
            continue;
        }
        if (QWidget* w = mirror->window(*f)) {
            EXPECT_TRUE(w->grab().save(QString::fromStdString(shots + "/" + cls + ".png"))) << cls;
        }
        const std::vector<std::string> found = faults(cls);
        bool faulty = !found.empty();
        for (const std::string& line : found) report << cls << ": " << line << "\n";
        faulty = walkChoices(cls, f, {found.begin(), found.end()}, report) || faulty;
        if (faulty) ++bad;
        for (Form* other : app.openForms())
            if (other != f && other->className() != "Form1") app.dispatch(nullptr, [&app, other] { app.unload(*other); });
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
    App& app = App::instance();
    app.registerForm<Crowded>("Crowded");
    app.dispatch(nullptr, [&app] { app.show("Crowded"); });
    Settle();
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

// A window whose second option shows a label over the heading, and whose
// check box, shown only once that option is chosen, moves a button out of
// the window.
class Revealing : public Form {
public:
    Revealing() : Form("Revealing") {
        setCaption("Revealing");
        setSize(4000, 3000);
        Label1.setCaption("見出し");
        Label1.move(120, 120, 1500, 255);
        Label2.setCaption("補足");
        Label2.move(600, 120, 1500, 255);
        Label2.setVisible(false);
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
    TV_CONTROLS(Label, Label1, Label2)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
};

TEST_F(LayoutTest, FindsFaultsOfTheStatesThatChoicesReveal) {
    App& app = App::instance();
    app.registerForm<Revealing>("Revealing");
    app.dispatch(nullptr, [&app] { app.show("Revealing"); });
    Settle();
    EXPECT_TRUE(faults("Revealing").empty()) << ::testing::PrintToString(faults("Revealing"));
    std::ostringstream report;
    EXPECT_TRUE(walkChoices("Revealing", app.find("Revealing"), {}, report));
    const std::string text = report.str();
    EXPECT_NE(text.find("after clicking Option2: Label1 "), std::string::npos) << text;
    EXPECT_NE(text.find("overlaps Label2"), std::string::npos) << text;
    // Check1 is shown by Option2, so a later pass clicks it.
    EXPECT_NE(text.find("after clicking Check1: Command1 "), std::string::npos) << text;
    EXPECT_NE(text.find("lies outside the window"), std::string::npos) << text;
}

}  // namespace
}  // namespace tv
