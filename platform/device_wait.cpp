/*
 * Runs nested device waits on one window timer. Each call to until pushes a frame held on its own
 * stack, points the timer at that frame's deadline, then loops: pump the ports, test the
 * condition, the deadline and the window's state, and idle. The timer event only marks the
 * innermost frame. When a wait returns, its guard pops the frame and re-arms the timer for the
 * wait outside it, or stops the timer.
 */
#include "platform/device_wait.h"

#include <algorithm>

#include "platform/app.h"
#include "platform/form.h"

namespace tv {

DeviceWaits::DeviceWaits(Timer& timer, std::vector<SerialPort*> ports) : timer_(timer), ports_(std::move(ports)) {
    timer_.TimerEvent = [this] { Timer1_Timer(); };
}

void DeviceWaits::Timer1_Timer() {
    if (frames_.empty()) {
        timer_.setEnabled(false);
        return;
    }
    frames_.back()->timeUp = true;
}

void DeviceWaits::arm(const Frame& f) {
    const long long left = f.deadline - App::instance().clockMs();
    // A deadline already passed gives a 1 ms interval rather than zero or a negative one; 5000 ms
    // left gives 5000.
    timer_.setInterval(static_cast<int>(std::clamp<long long>(left, 1, 0x7fffffff)));
    timer_.setEnabled(true);
}

WaitEnd DeviceWaits::until(const std::function<bool()>& done, long long ms) {
    App& app = App::instance();
    Frame frame;
    // A negative ms counts as zero, so the wait ends at its first check unless done() already
    // holds.
    frame.deadline = app.clockMs() + std::max<long long>(0, ms);
    frames_.push_back(&frame);
    // However the wait ends (an exception when the program ends included),
    // the timer goes back to the wait below, or stops.
    struct Pop {
        DeviceWaits& w;
        ~Pop() {
            w.frames_.pop_back();
            if (w.frames_.empty()) w.timer_.setEnabled(false);
            else w.arm(*w.frames_.back());
        }
    } pop{*this};
    arm(frame);
    const Form& form = timer_.form();
    for (;;) {
        for (SerialPort* p : ports_) p->pump();
        if (done && done()) return WaitEnd::Met;
        if (frame.timeUp || app.clockMs() >= frame.deadline) return WaitEnd::TimeUp;
        if (form.unloadPending || app.ending()) return WaitEnd::Lapsed;
        // When idling reports that nothing more will come, the ports get one last pump so that
        // bytes already delivered can still meet the condition.
        if (!app.idle(frame.deadline - app.clockMs())) {
            for (SerialPort* p : ports_) p->pump();
            return done && done() ? WaitEnd::Met : WaitEnd::Lapsed;
        }
        DoEvents();
    }
}

}  // namespace tv
