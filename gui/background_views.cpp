// Views of the controls without a widget: the timer and the serial port.

#include "gui/control_view.h"

#include <QTimer>

#include "platform/serial.h"

namespace tv {

namespace {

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
        if (t->enabled() && t->interval() > 0) timer_->start(t->interval());
        else timer_->stop();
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

}  // namespace

std::unique_ptr<ControlView> makeBackgroundView(FormWindow& w, Control& c) {
    switch (c.kind()) {
        case ControlKind::Timer: return std::make_unique<TimerView>(w, c);
        case ControlKind::SerialPort: return std::make_unique<SerialView>(w, c);
        default: return nullptr;
    }
}

}  // namespace tv
