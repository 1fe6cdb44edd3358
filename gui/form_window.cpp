#include "gui/form_window.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "gui/list_model.h"
#include "gui/qt_mirror.h"
#include "platform/app.h"
#include "platform/picture.h"
#include "platform/serial.h"

namespace tv {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

int pixels(int twips, int perPixel) {
    if (perPixel <= 0) perPixel = 15;
    return static_cast<int>(std::lround(static_cast<double>(twips) / perPixel));
}
int pxX(int twips) { return pixels(twips, App::instance().screen.twipsPerPixelX); }
int pxY(int twips) { return pixels(twips, App::instance().screen.twipsPerPixelY); }

QColor qcolor(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Mouse buttons, shift state and key codes as the windows know them.
int ButtonCode(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}

int ButtonStateCode(Qt::MouseButtons bs) {
    return (bs & Qt::LeftButton ? 1 : 0) | (bs & Qt::RightButton ? 2 : 0) | (bs & Qt::MiddleButton ? 4 : 0);
}

int ShiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int KeyCodeOf(int key) {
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

// A command button whose caption wraps onto several lines when it does not fit
// on one, as the windows' long button captions need.
class WrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        QString caption = opt.text;
        opt.text.clear();
        p.drawControl(QStyle::CE_PushButton, opt);
        QRect r = rect().adjusted(4, 2, -4, -2);
        if (isDown()) r.translate(1, 1);
        style()->drawItemText(&p, r, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(),
                              isEnabled(), caption, QPalette::ButtonText);
    }
};

// Check boxes and option buttons take a click anywhere in the control, not
// only on the box and its caption.
class WideCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& p) const override { return rect().contains(p); }
};

class WideRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& p) const override { return rect().contains(p); }
};

// Rows as wide as the widest entry of their list, so that a long entry is
// scrolled to sideways instead of being cut; all rows share one size, which
// keeps the layout of a list of many entries cheap.
class WidestRowDelegate : public QStyledItemDelegate {
public:
    WidestRowDelegate(const int& widest, QObject* parent) : QStyledItemDelegate(parent), widest_(widest) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setWidth(std::max(s.width(), widest_));
        return s;
    }

private:
    const int& widest_;
};

// List view whose selection is the control's: rows are coloured from the
// control's flags, and presses go to the control as its events.
class ListWidget : public QListView {
public:
    explicit ListWidget(QWidget* parent) : QListView(parent) {
        setUniformItemSizes(true);
        setItemDelegate(new WidestRowDelegate(widest_, this));
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    std::function<void(int row, Qt::KeyboardModifiers)> onPress;
    std::function<void(int row)> onDrag;
    std::function<void(int row)> onDouble;
    std::function<void(int row)> onKeyMove;  // the keyboard moved the current row
    std::function<void(int row)> onSpace;
    std::function<void(int row)> onEnter;

    // Moves the current row without raising anything.
    void setCurrentQuietly(const QModelIndex& i, bool scroll) {
        quiet_ = true;
        if (scroll || !i.isValid())
            setCurrentIndex(i);
        else
            selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        quiet_ = false;
        if (scroll && i.isValid()) scrollTo(i);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        QModelIndex i = indexAt(e->position().toPoint());
        quiet_ = true;
        QListView::mousePressEvent(e);
        quiet_ = false;
        if (i.isValid() && e->button() == Qt::LeftButton && onPress) onPress(i.row(), e->modifiers());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid() && onDrag) onDrag(i.row());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid() && e->button() == Qt::LeftButton && onDouble) onDouble(i.row());
    }
    void keyPressEvent(QKeyEvent* e) override {
        QModelIndex cur = currentIndex();
        if (e->key() == Qt::Key_Space && cur.isValid() && onSpace) {
            onSpace(cur.row());
            return;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && cur.isValid() && onEnter) {
            onEnter(cur.row());
            return;
        }
        keyboard_ = true;
        QListView::keyPressEvent(e);
        keyboard_ = false;
    }
    void currentChanged(const QModelIndex& cur, const QModelIndex& prev) override {
        QListView::currentChanged(cur, prev);
        if (keyboard_ && !quiet_ && cur.isValid() && onKeyMove) onKeyMove(cur.row());
    }

    void rowsInserted(const QModelIndex& parent, int start, int end) override {
        QListView::rowsInserted(parent, start, end);
        widen(start, end);
    }
    void reset() override {
        widest_ = 0;
        QListView::reset();
        if (model()) widen(0, model()->rowCount() - 1);
    }
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
        QListView::dataChanged(topLeft, bottomRight, roles);
        widen(topLeft.row(), bottomRight.row());
    }

private:
    // Takes the entries of rows first..last into the width of the rows; a
    // wider one lays the rows out again.
    void widen(int first, int last) {
        if (!model() || first < 0) return;
        const QFontMetrics fm = fontMetrics();
        // The margins the style keeps around the text of an item.
        const int pad = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        int widest = widest_;
        for (int row = first; row <= last; ++row)
            widest = std::max(widest, fm.horizontalAdvance(model()->index(row, 0).data().toString()) + pad);
        if (widest == widest_) return;
        widest_ = widest;
        scheduleDelayedItemsLayout();
    }

    bool keyboard_ = false;
    bool quiet_ = false;
    int widest_ = 0;
};

// Picture box surface: the control's RGB surface drawn from the top-left
// corner, mouse events in its pixels.
class PictureWidget : public QWidget {
public:
    explicit PictureWidget(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }
    std::function<void(QPainter&)> onPaint;
    // kind: 0 down, 1 move, 2 up, 3 double click
    std::function<void(int kind, QMouseEvent*)> onMouse;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (onPaint) onPaint(p);
    }
    void mousePressEvent(QMouseEvent* e) override { send(0, e); }
    void mouseMoveEvent(QMouseEvent* e) override { send(1, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { send(2, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { send(3, e); }

private:
    void send(int kind, QMouseEvent* e) {
        if (onMouse) onMouse(kind, e);
    }
};

class LineWidget : public QWidget {
public:
    explicit LineWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QPoint from, to;
    QColor color = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(color, 1));
        p.drawLine(from, to);
    }
};

}  // namespace

// ------------------------------------------------------------------ views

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
            case Prop::Geometry: applyGeometry(); break;
            case Prop::Style: applyStyle(); break;
            case Prop::Enabled:
                if (widget_) widget_->setEnabled(c_->enabled());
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

namespace {

class ButtonView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    void create(QWidget* parent) override {
        button_ = new WrapButton(parent);
        widget_ = button_;
        QObject::connect(button_, &QPushButton::clicked, [this] {
            if (!c_) return;
            auto* b = static_cast<CommandButton*>(c_);
            fire([b] {
                if (b->enabled() && b->visible()) b->Click();
            });
        });
    }
    void syncAll() override { button_->setText(qs(c_->caption())); }
    void update(Prop what, int) override {
        if (what == Prop::Caption) syncAll();
    }

private:
    QPushButton* button_ = nullptr;
};

class LabelView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    void create(QWidget* parent) override {
        label_ = new QLabel(parent);
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        widget_ = label_;
    }
    void syncAll() override {
        auto* l = static_cast<Label*>(c_);
        label_->setText(qs(l->caption()));
        Qt::Alignment h = l->alignment() == 1 ? Qt::AlignRight : l->alignment() == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        label_->setAlignment(h | Qt::AlignTop);
    }
    void update(Prop what, int) override {
        if (what == Prop::Caption || what == Prop::Style) syncAll();
    }
    void clicked() override {
        auto* l = static_cast<Label*>(c_);
        if (static_cast<bool>(l->Click)) fire([l] { l->Click(); });
    }

private:
    QLabel* label_ = nullptr;
};

class TextView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    TextBox& box() const { return *static_cast<TextBox*>(c_); }

    void create(QWidget* parent) override {
        if (box().multiLine()) {
            area_ = new QPlainTextEdit(parent);
            area_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            // Tab goes on to the next control, as from any other box.
            area_->setTabChangesFocus(true);
            widget_ = area_;
            clickSource_ = area_->viewport();
            win_.watch(clickSource_, this);
            QObject::connect(area_, &QPlainTextEdit::textChanged, [this] {
                if (!c_) return;
                // Lines end with CR LF in the control, as the windows expect.
                std::string t = ss(area_->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
                TextBox* b = &box();
                fireAndSync([b, t] { b->setText(t); });
            });
        } else {
            line_ = new QLineEdit(parent);
            widget_ = line_;
            QObject::connect(line_, &QLineEdit::textEdited, [this](const QString& text) {
                if (!c_) return;
                std::string t = ss(text);
                TextBox* b = &box();
                fireAndSync([b, t] { b->setText(t); });
            });
        }
    }
    bool fieldColours() const override { return true; }
    void syncAll() override {
        QString t = qs(box().text());
        if (area_) {
            area_->setReadOnly(box().locked());
            t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            if (area_->toPlainText() != t) {
                QSignalBlocker block(area_);
                area_->setPlainText(t);
            }
        } else {
            line_->setReadOnly(box().locked());
            if (line_->text() != t) {
                QSignalBlocker block(line_);
                line_->setText(t);
                line_->setCursorPosition(0);
            }
        }
    }
    void update(Prop what, int) override {
        if (what == Prop::Text) syncAll();
    }
    void clicked() override {
        TextBox* b = &box();
        if (static_cast<bool>(b->Click)) fire([b] { b->Click(); });
    }

private:
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* area_ = nullptr;
};

class CheckView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    void create(QWidget* parent) override {
        check_ = new WideCheckBox(parent);
        widget_ = check_;
        QObject::connect(check_, &QCheckBox::clicked, [this] {
            if (!c_) return;
            auto* cb = static_cast<CheckBox*>(c_);
            fireAndSync([cb] {
                if (cb->enabled()) cb->setValue(cb->value() == 1 ? 0 : 1);
            });
        });
    }
    void syncAll() override {
        auto* cb = static_cast<CheckBox*>(c_);
        QSignalBlocker block(check_);
        check_->setText(qs(cb->caption()));
        if (cb->value() == 2) {
            check_->setCheckState(Qt::PartiallyChecked);
        } else {
            check_->setTristate(false);
            check_->setCheckState(cb->value() == 1 ? Qt::Checked : Qt::Unchecked);
        }
    }
    void update(Prop what, int) override {
        if (what == Prop::Caption || what == Prop::Value) syncAll();
    }

private:
    QCheckBox* check_ = nullptr;
};

class OptionView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    void create(QWidget* parent) override {
        radio_ = new WideRadioButton(parent);
        // The control layer keeps the group exclusive (per container).
        radio_->setAutoExclusive(false);
        widget_ = radio_;
        QObject::connect(radio_, &QRadioButton::clicked, [this] {
            if (!c_) return;
            auto* ob = static_cast<OptionButton*>(c_);
            fireAndSync([ob] {
                if (ob->enabled()) ob->setValue(true);
            });
        });
    }
    void syncAll() override {
        auto* ob = static_cast<OptionButton*>(c_);
        QSignalBlocker block(radio_);
        radio_->setText(qs(ob->caption()));
        radio_->setChecked(ob->value());
    }
    void update(Prop what, int) override {
        if (what == Prop::Caption || what == Prop::Value) syncAll();
    }

private:
    QRadioButton* radio_ = nullptr;
};

class FrameView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    void create(QWidget* parent) override {
        box_ = new QGroupBox(parent);
        widget_ = box_;
    }
    void syncAll() override { box_->setTitle(qs(c_->caption())); }
    void update(Prop what, int) override {
        if (what == Prop::Caption) syncAll();
    }

private:
    QGroupBox* box_ = nullptr;
};

// List box and file list: a list view over the control's entries.
class ListBoxView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    ListBox& list() const { return *static_cast<ListBox*>(c_); }

    void create(QWidget* parent) override {
        view_ = new ListWidget(parent);
        widget_ = view_;
        setUp(view_);
    }

    // Model and hooks of a list widget (also the folder list's).
    void setUp(ListWidget* view) {
        view_ = view;
        model_ = new ListModel(list(), true, view_);
        view_->setModel(model_);
        view_->onPress = [this](int row, Qt::KeyboardModifiers mods) { pressed(row, mods); };
        view_->onDrag = [this](int row) {
            if (!c_ || list().multiSelect() != 0) return;
            int e = model_->entryOf(row);
            if (e >= 0 && e != list().listIndex()) select(e);
        };
        view_->onDouble = [this](int row) { doubleClicked(row); };
        view_->onKeyMove = [this](int row) {
            if (!c_) return;
            int e = model_->entryOf(row);
            if (e < 0) return;
            if (list().multiSelect() == 0)
                select(e);
            else if (list().multiSelect() == 2)
                selectOnly(e);
        };
        view_->onSpace = [this](int row) {
            if (!c_ || list().multiSelect() == 0) return;
            int e = model_->entryOf(row);
            if (e >= 0) toggle(e);
        };
        view_->onEnter = [this](int row) { entered(row); };
    }

    bool fieldColours() const override { return true; }

    void syncAll() override {
        model_->refill();
        showCurrent(true);
    }

    void update(Prop what, int index) override {
        switch (what) {
            case Prop::ItemAdded: model_->itemAdded(index); break;
            case Prop::ItemRemoved: model_->itemRemoved(index); break;
            case Prop::Items:
                model_->refill();
                showCurrentLater();
                break;
            case Prop::Selection:
                view_->viewport()->update();
                if (list().multiSelect() == 0) showCurrentLater();
                break;
            case Prop::TopIndex:
                model_->flush();
                view_->scrollTo(model_->index(model_->rowOf(index)), QAbstractItemView::PositionAtTop);
                break;
            default: break;
        }
    }

    // The current entry is shown (and scrolled to) once per pass of the event
    // loop: a window that steps a list through many entries pays nothing per
    // step.
    void showCurrentLater() {
        if (currentQueued_) return;
        currentQueued_ = true;
        QTimer::singleShot(0, view_, [this] {
            currentQueued_ = false;
            if (c_) showCurrent(true);
        });
    }

    void detach() override {
        ControlView::detach();
        if (model_) model_->detach();
    }

    // The current entry as the view's current row.
    void showCurrent(bool scroll) {
        int cur = list().listIndex();
        if (cur >= 0) {
            model_->flush();
            view_->setCurrentQuietly(model_->index(model_->rowOf(cur)), scroll);
        } else {
            view_->setCurrentQuietly(QModelIndex(), false);
        }
    }

    virtual void pressed(int row, Qt::KeyboardModifiers mods) {
        if (!c_) return;
        int e = model_->entryOf(row);
        if (e < 0) return;
        switch (list().multiSelect()) {
            case 0: select(e); break;
            case 1: toggle(e); break;
            default:
                if (mods & Qt::ControlModifier) {
                    toggle(e);
                } else if ((mods & Qt::ShiftModifier) && anchor_ >= 0 && anchor_ < list().listCount()) {
                    selectRange(anchor_, e);
                    return;
                } else {
                    selectOnly(e);
                }
        }
        anchor_ = e;
    }
    virtual void doubleClicked(int row) {
        if (!c_ || model_->entryOf(row) < 0) return;
        ListBox* l = &list();
        fire([l] { l->DblClick(); });
    }
    virtual void entered(int row) { (void)row; }

    void select(int e) {
        ListBox* l = &list();
        fire([l, e] { l->setListIndex(e); });
    }
    void toggle(int e) {
        ListBox* l = &list();
        fire([l, e] { l->setSelected(e, !l->selected(e)); });
    }
    void selectOnly(int e) {
        ListBox* l = &list();
        fire([l, e] {
            for (int j = 0; j < l->listCount(); ++j)
                if (j != e && l->selected(j)) l->setSelected(j, false);
            l->setSelected(e, true);
        });
    }
    void selectRange(int from, int to) {
        ListBox* l = &list();
        if (from > to) std::swap(from, to);
        fire([l, from, to] {
            for (int j = 0; j < l->listCount(); ++j) {
                bool in = j >= from && j <= to;
                if (l->selected(j) != in) l->setSelected(j, in);
            }
        });
    }

    ListWidget* view_ = nullptr;
    ListModel* model_ = nullptr;
    int anchor_ = -1;
    bool currentQueued_ = false;
};

// Folder list: the path above a list of its subfolders, ".." first; a double
// click (or Enter) on an entry moves the path there.
class DirView : public ListBoxView {
public:
    using ListBoxView::ListBoxView;

protected:
    DirListBox& dir() const { return *static_cast<DirListBox*>(c_); }

    void create(QWidget* parent) override {
        box_ = new QWidget(parent);
        auto* layout = new QVBoxLayout(box_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        path_ = new QLabel(box_);
        path_->setTextFormat(Qt::PlainText);
        auto* view = new ListWidget(box_);
        layout->addWidget(path_);
        layout->addWidget(view, 1);
        widget_ = box_;
        // The folder list takes its place in the tab order as one control
        // and hands the focus to its entries.
        box_->setFocusPolicy(view->focusPolicy());
        box_->setFocusProxy(view);
        setUp(view);
        win_.watch(view, this);
    }

    void syncAll() override {
        model_->setLeadingRows(dir().path() == "/" ? QStringList() : QStringList{QStringLiteral("..")});
        ListBoxView::syncAll();
        showPath();
    }

    void update(Prop what, int index) override {
        if (what == Prop::Items) {
            model_->setLeadingRows(dir().path() == "/" ? QStringList() : QStringList{QStringLiteral("..")});
        }
        ListBoxView::update(what, index);
        if (what == Prop::Path || what == Prop::Items || what == Prop::Geometry) showPath();
    }

    void showPath() {
        QString p = qs(dir().path());
        path_->setToolTip(p);
        int w = std::max(10, pxX(c_->width()) - 4);
        path_->setText(path_->fontMetrics().elidedText(p, Qt::ElideLeft, w));
    }

    void pressed(int row, Qt::KeyboardModifiers mods) override {
        if (model_->entryOf(row) < 0) return;  // ".": opened by a double click
        ListBoxView::pressed(row, mods);
    }
    void doubleClicked(int row) override { open(row); }
    void entered(int row) override { open(row); }

    void open(int row) {
        if (!c_) return;
        int e = model_->entryOf(row);
        DirListBox* d = &dir();
        std::string target = e < 0 ? d->path() + "/.." : (d->path() == "/" ? "" : d->path()) + "/" + d->list(e);
        fire([d, target] { d->setPath(target); });
    }

private:
    QWidget* box_ = nullptr;
    QLabel* path_ = nullptr;
};

// Combo box and drive list: a combo over the control's entries.
class ComboView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    ListBox& list() const { return *static_cast<ListBox*>(c_); }
    virtual bool editable() const { return static_cast<ComboBox*>(c_)->style() == 0; }

    void create(QWidget* parent) override {
        combo_ = new QComboBox(parent);
        widget_ = combo_;
        model_ = new ListModel(list(), false, combo_);
        combo_->setModel(model_);
        combo_->setInsertPolicy(QComboBox::NoInsert);
        // The size is the control's: no pass over every entry for a size hint.
        combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo_->setMaxVisibleItems(20);
        if (auto* v = qobject_cast<QListView*>(combo_->view())) v->setUniformItemSizes(true);
        combo_->setEditable(editable());
        if (combo_->lineEdit()) {
            combo_->setCompleter(nullptr);
            win_.watch(combo_->lineEdit(), this);
            QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this](const QString& text) {
                if (!c_) return;
                auto* cb = static_cast<ComboBox*>(c_);
                std::string t = ss(text);
                fireAndSync([cb, t] { cb->setText(t); });
            });
        }
        QObject::connect(combo_, &QComboBox::activated, [this](int row) {
            if (!c_) return;
            chosen(row);
        });
        flushHook_ = QObject::connect(model_, &QAbstractItemModel::rowsInserted, [this] {
            if (c_) showState();
        });
    }

    virtual void chosen(int row) {
        ListBox* l = &list();
        fireAndSync([l, row] { l->setListIndex(row); });
    }
    virtual std::string text() const { return static_cast<ComboBox*>(c_)->text(); }

    bool fieldColours() const override { return true; }

    void syncAll() override {
        model_->refill();
        showState();
    }

    // The current entry and text (Qt picks an entry of its own when a list
    // gets its first entries).
    void showState() {
        QSignalBlocker block(combo_);
        if (combo_->currentIndex() != list().listIndex()) combo_->setCurrentIndex(list().listIndex());
        if (combo_->isEditable() && combo_->currentText() != qs(text())) combo_->setEditText(qs(text()));
    }

    void update(Prop what, int index) override {
        switch (what) {
            case Prop::ItemAdded: model_->itemAdded(index); break;
            case Prop::ItemRemoved:
                model_->itemRemoved(index);
                showState();
                break;
            case Prop::Items: syncAll(); break;
            case Prop::Selection:
            case Prop::Text:
            case Prop::Value:
                model_->flush();
                showState();
                break;
            default: break;
        }
    }

    void detach() override {
        ControlView::detach();
        QObject::disconnect(flushHook_);
        if (model_) model_->detach();
    }

    QComboBox* combo_ = nullptr;
    ListModel* model_ = nullptr;
    QMetaObject::Connection flushHook_;
};

class DriveView : public ComboView {
public:
    using ComboView::ComboView;

protected:
    bool editable() const override { return false; }
    void chosen(int row) override {
        auto* d = static_cast<DriveListBox*>(c_);
        std::string drive = d->list(row);
        fireAndSync([d, drive] { d->setDrive(drive); });
    }
    std::string text() const override { return static_cast<DriveListBox*>(c_)->drive(); }
};

class PictureView : public ControlView {
public:
    using ControlView::ControlView;
    void touch() override {
        if (widget_) widget_->update();
    }

protected:
    PictureBox& pic() const { return *static_cast<PictureBox*>(c_); }

    void create(QWidget* parent) override {
        auto* w = new PictureWidget(parent);
        widget_ = w;
        w->onPaint = [this](QPainter& p) {
            if (!c_) return;
            const RgbSurface& s = pic().surface();
            p.fillRect(widget_->rect(), qcolor(c_->backColor()));
            if (s.width > 0 && s.height > 0 &&
                s.pixels.size() >= static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 3) {
                QImage img(s.pixels.data(), s.width, s.height, s.width * 3, QImage::Format_RGB888);
                p.drawImage(0, 0, img);
            }
        };
        w->onMouse = [this](int kind, QMouseEvent* e) { mouse(kind, e); };
    }

    bool fieldColours() const override { return true; }

    void update(Prop what, int) override {
        if (what == Prop::Picture || what == Prop::Style) widget_->update();
    }

    void mouse(int kind, QMouseEvent* e) {
        if (!c_) return;
        PictureBox* p = &pic();
        double x = e->position().x(), y = e->position().y();
        int shift = ShiftCode(e->modifiers());
        switch (kind) {
            case 0: {
                int b = ButtonCode(e->button());
                afterDouble_ = false;
                if (static_cast<bool>(p->MouseDown)) fire([p, b, shift, x, y] { p->MouseDown(b, shift, x, y); });
                break;
            }
            case 1: {
                int b = ButtonStateCode(e->buttons());
                if (static_cast<bool>(p->MouseMove)) fire([p, b, shift, x, y] { p->MouseMove(b, shift, x, y); });
                break;
            }
            case 2: {
                int b = ButtonCode(e->button());
                bool click = b == 1 && !afterDouble_ && widget_->rect().contains(e->position().toPoint());
                afterDouble_ = false;
                fire([p, b, shift, x, y, click] {
                    p->MouseUp(b, shift, x, y);
                    if (click) p->Click();
                });
                break;
            }
            case 3:
                if (e->button() == Qt::LeftButton) {
                    afterDouble_ = true;
                    fire([p] { p->DblClick(); });
                }
                break;
            default: break;
        }
    }

private:
    bool afterDouble_ = false;
};

class LineView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    void create(QWidget* parent) override {
        line_ = new LineWidget(parent);
        widget_ = line_;
    }
    void applyGeometry() override {
        auto* l = static_cast<Line*>(c_);
        int x1 = pxX(l->x1), y1 = pxY(l->y1), x2 = pxX(l->x2), y2 = pxY(l->y2);
        int left = std::min(x1, x2), top = std::min(y1, y2);
        line_->setGeometry(left, top, std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
        line_->from = QPoint(x1 - left, y1 - top);
        line_->to = QPoint(x2 - left, y2 - top);
        line_->color = qcolor(c_->foreColor());
        line_->update();
    }
    void update(Prop what, int) override {
        if (what == Prop::Style) applyGeometry();
    }

private:
    LineWidget* line_ = nullptr;
};

// Timer: a QTimer raising the control's Timer event while it is enabled and
// has an interval; an event still running is not entered a second time.
class TimerView : public ControlView {
public:
    using ControlView::ControlView;

    void detach() override {
        ControlView::detach();
        if (timer_) timer_->stop();
    }

protected:
    void create(QWidget*) override {
        timer_ = new QTimer(&win_);
        QObject::connect(timer_, &QTimer::timeout, [this] {
            if (!c_ || firing_) return;
            auto* t = static_cast<Timer*>(c_);
            if (!t->enabled() || t->interval() <= 0) return;
            firing_ = true;
            fire([t] { t->TimerEvent(); });
            firing_ = false;
        });
    }
    void syncAll() override {
        auto* t = static_cast<Timer*>(c_);
        if (t->enabled() && t->interval() > 0)
            timer_->start(t->interval());
        else
            timer_->stop();
    }
    void update(Prop what, int) override {
        if (what == Prop::Enabled || what == Prop::Interval) syncAll();
    }

private:
    QTimer* timer_ = nullptr;
    bool firing_ = false;
};

// Serial port: the window polls it while it is open.
class SerialView : public ControlView {
public:
    using ControlView::ControlView;
    void poll() override {
        if (!c_ || pumping_) return;
        auto* s = static_cast<SerialPort*>(c_);
        if (!s->portOpen()) return;
        pumping_ = true;
        fire([s] { s->pump(); });
        pumping_ = false;
    }

protected:
    void create(QWidget*) override {}

private:
    bool pumping_ = false;
};

std::unique_ptr<ControlView> makeView(FormWindow& w, Control& c) {
    switch (c.kind()) {
        case ControlKind::CommandButton: return std::make_unique<ButtonView>(w, c);
        case ControlKind::Label: return std::make_unique<LabelView>(w, c);
        case ControlKind::TextBox: return std::make_unique<TextView>(w, c);
        case ControlKind::CheckBox: return std::make_unique<CheckView>(w, c);
        case ControlKind::OptionButton: return std::make_unique<OptionView>(w, c);
        case ControlKind::Frame: return std::make_unique<FrameView>(w, c);
        case ControlKind::ListBox:
        case ControlKind::FileListBox: return std::make_unique<ListBoxView>(w, c);
        case ControlKind::ComboBox: return std::make_unique<ComboView>(w, c);
        case ControlKind::DriveListBox: return std::make_unique<DriveView>(w, c);
        case ControlKind::DirListBox: return std::make_unique<DirView>(w, c);
        case ControlKind::PictureBox: return std::make_unique<PictureView>(w, c);
        case ControlKind::Line: return std::make_unique<LineView>(w, c);
        case ControlKind::Timer: return std::make_unique<TimerView>(w, c);
        case ControlKind::SerialPort: return std::make_unique<SerialView>(w, c);
    }
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ window

FormWindow::FormWindow(Form& form, QtMirror& mirror) : QWidget(nullptr), form_(&form), mirror_(mirror) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(qs(form.caption()));
    syncing_ = true;
    applyGeometry();
    syncing_ = false;
    loadPicture();
    bool serial = false;
    for (Control* c : form.controls()) {
        ensureView(c);
        if (c->kind() == ControlKind::SerialPort) serial = true;
    }
    orderFocus();
    if (serial) {
        serialPoll_ = new QTimer(this);
        QObject::connect(serialPoll_, &QTimer::timeout, this, [this] { pollSerialPorts(); });
        serialPoll_->start(20);
    }
    form.setObserver(this);
}

FormWindow::~FormWindow() {
    detach();
    // The widgets go before the views whose callbacks they hold.
    const QObjectList kids = children();
    for (QObject* k : kids)
        if (k->isWidgetType()) delete k;
}

void FormWindow::orderFocus() {
    // Rows are bands of 120 twips (about one text line's leading), so that
    // controls that sit side by side a little out of line still count as
    // one row; along a row, from the left.
    struct Stop {
        int row, left;
        QWidget* widget;
    };
    std::vector<Stop> stops;
    for (const auto& v : views_) {
        Control* c = v->control();
        QWidget* w = v->widget();
        if (!c || !w || w->focusPolicy() == Qt::NoFocus) continue;
        int top = c->top(), left = c->left();
        for (Control* box = c->container(); box; box = box->container()) {
            top += box->top();
            left += box->left();
        }
        stops.push_back({top / 120, left, w});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.row != b.row ? a.row < b.row : a.left < b.left; });
    for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1].widget, stops[i].widget);
    tabStops_.clear();
    for (const Stop& s : stops) tabStops_.push_back(s.widget);
}

void FormWindow::focusFirst() {
    if (!form_) return;
    for (QWidget* w : tabStops_)
        if (w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

ControlView* FormWindow::ensureView(Control* c) {
    auto it = byControl_.find(c);
    if (it != byControl_.end()) return it->second;
    QWidget* parent = this;
    if (Control* box = c->container()) {
        // A container declared on the form is built first; its children go inside.
        if (box != c && form_->control(box->name()) == box) {
            ControlView* bv = ensureView(box);
            if (bv && bv->childArea()) parent = bv->childArea();
        }
    }
    auto view = makeView(*this, *c);
    if (!view) return nullptr;
    ControlView* raw = view.get();
    byControl_[c] = raw;
    views_.push_back(std::move(view));
    raw->build(parent);
    return raw;
}

void FormWindow::detach() {
    if (serialPoll_) serialPoll_->stop();
    for (auto& v : views_) v->detach();
    byControl_.clear();
    if (form_) form_->setObserver(nullptr);
    form_ = nullptr;
}

QWidget* FormWindow::widgetOf(const Control& c) const {
    auto it = byControl_.find(&c);
    return it == byControl_.end() ? nullptr : it->second->widget();
}

void FormWindow::fire(const std::function<void()>& handler) {
    if (form_) mirror_.fire(form_, handler);
}

void FormWindow::watch(QObject* o, ControlView* v) {
    byObject_.insert(o, v);
    o->installEventFilter(this);
}

bool FormWindow::eventFilter(QObject* o, QEvent* e) {
    auto it = byObject_.find(o);
    if (it == byObject_.end() || !form_) return false;
    return it.value()->filter(o, e);
}

void FormWindow::touchPictures() {
    for (auto& v : views_) v->touch();
}

void FormWindow::pollSerialPorts() {
    for (auto& v : views_) {
        if (!form_) return;
        v->poll();
    }
}

void FormWindow::applyGeometry() {
    if (!form_) return;
    const Screen& s = App::instance().screen;
    int w = pxX(std::max(0, form_->width() - s.frameTwipsX));
    int h = pxY(std::max(0, form_->height() - s.frameTwipsY));
    if (!form_->picture().empty())
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // The picture window fits the screen, and as every window a
            // screen of 1366 x 740; a larger picture scrolls.
            const QRect room = screen->availableGeometry();
            w = std::min({w, room.width() - pxX(s.frameTwipsX), 1366 - pxX(s.frameTwipsX)});
            h = std::min({h, room.height() - pxY(s.frameTwipsY), 740 - pxY(s.frameTwipsY)});
        }
    resize(std::max(1, w), std::max(1, h));
    if (form_->left() != 0 || form_->top() != 0) move(pxX(form_->left()), pxY(form_->top()));
    placePictureBars();
}

void FormWindow::placePictureBars() {
    const bool wide0 = !picture_.isNull() && picture_.width() > width();
    const bool tall = !picture_.isNull() && (picture_.height() > height() ||
                                             (wide0 && picture_.height() > height() - 16));
    const bool wide = !picture_.isNull() && (wide0 || (tall && picture_.width() > width() - 16));
    auto bar = [this](QScrollBar*& b, Qt::Orientation o) {
        if (!b) {
            b = new QScrollBar(o, this);
            QObject::connect(b, &QScrollBar::valueChanged, this, [this] { update(); });
        }
        return b;
    };
    const int across = wide ? bar(hbar_, Qt::Horizontal)->sizeHint().height() : 0;
    const int down = tall ? bar(vbar_, Qt::Vertical)->sizeHint().width() : 0;
    if (hbar_) {
        hbar_->setVisible(wide);
        if (wide) {
            hbar_->setGeometry(0, height() - across, width() - down, across);
            hbar_->setRange(0, picture_.width() - (width() - down));
            hbar_->setPageStep(width() - down);
        } else {
            hbar_->setValue(0);
        }
    }
    if (vbar_) {
        vbar_->setVisible(tall);
        if (tall) {
            vbar_->setGeometry(width() - down, 0, down, height() - across);
            vbar_->setRange(0, picture_.height() - (height() - across));
            vbar_->setPageStep(height() - across);
        } else {
            vbar_->setValue(0);
        }
    }
}

void FormWindow::showAsModel() {
    if (!form_) return;
    switch (form_->windowState()) {
        case 1: showMinimized(); break;
        case 2: showMaximized(); break;
        default:
            if (isMinimized() || isMaximized())
                showNormal();
            else
                show();
    }
}

void FormWindow::loadPicture() {
    picture_ = QImage();
    if (form_ && !form_->picture().empty()) {
        RgbSurface s;
        if (ReadBmp24(form_->picture(), s))
            picture_ = QImage(s.pixels.data(), s.width, s.height, s.width * 3, QImage::Format_RGB888).copy();
    }
    placePictureBars();
    update();
}

void FormWindow::formChanged(Form& f, Prop what) {
    if (&f != form_ || syncing_) return;
    switch (what) {
        case Prop::Caption: setWindowTitle(qs(f.caption())); break;
        case Prop::Geometry:
            syncing_ = true;
            applyGeometry();
            syncing_ = false;
            break;
        case Prop::Value:
            syncing_ = true;
            if (isVisible()) showAsModel();
            syncing_ = false;
            break;
        case Prop::Picture:
            loadPicture();
            // A picture larger than the screen holds the window within it.
            syncing_ = true;
            applyGeometry();
            syncing_ = false;
            break;
        default: break;
    }
}

void FormWindow::closeEvent(QCloseEvent* e) {
    // The title-bar close: the window goes when the form unloads.
    e->ignore();
    if (!form_) return;
    Form* f = form_;
    fire([f] { App::instance().close(*f); });
}

void FormWindow::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    p.drawImage(hbar_ && hbar_->isVisible() ? -hbar_->value() : 0, vbar_ && vbar_->isVisible() ? -vbar_->value() : 0,
                picture_);
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placePictureBars();
    if (syncing_ || !form_ || isMinimized()) return;
    // A picture window held within the screen keeps the form's size.
    if (!form_->picture().empty() && (hbar_ || vbar_)) return;
    int w = pxX(std::max(0, form_->width() - App::instance().screen.frameTwipsX));
    int h = pxY(std::max(0, form_->height() - App::instance().screen.frameTwipsY));
    if (width() == w && height() == h) return;
    // The user resized the window: the form's size follows.
    const Screen& s = App::instance().screen;
    syncing_ = true;
    form_->setSize(width() * s.twipsPerPixelX + App::instance().screen.frameTwipsX, height() * s.twipsPerPixelY + App::instance().screen.frameTwipsY);
    syncing_ = false;
}

void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (syncing_ || !form_ || !isVisible()) return;
    if (pxX(form_->left()) == x() && pxY(form_->top()) == y()) return;
    const Screen& s = App::instance().screen;
    syncing_ = true;
    form_->move(x() * s.twipsPerPixelX, y() * s.twipsPerPixelY);
    syncing_ = false;
}

void FormWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && form_ && isActiveWindow()) {
        // A window that gets the focus shows its folders as they are now.
        Form* f = form_;
        fire([f] { f->refreshFileLists(true); });
        return;
    }
    if (e->type() != QEvent::WindowStateChange || syncing_ || !form_) return;
    int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    if (state == form_->windowState()) return;
    syncing_ = true;
    form_->setWindowState(state);
    syncing_ = false;
}

}  // namespace tv
