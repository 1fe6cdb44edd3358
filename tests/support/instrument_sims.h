// The two instruments of the instrument windows, simulated: a telescope mount
// (its position moved in time by the rate, move and stop commands, its
// altitude and azimuth replies fixed-width) and a laser rangefinder
// (acknowledgements, distance words or error words after a settable delay).
// Two ways to put them behind the windows' ports:
//
//   FakeInstruments fake;              // in process, on the application clock
//   fake.install();                    // ports 1 and 2 open on it; waits step the clock
//   fake.mount.azm = 190;
//
//   PtyInstruments pty(20);            // on pseudo-terminals, time running 20 times faster
//   pty.install();                     // ports 1 and 2 open the terminals
//   pty.with([](MountModel& m, RangefinderModel& r) { m.alt = 10; });
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/app.h"
#include "platform/serial.h"

namespace tv::testing {

// The mount: altitude -90..90, azimuth 0..360. ":Mw#" turns the azimuth up,
// ":Me#" down, ":Mn#" the altitude up, ":Ms#" down, at the rate of ":RS#"
// (fast) or ":RM#" (slow) until the matching stop.
class MountModel {
public:
    double alt = 0, azm = 0;
    double fastRate = 10;  // degrees a second
    double slowRate = 1.5;
    bool blocked = false;               // moves change nothing
    double turned = 0;                  // degrees of azimuth turned in all, up positive
    bool silent = false;                // no replies
    std::string altitudeReply;          // given for ":GA#" instead of the position's
    std::vector<std::string> commands;  // every command received

    static std::string AltitudeReply(double alt) {
        const long long m = std::llround(std::abs(alt) * 60);
        char b[48];
        std::snprintf(b, sizeof b, "%c%02lld\xDF%02lld#", alt < 0 && m > 0 ? '-' : '+', m / 60, m % 60);
        return b;
    }
    static std::string AzimuthReply(double azm) {
        long long m = std::llround(std::fmod(std::fmod(azm, 360) + 360, 360) * 60) % 21600;
        char b[48];
        std::snprintf(b, sizeof b, "%03lld\xDF%02lld#", m / 60, m % 60);
        return b;
    }

    // Bytes sent to the mount at time t (ms).
    void receive(const std::string& bytes, double t) {
        advance(t);
        for (char c : bytes) {
            if (c == '\x06' && pending_.empty()) {
                // ACK: the alignment, altitude-azimuth.
                commands.push_back("\x06");
                reply("A");
                continue;
            }
            pending_ += c;
            if (c != '#') continue;
            std::string cmd;
            cmd.swap(pending_);
            commands.push_back(cmd);
            act(cmd);
        }
    }
    // The replies due at time t, the position moved to t first.
    std::string take(double t) {
        advance(t);
        std::string out;
        out.swap(out_);
        return out;
    }
    // Moves the position to time t.
    void advance(double t) {
        if (t <= t_) return;
        const double dt = (t - t_) / 1000;
        t_ = t;
        if (blocked) return;
        const double rate = fast_ ? fastRate : slowRate;
        turned += azmDir_ * rate * dt;
        azm = std::fmod(std::fmod(azm + azmDir_ * rate * dt, 360) + 360, 360);
        alt = std::clamp(alt + altDir_ * rate * dt, -90.0, 90.0);
    }

private:
    void act(const std::string& cmd) {
        if (cmd == ":GA#") reply(altitudeReply.empty() ? AltitudeReply(alt) : altitudeReply);
        else if (cmd == ":GZ#") reply(AzimuthReply(azm));
        else if (cmd == ":RS#") fast_ = true;
        else if (cmd == ":RM#") fast_ = false;
        else if (cmd == ":Mw#") azmDir_ = 1;
        else if (cmd == ":Me#") azmDir_ = -1;
        else if (cmd == ":Mn#") altDir_ = 1;
        else if (cmd == ":Ms#") altDir_ = -1;
        else if (cmd == ":Qw#" && azmDir_ > 0) azmDir_ = 0;
        else if (cmd == ":Qe#" && azmDir_ < 0) azmDir_ = 0;
        else if (cmd == ":Qn#" && altDir_ > 0) altDir_ = 0;
        else if (cmd == ":Qs#" && altDir_ < 0) altDir_ = 0;
    }
    void reply(const std::string& r) {
        if (!silent) out_ += r;
    }

    std::string pending_, out_;
    double t_ = 0;
    bool fast_ = false;
    int azmDir_ = 0, altDir_ = 0;
};

// The rangefinder: "a", "b", "o", "p" acknowledged with "?" CR LF (and
// `extra` after it), "g" answered by `measure()` after `delayMs`.
class RangefinderModel {
public:
    // The measurement's word; by default the distance word of `valueMm`.
    std::function<std::string()> measure;
    long long valueMm = 850;
    double delayMs = 300;
    bool silent = false;
    std::string extra;                  // bytes after each acknowledgement
    std::vector<std::string> commands;  // every command received, without CR LF

    // "31..0" + unit + "+" + eight digits + CR LF.
    static std::string DistanceWord(long long value, char unit = '0') {
        char b[32];
        std::snprintf(b, sizeof b, "31..0%c+%08lld\r\n", unit, value);
        return b;
    }

    void receive(const std::string& bytes, double t) {
        for (char c : bytes) {
            pending_ += c;
            if (pending_.size() < 2 || pending_.compare(pending_.size() - 2, 2, "\r\n") != 0) continue;
            const std::string cmd = pending_.substr(0, pending_.size() - 2);
            pending_.clear();
            commands.push_back(cmd);
            if (silent) continue;
            if (cmd == "g") due_.push_back({t + delayMs, measure ? measure() : DistanceWord(valueMm)});
            else due_.push_back({t + 5, "?\r\n" + extra});
        }
    }
    std::string take(double t) {
        std::string out;
        while (!due_.empty() && due_.front().first <= t) {
            out += due_.front().second;
            due_.pop_front();
        }
        return out;
    }

private:
    std::string pending_;
    std::deque<std::pair<double, std::string>> due_;
};

// A port's device in the process: port 1 is the mount, port 2 the
// rangefinder, both on the application clock.
class FakeInstruments {
public:
    MountModel mount;
    RangefinderModel rangefinder;
    int opens = 0, closes = 0;

    // Every port opens on these instruments, and a wait steps the clock by
    // `stepMs` (at most the time it has left) each time it idles.
    void install(long long stepMs = 10) {
        SetSerialBackendFactory([this] { return std::make_unique<Port>(*this); });
        App::instance().setIdleHook([stepMs](long long left) {
            App::instance().advanceClock(std::clamp<long long>(left, 1, stepMs));
            return true;
        });
    }
    ~FakeInstruments() {
        SetSerialBackendFactory({});
        App::instance().setIdleHook(nullptr);
    }

private:
    class Port : public SerialBackend {
    public:
        explicit Port(FakeInstruments& f) : f_(f) {}
        bool open(int port, const std::string&) override {
            port_ = port;
            ++f_.opens;
            return port == 1 || port == 2;
        }
        void close() override { ++f_.closes; }
        void write(const std::string& bytes) override {
            const double t = static_cast<double>(App::instance().clockMs());
            if (port_ == 1) f_.mount.receive(bytes, t);
            else f_.rangefinder.receive(bytes, t);
        }
        std::string poll() override {
            const double t = static_cast<double>(App::instance().clockMs());
            return port_ == 1 ? f_.mount.take(t) : f_.rangefinder.take(t);
        }

    private:
        FakeInstruments& f_;
        int port_ = 0;
    };
};

// Both instruments on pseudo-terminals served by a thread of their own, with
// the time of the simulation running `scale` times faster than the wall
// clock; install() maps ports 1 and 2 to the terminals and makes the waits
// follow the same scaled clock.
class PtyInstruments {
public:
    explicit PtyInstruments(double scale = 1) : scale_(scale), start_(std::chrono::steady_clock::now()) {
        for (Side* s : {&mountSide_, &rangefinderSide_}) {
            char name[256] = {};
            int slave = -1;
            if (openpty(&s->master, &slave, name, nullptr, nullptr) != 0) continue;
            termios t{};
            if (tcgetattr(s->master, &t) == 0) {
                cfmakeraw(&t);
                tcsetattr(s->master, TCSANOW, &t);
            }
            ::close(slave);
            s->name = name;
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~PtyInstruments() {
        stop();
        SetSerialDevicePath(1, "");
        SetSerialDevicePath(2, "");
        App::instance().setIdleHook(nullptr);
        for (Side* s : {&mountSide_, &rangefinderSide_})
            if (s->master >= 0) ::close(s->master);
    }
    PtyInstruments(const PtyInstruments&) = delete;
    PtyInstruments& operator=(const PtyInstruments&) = delete;

    bool ok() const { return !mountSide_.name.empty() && !rangefinderSide_.name.empty(); }

    void install() {
        SetSerialDevicePath(1, mountSide_.name);
        SetSerialDevicePath(2, rangefinderSide_.name);
        App::instance().setIdleHook([this](long long) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            const long long now = static_cast<long long>(nowMs());
            App& app = App::instance();
            if (now > app.clockMs()) app.advanceClock(now - app.clockMs());
            return true;
        });
        App::instance().advanceClock(
            std::max<long long>(0, static_cast<long long>(nowMs()) - App::instance().clockMs()));
    }

    // Runs fn on the models while the serving thread waits.
    void with(const std::function<void(MountModel&, RangefinderModel&)>& fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        fn(mount_, rangefinder_);
    }

    // Bytes the serving thread writes to the port as they are (the mount's
    // side or the rangefinder's).
    void push(bool mount, std::string bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        (mount ? mountPushed_ : rangefinderPushed_) += bytes;
    }

    // Stops serving; afterwards the terminals can be tested for a hang-up.
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // True when the port's side of the terminal (mount or rangefinder) has
    // been closed (the serving thread stopped first).
    bool closed(bool mount) {
        const Side& s = mount ? mountSide_ : rangefinderSide_;
        pollfd p{s.master, POLLIN, 0};
        for (int i = 0; i < 200; ++i) {
            p.revents = 0;
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLHUP)) return true;
            if (p.revents & POLLIN) {
                char b[256];
                if (::read(s.master, b, sizeof b) < 0) return true;
            }
        }
        return false;
    }

    double nowMs() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count() * scale_;
    }

private:
    struct Side {
        int master = -1;
        std::string name;
    };

    void serve() {
        while (!stop_) {
            pollfd p[2] = {{mountSide_.master, POLLIN, 0}, {rangefinderSide_.master, POLLIN, 0}};
            const int n = ::poll(p, 2, 1);
            bool idle = n <= 0;
            std::lock_guard<std::mutex> lock(mutex_);
            const double t = nowMs();
            for (int i = 0; i < 2; ++i) {
                Side& s = i == 0 ? mountSide_ : rangefinderSide_;
                if (n > 0 && (p[i].revents & POLLIN)) {
                    char b[512];
                    const ssize_t got = ::read(s.master, b, sizeof b);
                    if (got > 0) {
                        const std::string bytes(b, static_cast<std::size_t>(got));
                        if (i == 0) mount_.receive(bytes, t);
                        else rangefinder_.receive(bytes, t);
                    }
                } else if (n > 0 && (p[i].revents & POLLHUP)) {
                    idle = true;  // nobody on the port's side yet, or any more
                }
                std::string out = i == 0 ? mount_.take(t) : rangefinder_.take(t);
                std::string& pushed = i == 0 ? mountPushed_ : rangefinderPushed_;
                out += pushed;
                pushed.clear();
                for (std::size_t at = 0; at < out.size();) {
                    const ssize_t w = ::write(s.master, out.data() + at, out.size() - at);
                    if (w <= 0) break;
                    at += static_cast<std::size_t>(w);
                }
            }
            if (idle) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    double scale_;
    std::chrono::steady_clock::time_point start_;
    Side mountSide_, rangefinderSide_;
    MountModel mount_;
    RangefinderModel rangefinder_;
    std::string mountPushed_, rangefinderPushed_;
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tv::testing
