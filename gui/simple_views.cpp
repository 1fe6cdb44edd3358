// Views of the controls that are one plain widget: command buttons, labels,
// text boxes, check boxes, option buttons and frames.

#include "gui/control_view.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace tv {

namespace {

// A command button whose caption wraps onto several lines when it does not fit
// on one, as the windows' long button captions need.
class WrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Paints the button's bevel with the caption cleared, so the style draws no single-line text,
    // then draws the saved caption itself, word-wrapped and centred in the rectangle inset 4
    // pixels left and right and 2 top and bottom. While the button is held down the text moves one
    // pixel right and down, and TextShowMnemonic keeps an ampersand's shortcut letter underlined.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        QString caption = opt.text;
        opt.text.clear();
        p.drawControl(QStyle::CE_PushButton, opt);
        QRect r = rect().adjusted(4, 2, -4, -2);
        if (isDown()) r.translate(1, 1);
        style()->drawItemText(&p, r, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(), isEnabled(),
                              caption, QPalette::ButtonText);
    }
};

// Check boxes and option buttons take a click anywhere in the control, not
// only on the box and its caption.
class WideCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Any point inside the widget's own rectangle counts as a hit, so a press on the blank space
    // beside the caption toggles the box too.
    bool hitButton(const QPoint& p) const override { return rect().contains(p); }
};

// Same rule for option buttons: the whole rectangle takes the click.
class WideRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& p) const override { return rect().contains(p); }
};

class ButtonView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    void create(QWidget* parent) override {
        button_ = new WrapButton(parent);
        widget_ = button_;
        // A click from Qt becomes the control's Click only through fire, and only while the view
        // still has a control.
        QObject::connect(button_, &QPushButton::clicked, [this] {
            if (!c_) return;
            auto* b = static_cast<CommandButton*>(c_);
            // The enabled and visible test runs inside the handler given to fire, so a button
            // disabled or hidden by the time that handler runs raises no Click.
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
        // Alignment 1 gives right, 2 gives centred, and any other value gives left; the text
        // always sits at the top. For example, alignment 2 becomes AlignHCenter | AlignTop.
        Qt::Alignment h = l->alignment() == 1 ? Qt::AlignRight : l->alignment() == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        label_->setAlignment(h | Qt::AlignTop);
    }
    void update(Prop what, int) override {
        if (what == Prop::Caption || what == Prop::Style) syncAll();
    }
    // Fires only when the label's Click converts to true, so a label with no handler raises no
    // event at all.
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
    // Casts c_ without a null test; the signal handlers test c_ before calling it.
    TextBox& box() const { return *static_cast<TextBox*>(c_); }

    void create(QWidget* parent) override {
        // Only one of area_ and line_ is ever set, and syncAll tells the two kinds apart by
        // testing area_.
        if (box().multiLine()) {
            area_ = new QPlainTextEdit(parent);
            area_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            // Tab goes on to the next control, as from any other box.
            area_->setTabChangesFocus(true);
            widget_ = area_;
            // Mouse presses of a QPlainTextEdit land on its viewport, so the viewport is the
            // widget watched for this view's clicks.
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
            // textEdited is emitted only for the user's edits, not for setText, so syncAll's own
            // updates are not sent back to the control.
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
            // Comparing first leaves the cursor and selection alone when the text is unchanged;
            // the blocker keeps setPlainText from emitting textChanged and writing the same text
            // back into the control.
            if (area_->toPlainText() != t) {
                QSignalBlocker block(area_);
                area_->setPlainText(t);
            }
        } else {
            line_->setReadOnly(box().locked());
            if (line_->text() != t) {
                QSignalBlocker block(line_);
                line_->setText(t);
                // Puts the cursor at the start so a value longer than the box shows its beginning.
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
                // The control decides the new value: 1 becomes 0 and any other value, 0 or the
                // grey 2, becomes 1, so a click on a grey box checks it. The sync afterwards
                // replaces whatever state Qt's own toggle left.
                if (cb->enabled()) cb->setValue(cb->value() == 1 ? 0 : 1);
            });
        });
    }
    void syncAll() override {
        auto* cb = static_cast<CheckBox*>(c_);
        QSignalBlocker block(check_);
        check_->setText(qs(cb->caption()));
        // Setting PartiallyChecked also makes Qt's box tristate; the other branch clears tristate
        // first, so a user's click cannot cycle a checked or unchecked box into the grey state.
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
                // Only ever sets true: a click on an option that is already on leaves it on, and
                // the resync undoes Qt's toggle.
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

}  // namespace

// Gives a view for these six kinds and null for any other kind, which the caller must handle.
std::unique_ptr<ControlView> makeSimpleView(FormWindow& w, Control& c) {
    switch (c.kind()) {
        case ControlKind::CommandButton: return std::make_unique<ButtonView>(w, c);
        case ControlKind::Label: return std::make_unique<LabelView>(w, c);
        case ControlKind::TextBox: return std::make_unique<TextView>(w, c);
        case ControlKind::CheckBox: return std::make_unique<CheckView>(w, c);
        case ControlKind::OptionButton: return std::make_unique<OptionView>(w, c);
        case ControlKind::Frame: return std::make_unique<FrameView>(w, c);
        default: return nullptr;
    }
}

}  // namespace tv
