// A GPS receiver simulated on a pseudo-terminal: the port under test opens the
// terminal's device file (SetSerialDevicePath), the simulator sits on the
// other side, reads the set-up lines the port sends and answers with
// sentences, split wherever the test likes.
//
//   PtyReceiver rx;
//   rx.mapTo(9);                       // port 9 opens rx's terminal
//   ... open port 9, send the set-up ...
//   auto lines = rx.readLines(15);     // CR LF ended lines, in order
//   rx.send("noise$GPGGA,...\r\n");
//   PumpUntil(port, [&] { return ...; });
//   EXPECT_TRUE(rx.peerClosed());
//
// RefusingSerialDevice stands for a port whose device cannot be opened.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial.h"

namespace tv::testing {

// A device that cannot be opened.
class RefusingSerialDevice : public SerialBackend {
public:
    bool open(int, const std::string&) override { return false; }
    void close() override {}
    void write(const std::string&) override {}
    std::string poll() override { return {}; }
};

class PtyReceiver {
public:
    PtyReceiver() {
        char name[256] = {};
        int slave = -1;
        if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
        termios t{};
        if (tcgetattr(master_, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(master_, TCSANOW, &t);
        }
        name_ = name;
        // The port opens its own descriptor; once it closes it the master
        // sees the hang-up.
        ::close(slave);
    }
    ~PtyReceiver() {
        if (port_ > 0) SetSerialDevicePath(port_, "");
        if (master_ >= 0) ::close(master_);
    }
    PtyReceiver(const PtyReceiver&) = delete;
    PtyReceiver& operator=(const PtyReceiver&) = delete;

    bool ok() const { return master_ >= 0 && !name_.empty(); }
    const std::string& deviceName() const { return name_; }

    // Port n of the system opens this terminal until the receiver goes.
    void mapTo(int port) {
        port_ = port;
        SetSerialDevicePath(port, name_);
    }

    // Reads n lines ended by CR LF (without the CR LF); fewer when nothing
    // more comes within the wait.
    std::vector<std::string> readLines(std::size_t n) {
        std::vector<std::string> lines;
        while (lines.size() < n) {
            std::size_t end = pending_.find("\r\n");
            if (end != std::string::npos) {
                lines.push_back(pending_.substr(0, end));
                pending_.erase(0, end + 2);
                continue;
            }
            if (!readSome()) break;
        }
        return lines;
    }

    // Bytes to the port, in the pieces given (each a separate write).
    void send(const std::vector<std::string>& pieces) {
        for (const std::string& p : pieces) send(p);
    }
    void send(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }

    // True when the port's side of the terminal has been closed.
    bool peerClosed() {
        pollfd p{master_, POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < until) {
            p.revents = 0;
            if (::poll(&p, 1, 50) > 0 && (p.revents & POLLHUP)) return true;
            if (p.revents & POLLIN) {
                char b[256];
                if (::read(master_, b, sizeof b) < 0) return true;
            }
        }
        return false;
    }

    static constexpr std::chrono::seconds kWait{20};

private:
    bool readSome() {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kWait).count())) <= 0) return false;
        char b[512];
        ssize_t n = ::read(master_, b, sizeof b);
        if (n <= 0) return false;
        pending_.append(b, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1;
    int port_ = 0;
    std::string name_;
    std::string pending_;
};

// Pumps the port (as the desktop program's event loop does) until done()
// holds or nothing has happened for a long while; returns done().
inline bool PumpUntil(SerialPort& port, const std::function<bool()>& done,
                      std::chrono::seconds wait = PtyReceiver::kWait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        port.pump();
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tv::testing
