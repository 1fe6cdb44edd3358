// What the views of the controls share: twips to pixels, colours, key and
// mouse codes, and ControlView, the base of the widget side of every control.
// Private to gui/: the views live in simple_views.cpp, list_views.cpp,
// picture_views.cpp and background_views.cpp.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include "gui/form_window.h"
#include "platform/app.h"

namespace tv {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

inline int pixels(int twips, int perPixel) {
    if (perPixel <= 0) perPixel = 15;
    return static_cast<int>(std::lround(static_cast<double>(twips) / perPixel));
}
inline int pxX(int twips) { return pixels(twips, App::instance().screen.twipsPerPixelX); }
inline int pxY(int twips) { return pixels(twips, App::instance().screen.twipsPerPixelY); }

inline QColor qcolor(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Mouse buttons, shift state and key codes as the windows know them.
inline int ButtonCode(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}

inline int ButtonStateCode(Qt::MouseButtons bs) {
    return (bs & Qt::LeftButton ? 1 : 0) | (bs & Qt::RightButton ? 2 : 0) | (bs & Qt::MiddleButton ? 4 : 0);
}

inline int ShiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

inline int KeyCodeOf(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16) return 112 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Shift: return 16;
        case Qt::Key_Control: return 17;
        case Qt::Key_Alt: return 18;
        case Qt::Key_Pause: return 19;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Space: return 32;
        case Qt::Key_PageUp: return 33;
        case Qt::Key_PageDown: return 34;
        case Qt::Key_End: return 35;
        case Qt::Key_Home: return 36;
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return 40;
        case Qt::Key_Insert: return 45;
        case Qt::Key_Delete: return 46;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 190;
        case Qt::Key_Comma: return 188;
        default: return 0;
    }
}

// The widget side of one control: builds the widget, applies the model's
// changes to it (ControlObserver) and turns the user's actions into the
// control's events.
class ControlView : public ControlObserver {
public:
    ControlView(FormWindow& win, Control& c) : win_(win), c_(&c) {}
    ~ControlView() override {
        if (c_) c_->setObserver(nullptr);
    }
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    Control* control() const { return c_; }
    QWidget* widget() const { return widget_; }
    // Where the controls that this one contains go.
    virtual QWidget* childArea() const { return widget_; }

    void build(QWidget* parent) {
        create(parent);
        if (widget_) {
            win_.watch(widget_, this);
            applyGeometry();
            applyStyle();
            widget_->setEnabled(c_->enabled());
            widget_->setVisible(c_->visible());
        }
        syncAll();
        c_->setObserver(this);
    }

    void changed(Control& c, Prop what, int index) override {
        if (&c != c_) return;
        switch (what) {
            case Prop::Geometry:
                applyGeometry();
                win_.reorderFocusLater();
                break;
            case Prop::Style: applyStyle(); break;
            case Prop::Enabled:
                if (widget_) enable(c_->enabled());
                break;
            case Prop::Visible:
                if (widget_) widget_->setVisible(c_->visible());
                break;
            case Prop::Focus: takeFocus(); break;
            default: break;
        }
        update(what, index);
    }

    virtual void detach() {
        if (c_) c_->setObserver(nullptr);
        c_ = nullptr;
    }
    virtual void touch() {}
    virtual void poll() {}

    // Focus, keys and clicks of the watched widgets.
    bool filter(QObject* o, QEvent* e) {
        if (!c_) return false;
        switch (e->type()) {
            case QEvent::FocusIn: {
                // The model moved the focus here itself: its events have run.
                if (takingFocus_) return false;
                Control* c = c_;
                fire([c] { App::instance().focus(*c); });
                return false;
            }
            case QEvent::KeyPress:
                if (o != QApplication::focusWidget()) return false;
                return keyPressed(o, static_cast<QKeyEvent*>(e));
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(e);
                auto* ow = static_cast<QWidget*>(o);
                if (me->button() == Qt::LeftButton && (o == widget_ || o == clickSource_) &&
                    ow->rect().contains(me->position().toPoint()))
                    clicked();
                return false;
            }
            default: return false;
        }
    }

protected:
    // The model gave the control the focus: the widget takes the keyboard
    // focus without raising the control's focus events again.
    void takeFocus() {
        if (!widget_) return;
        takingFocus_ = true;
        widget_->setFocus(Qt::OtherFocusReason);
        takingFocus_ = false;
        QWidget* w = widget_->window();
        if (!w->isActiveWindow()) w->activateWindow();
    }

    // A control disabled while it has the focus keeps it in its window and
    // takes it back when enabled again, unless the user moved it meanwhile:
    // a run leaves the focus on its button.
    void enable(bool on) {
        if (!on && widget_->isEnabled() && (widget_->hasFocus() || widget_->isAncestorOf(QApplication::focusWidget())))
            win_.parkFocus(widget_);
        widget_->setEnabled(on);
        if (on && win_.takeParkedFocus(widget_)) {
            takingFocus_ = true;
            widget_->setFocus(Qt::OtherFocusReason);
            takingFocus_ = false;
        }
    }

    virtual void create(QWidget* parent) = 0;
    // Shows the whole state of the control.
    virtual void syncAll() {}
    virtual void update(Prop what, int index) {
        (void)what;
        (void)index;
    }
    // A left click on a widget that has no click of its own (labels, text boxes).
    virtual void clicked() {}
    // Text fields and lists take their background colour always, the others
    // only when a window set one.
    virtual bool fieldColours() const { return false; }

    virtual void applyGeometry() {
        if (!widget_) return;
        widget_->setGeometry(pxX(c_->left()), pxY(c_->top()), std::max(0, pxX(c_->width())),
                             std::max(0, pxY(c_->height())));
    }

    void applyStyle() {
        if (!widget_) return;
        QFont f = QApplication::font();
        if (c_->fontSize() > 0) f.setPointSizeF(c_->fontSize());
        f.setBold(c_->fontBold());
        widget_->setFont(f);
        QPalette pal = QApplication::palette();
        auto both = [&pal](QPalette::ColorRole role, const QColor& col) {
            pal.setColor(QPalette::Active, role, col);
            pal.setColor(QPalette::Inactive, role, col);
        };
        std::uint32_t fore = c_->foreColor(), back = c_->backColor();
        if (fore != 0) {
            both(QPalette::WindowText, qcolor(fore));
            both(QPalette::Text, qcolor(fore));
            both(QPalette::ButtonText, qcolor(fore));
        }
        if (fieldColours()) {
            pal.setColor(QPalette::Base, qcolor(back));
        } else if (back != 0xFFFFFF) {
            pal.setColor(QPalette::Window, qcolor(back));
            pal.setColor(QPalette::Button, qcolor(back));
            widget_->setAutoFillBackground(true);
        }
        widget_->setPalette(pal);
    }

    // KeyDown and KeyPress of the control; true when a handler cancelled the key.
    bool keyPressed(QObject* o, QKeyEvent* e) {
        if (!static_cast<bool>(c_->KeyDown) && !static_cast<bool>(c_->KeyPress)) return false;
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
        int code = KeyCodeOf(e->key());
        int shift = ShiftCode(e->modifiers());
        QString text = e->text();
        int ch = text.isEmpty() ? 0 : static_cast<int>(text.toUcs4().value(0));
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) ch = 13;
        bool cancel = false;
        int replaced = ch;
        Control* c = c_;
        fire([&] {
            if (code != 0) {
                int k = code;
                c->KeyDown(k, shift);
                if (k == 0) {
                    cancel = true;
                    return;
                }
            }
            if (ch != 0) {
                c->KeyPress(replaced);
                if (replaced == 0) cancel = true;
            }
        });
        if (!cancel && ch >= 32 && replaced != ch) {
            // The handler put another character in the key's place.
            QString r = QString::fromUcs4(reinterpret_cast<const char32_t*>(&replaced), 1);
            if (auto* le = qobject_cast<QLineEdit*>(o)) {
                le->insert(r);
                return true;
            }
            if (auto* pe = qobject_cast<QPlainTextEdit*>(o)) {
                pe->insertPlainText(r);
                return true;
            }
        }
        return cancel;
    }

    void fire(const std::function<void()>& handler) { win_.fire(handler); }
    // Runs the event, then shows the control's state again (a handler may have
    // refused or changed what the user did).
    void fireAndSync(const std::function<void()>& handler) {
        fire(handler);
        if (c_) syncAll();
    }

    FormWindow& win_;
    Control* c_;
    QWidget* widget_ = nullptr;
    QWidget* clickSource_ = nullptr;  // a part of the widget that takes its clicks
    bool takingFocus_ = false;
};

// The views of each kind of control, one maker per group; each returns nullptr
// for a kind it does not build.
std::unique_ptr<ControlView> makeSimpleView(FormWindow& w, Control& c);
std::unique_ptr<ControlView> makeListView(FormWindow& w, Control& c);
std::unique_ptr<ControlView> makePictureView(FormWindow& w, Control& c);
std::unique_ptr<ControlView> makeBackgroundView(FormWindow& w, Control& c);

}  // namespace tv
