// The one wait of a window on its devices: for a reply to come into a receive
// buffer, or for a pause to pass. A wait yields, so receive events append to
// the buffers and the window's other controls stay live; it has an end on the
// application clock; and the window's timer runs during it with the time left
// as its interval, so that the timer's event ends the time (a pause is over, a
// reply wait has lapsed).
//
//   DeviceWaits waits_{Timer1, {&MSComm1, &MSComm2}};   // binds Timer1's event
//   if (waits_.until([&] { return !b.empty() && b.back() == '#'; }, 5000) != WaitEnd::Met) ...
//   waits_.pause(2000);
//
// Between its checks a wait asks the application to idle (App::idle): the
// desktop program sleeps until its next event, the headless driver runs the
// next line of its script, where `serial` brings bytes and `tick` the timer's
// event; a script that ends while a wait runs lapses it, and every later wait.
// A wait started while another of the same window runs (a second handler
// during the first one's wait) takes the timer over and gives it back, with
// the first one's time left, when it ends. A window that is being closed, or
// a program that is ending, lapses every wait at once.
#pragma once

#include <functional>
#include <vector>

#include "platform/controls.h"
#include "platform/serial.h"

namespace tv {

enum class WaitEnd {
    Met,     // the condition came true
    TimeUp,  // the time ran out: a pause is over, a reply did not come in time
    Lapsed,  // nothing more can come (the script ended, the window is closing)
};

class DeviceWaits {
public:
    // Binds the timer's event. The ports are pumped while a wait runs.
    DeviceWaits(Timer& timer, std::vector<SerialPort*> ports);
    DeviceWaits(const DeviceWaits&) = delete;
    DeviceWaits& operator=(const DeviceWaits&) = delete;

    // Waits until done() holds or ms milliseconds pass on the application
    // clock. done() is tested before every idle, so a condition already true
    // ends the wait without yielding.
    WaitEnd until(const std::function<bool()>& done, long long ms);
    // A pause of ms milliseconds: TimeUp when it ran its time.
    WaitEnd pause(long long ms) { return until({}, ms); }

    // The timer's event: the time of the innermost wait is over.
    void Timer1_Timer();

    // Waits in progress (nested handlers each add one).
    int depth() const { return static_cast<int>(frames_.size()); }

private:
    struct Frame {
        long long deadline = 0;
        bool timeUp = false;
    };
    void arm(const Frame& f);

    Timer& timer_;
    std::vector<SerialPort*> ports_;
    std::vector<Frame*> frames_;
};

}  // namespace tv
