// The one wait of a window on its devices: how it ends (the condition, the
// time, the timer's event, nothing more to come, the window closing), the
// timer it runs with the time left, waits inside waits, and the clock of a
// process without an idle hook. Also: a port number held by one port at a
// time.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/device_wait.h"
#include "platform/form.h"
#include "platform/serial.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

class Waiter : public Form {
public:
    Waiter() : Form("Waiter") {}
    TV_CONTROLS(SerialPort, Serial1)
    TV_CONTROLS(Timer, Timer1)
    DeviceWaits waits{Timer1, {&Serial1}};
    std::string got;
};

class DeviceWaitTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetSerialBackendFactory([] { return std::make_unique<ScriptedSerialDevice>(); });
        App::instance().registerForm<Waiter>("Waiter");
        w = Show<Waiter>("Waiter");
        w->Serial1.rThreshold = 1;
        w->Serial1.OnComm = [this] { w->got += w->Serial1.input(); };
        ASSERT_TRUE(w->Serial1.setPortOpen(true));
        App::instance().setIdleHook([this](long long left) {
            if (queue_.empty()) return false;
            auto step = std::move(queue_.front());
            queue_.pop_front();
            ++idles;
            step(left);
            return true;
        });
    }
    void TearDown() override {
        SetSerialBackendFactory({});
        WindowTest::TearDown();
    }
    // Each idle call runs the next step; none left: nothing more can come.
    void Steps(std::vector<std::function<void(long long)>> steps) {
        queue_.assign(steps.begin(), steps.end());
        idles = 0;
    }
    WaitEnd ReplyWait(long long ms = 5000) {
        WaitEnd end = WaitEnd::Lapsed;
        Act(w, [&] { end = w->waits.until([this] { return !w->got.empty() && w->got.back() == '#'; }, ms); });
        return end;
    }

    Waiter* w = nullptr;
    std::size_t idles = 0;
    std::deque<std::function<void(long long)>> queue_;
};

TEST_F(DeviceWaitTest, EndsByTheConditionTheTimeOrNothingMoreToCome) {
    App& app = App::instance();
    // Bytes that came before the wait: it ends without idling.
    w->got = "+45#";
    Steps({});
    EXPECT_EQ(ReplyWait(), WaitEnd::Met);
    EXPECT_EQ(idles, 0u);

    // Bytes in two pieces while it idles.
    w->got.clear();
    Steps({[&](long long) { w->Serial1.deliver("+45"); },
           [&](long long) {
               w->Serial1.deliver(
                   "\xDF"
                   "30#");
           }});
    EXPECT_EQ(ReplyWait(), WaitEnd::Met);
    EXPECT_EQ(w->got,
              "+45\xDF"
              "30#");

    // The clock passing the end: the time is up, the timer stopped again.
    w->got.clear();
    const long long start = app.clockMs();
    std::vector<int> intervals;
    std::vector<bool> enabled;
    Steps({[&](long long left) {
               intervals.push_back(w->Timer1.interval());
               enabled.push_back(w->Timer1.enabled());
               EXPECT_EQ(left, 5000);
               app.advanceClock(3000);
           },
           [&](long long left) {
               EXPECT_EQ(left, 2000);
               app.advanceClock(2000);
           }});
    EXPECT_EQ(ReplyWait(), WaitEnd::TimeUp);
    EXPECT_EQ(app.clockMs() - start, 5000);
    EXPECT_EQ(intervals, std::vector<int>{5000});
    EXPECT_EQ(enabled, std::vector<bool>{true});
    EXPECT_FALSE(w->Timer1.enabled());

    // The timer's event ends the time, whatever the clock says.
    Steps({[&](long long) { Act(w, [&] { w->Timer1.TimerEvent(); }); }});
    EXPECT_EQ(ReplyWait(), WaitEnd::TimeUp);

    // Nothing more can come (a script that ended): the wait lapses, unless
    // the bytes are there by then.
    Steps({});
    EXPECT_EQ(ReplyWait(), WaitEnd::Lapsed);
    Steps({[&](long long) { w->Serial1.deliver("#"); }});
    EXPECT_EQ(ReplyWait(), WaitEnd::Met);

    // A pause ends when its time is up.
    Steps({[&](long long left) { app.advanceClock(left); }});
    WaitEnd paused = WaitEnd::Lapsed;
    Act(w, [&] { paused = w->waits.pause(2000); });
    EXPECT_EQ(paused, WaitEnd::TimeUp);
}

TEST_F(DeviceWaitTest, AWaitInsideAWaitTakesTheTimerAndGivesBackTheTimeLeft) {
    App& app = App::instance();
    std::vector<int> intervals;
    WaitEnd inner = WaitEnd::Met;
    Steps({[&](long long) {
        app.advanceClock(1000);
        // A second handler of the window pauses while the first waits.
        Act(w, [&] {
            Steps({[&](long long) { intervals.push_back(w->Timer1.interval()); },
                   [&](long long) { Act(w, [&] { w->Timer1.TimerEvent(); }); },
                   [&](long long) { intervals.push_back(w->Timer1.interval()); },
                   [&](long long) { w->Serial1.deliver("ok#"); }});
            inner = w->waits.pause(2000);
            app.advanceClock(500);
        });
    }});
    EXPECT_EQ(ReplyWait(5000), WaitEnd::Met);
    EXPECT_EQ(inner, WaitEnd::TimeUp);
    // The inner pause ran with its 2000 ms; the outer wait got the timer back
    // with the 5000 - 1000 ms it had left when the pause ended.
    EXPECT_EQ(intervals, (std::vector<int>{2000, 4000}));
    EXPECT_FALSE(w->Timer1.enabled());
    EXPECT_EQ(w->waits.depth(), 0);
}

TEST_F(DeviceWaitTest, AWindowBeingClosedLapsesItsWait) {
    Steps({[&](long long) { App::instance().unload(*w); }, [&](long long) { FAIL() << "waited on"; }});
    WaitEnd end = WaitEnd::Met;
    Waiter* before = w;
    Act(w, [&] { end = before->waits.until([] { return false; }, 5000); });
    EXPECT_EQ(end, WaitEnd::Lapsed);
    EXPECT_EQ(App::instance().find("Waiter"), nullptr);
}

TEST_F(DeviceWaitTest, WithoutAnIdleHookTheClockFollowsTheRealTime) {
    App::instance().setIdleHook(nullptr);
    const long long start = App::instance().clockMs();
    WaitEnd end = WaitEnd::Lapsed;
    Act(w, [&] { end = w->waits.pause(20); });
    EXPECT_EQ(end, WaitEnd::TimeUp);
    EXPECT_GE(App::instance().clockMs() - start, 20);
}

TEST(SerialPortHolder, APortNumberBelongsToOnePortAtATime) {
    App::instance().reset();
    SetSerialBackendFactory([] { return std::make_unique<ScriptedSerialDevice>(); });
    {
        Form f("Holder");
        SerialPort first(&f, "First"), second(&f, "Second");
        first.commPort = second.commPort = 4;
        ASSERT_TRUE(first.setPortOpen(true));
        EXPECT_EQ(SerialPort::holderOf(4), &first);
        EXPECT_FALSE(second.setPortOpen(true));
        EXPECT_FALSE(second.portOpen());
        second.commPort = 5;
        EXPECT_TRUE(second.setPortOpen(true));
        first.setPortOpen(false);
        EXPECT_EQ(SerialPort::holderOf(4), nullptr);
        second.setPortOpen(false);
        second.commPort = 4;
        EXPECT_TRUE(second.setPortOpen(true));
    }
    // Ports that go with their window release their numbers.
    EXPECT_EQ(SerialPort::holderOf(4), nullptr);
    EXPECT_EQ(SerialPort::holderOf(5), nullptr);
    SetSerialBackendFactory({});
}

TEST(SerialPortInput, ABurstTakenByteByByteComesOutWholeAndInOrder) {
    App::instance().reset();
    SetSerialBackendFactory([] { return std::make_unique<ScriptedSerialDevice>(); });
    {
        Form f("Burst");
        SerialPort port(&f, "Port");
        ASSERT_TRUE(port.setPortOpen(true));
        // Eight megabytes: a read that shifted the whole buffer per byte
        // would take hours here.
        std::string burst(8u << 20, '\0');
        for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<char>('a' + i % 26);
        port.deliver(burst.substr(0, burst.size() / 2));
        port.inputLen = 1;
        std::string got;
        got.reserve(burst.size());
        while (got.size() < burst.size() / 4) got += port.input();
        port.deliver(burst.substr(burst.size() / 2));
        EXPECT_EQ(port.inBufferCount(), static_cast<int>(burst.size() - got.size()));
        port.inputLen = 3;
        got += port.input();
        while (port.inBufferCount() > 0) {
            port.inputLen = port.inBufferCount() > 1000 ? 1 : 0;
            got += port.input();
        }
        EXPECT_TRUE(got == burst);
        EXPECT_EQ(port.input(), "");
    }
    SetSerialBackendFactory({});
}

}  // namespace
}  // namespace tv
