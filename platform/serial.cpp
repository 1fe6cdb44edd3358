/*
 * Connects SerialPort controls to byte devices through SerialBackend. On its first open a port
 * makes its backend with MakeSerialBackend: the set factory, or else a tty. It opens the backend
 * with commPort and settings and joins a process-wide list, so no two open ports share a number.
 * Received bytes reach buffer_ through inBufferCount, pump or deliver, and input reads them from
 * head_. raiseReceive offers them to OnComm while rThreshold bytes wait. Device paths come from
 * the override map, then the settings file parsed by ReadSerialPortMap, then the ttyS and ttyUSB
 * defaults.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/app.h"

namespace tv {

namespace {

// Any rate not listed, including the 0 that atoi gives for non-numeric text, falls back to 9600.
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
        std::vector<std::string> problems;
        // Tries each candidate path in order and keeps the first that opens. O_NONBLOCK lets poll
        // return at once when nothing waits, and O_NOCTTY keeps the device from becoming the
        // controlling terminal.
        for (const auto& n : SerialDevicePaths(port, &problems)) {
            fd_ = ::open(n.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd_ >= 0) break;
        }
        // Skipped lines of the mapping file are reported on every open, even when a device opened,
        // because the file is read again on each call.
        if (!problems.empty()) {
            std::string text = "ポートの割り当てファイルの次の行は使われません";
            for (const std::string& p : problems) text += "\n" + p;
            WarningBox(text);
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
        // When the attributes cannot be read, the device keeps its present settings and open still
        // succeeds.
        if (tcgetattr(fd_, &t) == 0) {
            // Raw mode turns off line editing, echo and character translation, so bytes pass
            // unchanged.
            cfmakeraw(&t);
            cfsetispeed(&t, baudOf(std::atoi(baud.c_str())));
            cfsetospeed(&t, baudOf(std::atoi(baud.c_str())));
            // Size, parity and stop bits are cleared first so that only the flags set below count.
            // A parity other than E or O means none, bits other than "7" means 8, and stop other
            // than "2" means one stop bit.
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

// Paths set by SetSerialDevicePath; they win over the mapping file.
std::map<int, std::string>& DevicePaths() {
    static std::map<int, std::string> paths;
    return paths;
}

SerialBackendFactory& Factory() {
    static SerialBackendFactory factory;
    return factory;
}

// The ports open now, so that a port number is held by one port at a time.
// Never destroyed: windows still open when the program exits close their
// ports after the other statics have gone.
std::vector<SerialPort*>& OpenPorts() {
    static auto* open = new std::vector<SerialPort*>;
    return *open;
}

// Removes every entry for p and does nothing when p is not listed, as after a close.
void Release(SerialPort* p) {
    auto& v = OpenPorts();
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

}  // namespace

std::unique_ptr<SerialBackend> MakeTtyBackend() { return std::make_unique<TtyBackend>(); }

std::vector<std::string> SerialDevicePaths(int port, std::vector<std::string>* problems) {
    auto it = DevicePaths().find(port);
    // An override gives one path only, so the defaults are not tried after it.
    if (it != DevicePaths().end()) return {it->second};
    const std::string file = SerialPortMapFile();
    std::ifstream in(file, std::ios::binary);
    // A missing file, or the empty name SerialPortMapFile returns without HOME, fails to open and
    // falls through to the defaults.
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> found;
        const std::map<int, std::string> map = ReadSerialPortMap(text.str(), file, found);
        if (problems) problems->insert(problems->end(), found.begin(), found.end());
        if (auto m = map.find(port); m != map.end()) return {m->second};
    }
    // Example: port 1 tries /dev/ttyS0, then /dev/ttyUSB0.
    return {"/dev/ttyS" + std::to_string(port - 1), "/dev/ttyUSB" + std::to_string(port - 1)};
}

std::string SerialPortMapFile() {
    if (const char* own = std::getenv("TOVELARI_SERIAL_PORTS"); own && *own) return own;
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored, and HOME is used instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
    else return {};
    return base + "/tovelari/serial-ports.txt";
}

std::map<int, std::string> ReadSerialPortMap(const std::string& text, const std::string& fileName,
                                             std::vector<std::string>& problems) {
    std::map<int, std::string> map;
    // The line that first mapped each port, for the duplicate message; the first mapping of a port
    // wins.
    std::map<int, int> lineOf;
    auto trim = [](std::string s) {
        // Also drops CR, so files with CR LF line ends parse the same.
        const auto b = s.find_first_not_of(" \t\r");
        if (b == std::string::npos) return std::string();
        return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
    };
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        auto bad = [&](const std::string& why) {
            problems.push_back(fileName + " の " + std::to_string(lineNo) + " 行目（" + line + "）: " + why);
        };
        // Only the first '=' splits, so a device path may contain '='.
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            bad("「3 = /dev/ttyUSB0」のように，ポート番号，＝，装置ファイルの順に書いてください");
            continue;
        }
        const std::string number = trim(line.substr(0, eq));
        const std::string device = trim(line.substr(eq + 1));
        int port = 0;
        // At most three digits keeps stoi within int. "007" is port 7, while "0" and "300" fail
        // the range test.
        const bool digits =
            !number.empty() && number.size() <= 3 && number.find_first_not_of("0123456789") == std::string::npos;
        if (digits) port = std::stoi(number);
        if (!digits || port < 1 || port > 255) {
            bad("ポート番号は 1 から 255 の整数です");
            continue;
        }
        if (device.empty() || device[0] != '/') {
            bad("装置ファイルは / で始まるパスで書いてください");
            continue;
        }
        if (auto seen = lineOf.find(port); seen != lineOf.end()) {
            bad("ポート " + number + " は " + std::to_string(seen->second) + " 行目で割り当て済みです");
            continue;
        }
        lineOf[port] = lineNo;
        map[port] = device;
    }
    return map;
}

void SetSerialDevicePath(int port, const std::string& path) {
    // An empty path erases the override, so the file and the defaults apply again.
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
    Release(this);
}

SerialPort* SerialPort::holderOf(int portNumber) {
    for (SerialPort* p : OpenPorts())
        if (p->commPort == portNumber) return p;
    return nullptr;
}

bool SerialPort::setPortOpen(bool on) {
    // Opening an open port, or closing a closed one, succeeds without touching the device.
    if (on == open_) return true;
    if (!on) {
        if (backend_) backend_->close();
        open_ = false;
        Release(this);
        return true;
    }
    // This port is not in the list while closed, so a non-null holder is always another port.
    if (holderOf(commPort)) return false;
    // The backend is made once and reused across closes and reopens.
    if (!backend_) backend_ = MakeSerialBackend();
    if (!backend_->open(commPort, settings)) return false;
    // Bytes left from an earlier opening, or delivered while closed, are dropped.
    buffer_.clear();
    head_ = 0;
    open_ = true;
    OpenPorts().push_back(this);
    return true;
}

int SerialPort::inBufferCount() {
    // Counts delivered bytes too, but polls the backend only while open.
    if (open_ && backend_) buffer_ += backend_->poll();
    return static_cast<int>(pending());
}

// Compacts once more than half the buffer is consumed, which spreads the cost of erasing. Example:
// 100 bytes and take(60) leaves head_ 60 > 50, so 60 bytes are erased and 40 remain at head 0.
void SerialPort::take(std::size_t n) {
    head_ += n;
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    } else if (head_ > buffer_.size() / 2) {
        buffer_.erase(0, head_);
        head_ = 0;
    }
}

std::string SerialPort::input() {
    inBufferCount();
    std::string out;
    // With nothing consumed and everything wanted, the buffer is swapped out whole, leaving
    // buffer_ empty.
    if (head_ == 0 && (inputLen <= 0 || static_cast<std::size_t>(inputLen) >= buffer_.size())) {
        out.swap(buffer_);
    } else {
        const std::size_t n = inputLen <= 0 ? pending() : std::min(pending(), static_cast<std::size_t>(inputLen));
        out.assign(buffer_, head_, n);
        take(n);
    }
    // raiseReceive compares this count to tell whether a handler took anything.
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
    // Appends even while closed; raiseReceive raises nothing then because it tests open_.
    buffer_ += bytes;
    raiseReceive();
}

void SerialPort::raiseReceive() {
    // A receive event raised while one of this port's events is on the stack
    // (its handler yielded) is raised once; the outer loop offers the rest
    // when the outer handler returns.
    const bool nested = raising_ > 0;
    ++raising_;
    // Decrements raising_ on every exit, including an exception thrown by a handler.
    struct Depth {
        int& n;
        ~Depth() { --n; }
    } depth{raising_};
    // Example: rThreshold 10, inputLen 10 and 25 bytes waiting. The handler takes 10 per call, so
    // OnComm runs with 25 and then 15 waiting, and stops when 5 remain.
    while (open_ && rThreshold > 0 && static_cast<int>(pending()) >= rThreshold) {
        const unsigned long long before = taken_;
        commEvent_ = comEvReceive;
        OnComm();
        if (nested || taken_ == before) break;  // busy: never spin on the same bytes
    }
}

void SerialPort::setBackend(std::unique_ptr<SerialBackend> b) {
    // Swapping the backend closes the port and frees its number; the caller must open it again.
    if (open_ && backend_) backend_->close();
    open_ = false;
    Release(this);
    backend_ = std::move(b);
}

}  // namespace tv
