#include "platform/serial.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>

namespace tv {

namespace {

speed_t baudOf(int baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B9600;
    }
}

class TtyBackend : public SerialBackend {
public:
    ~TtyBackend() override { close(); }
    bool open(int port, const std::string& settings) override {
        close();
        for (const auto& n : SerialDevicePaths(port)) {
            fd_ = ::open(n.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd_ >= 0) break;
        }
        if (fd_ < 0) return false;
        // "9600,N,8,1": baud, parity, data bits, stop bits.
        std::istringstream in(settings);
        std::string baud = "9600", parity = "N", bits = "8", stop = "1";
        std::getline(in, baud, ',');
        std::getline(in, parity, ',');
        std::getline(in, bits, ',');
        std::getline(in, stop, ',');
        termios t{};
        if (tcgetattr(fd_, &t) == 0) {
            cfmakeraw(&t);
            cfsetispeed(&t, baudOf(std::atoi(baud.c_str())));
            cfsetospeed(&t, baudOf(std::atoi(baud.c_str())));
            t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
            t.c_cflag |= (bits == "7" ? CS7 : CS8) | CLOCAL | CREAD;
            if (parity == "E" || parity == "e") t.c_cflag |= PARENB;
            if (parity == "O" || parity == "o") t.c_cflag |= PARENB | PARODD;
            if (stop == "2") t.c_cflag |= CSTOPB;
            tcsetattr(fd_, TCSANOW, &t);
        }
        return true;
    }
    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    void write(const std::string& bytes) override {
        if (fd_ >= 0 && !bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            (void)n;
        }
    }
    std::string poll() override {
        std::string out;
        if (fd_ < 0) return out;
        char buf[512];
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        return out;
    }

private:
    int fd_ = -1;
};

std::map<int, std::string>& DevicePaths() {
    static std::map<int, std::string> paths;
    return paths;
}

SerialBackendFactory& Factory() {
    static SerialBackendFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<SerialBackend> MakeTtyBackend() { return std::make_unique<TtyBackend>(); }

std::vector<std::string> SerialDevicePaths(int port) {
    auto it = DevicePaths().find(port);
    if (it != DevicePaths().end()) return {it->second};
    return {"/dev/ttyS" + std::to_string(port - 1), "/dev/ttyUSB" + std::to_string(port - 1)};
}

void SetSerialDevicePath(int port, const std::string& path) {
    if (path.empty()) DevicePaths().erase(port);
    else DevicePaths()[port] = path;
}

void SetSerialBackendFactory(SerialBackendFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<SerialBackend> MakeSerialBackend() {
    if (Factory()) return Factory()();
    return MakeTtyBackend();
}

bool ScriptedSerialDevice::open(int p, const std::string& s) {
    port = p;
    settings = s;
    open_ = true;
    return true;
}

SerialPort::SerialPort(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), ControlKind::SerialPort, container) {
    setVisible(false);
}

SerialPort::~SerialPort() {
    if (open_ && backend_) backend_->close();
}

bool SerialPort::setPortOpen(bool on) {
    if (on == open_) return true;
    if (!on) {
        if (backend_) backend_->close();
        open_ = false;
        return true;
    }
    if (!backend_) backend_ = MakeSerialBackend();
    if (!backend_->open(commPort, settings)) return false;
    buffer_.clear();
    open_ = true;
    return true;
}

int SerialPort::inBufferCount() {
    if (open_ && backend_) buffer_ += backend_->poll();
    return static_cast<int>(buffer_.size());
}

std::string SerialPort::input() {
    inBufferCount();
    std::string out;
    if (inputLen <= 0 || static_cast<std::size_t>(inputLen) >= buffer_.size()) {
        out.swap(buffer_);
    } else {
        out = buffer_.substr(0, static_cast<std::size_t>(inputLen));
        buffer_.erase(0, static_cast<std::size_t>(inputLen));
    }
    taken_ += out.size();
    return out;
}

void SerialPort::output(const std::string& bytes) {
    if (open_ && backend_) backend_->write(bytes);
}

void SerialPort::pump() {
    if (!open_) return;
    inBufferCount();
    raiseReceive();
}

void SerialPort::deliver(const std::string& bytes) {
    buffer_ += bytes;
    raiseReceive();
}

void SerialPort::raiseReceive() {
    // A receive event raised while one of this port's events is on the stack
    // (its handler yielded) is raised once; the outer loop offers the rest
    // when the outer handler returns.
    const bool nested = raising_ > 0;
    ++raising_;
    struct Depth {
        int& n;
        ~Depth() { --n; }
    } depth{raising_};
    while (open_ && rThreshold > 0 && static_cast<int>(buffer_.size()) >= rThreshold) {
        const unsigned long long before = taken_;
        commEvent_ = comEvReceive;
        OnComm();
        if (nested || taken_ == before) break;  // busy: never spin on the same bytes
    }
}

void SerialPort::setBackend(std::unique_ptr<SerialBackend> b) {
    if (open_ && backend_) backend_->close();
    open_ = false;
    backend_ = std::move(b);
}

}  // namespace tv
