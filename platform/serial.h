// Serial port control: settings text, open/close, input and output of bytes
// and a receive event. The bytes go through a backend: a real tty device in the
// desktop program, a scripted device in tests.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"

namespace tv {

class SerialBackend {
public:
    virtual ~SerialBackend() = default;
    virtual bool open(int port, const std::string& settings) = 0;
    virtual void close() = 0;
    virtual void write(const std::string& bytes) = 0;
    // Bytes received since the last call.
    virtual std::string poll() = 0;
};

// Opens the device that a port number maps to (SerialDevicePaths), settings as
// "9600,N,8,1", in raw mode.
std::unique_ptr<SerialBackend> MakeTtyBackend();

// The device files tried, in order, for port n: the path set for it by
// SetSerialDevicePath, otherwise the one the port-mapping settings file gives
// it, otherwise /dev/ttyS<n-1> then /dev/ttyUSB<n-1>. The settings file is
// read afresh on each call; `problems` (if given) receives a message for each
// of its lines that was skipped.
std::vector<std::string> SerialDevicePaths(int port, std::vector<std::string>* problems = nullptr);
// Maps port n to one device file (a pseudo-terminal in the tests); an empty
// path restores the settings file and the default devices.
void SetSerialDevicePath(int port, const std::string& path);

// The port-mapping settings file: $TOVELARI_SERIAL_PORTS when set, otherwise
// "tovelari/serial-ports.txt" under $XDG_CONFIG_HOME (or ~/.config). A
// missing file maps nothing.
std::string SerialPortMapFile();
// The mappings of the settings text: one "N = DEVICE" a line, N a port
// number from 1 to 255 and DEVICE an absolute path; blanks around both are
// dropped, and blank lines and lines starting with "#" are skipped. A line
// that breaks these rules, or maps a port already mapped, is skipped with a
// message naming `fileName` and the line.
std::map<int, std::string> ReadSerialPortMap(const std::string& text, const std::string& fileName,
                                             std::vector<std::string>& problems);

// What a port that has no device of its own opens: the tty devices unless a
// factory is set (the headless driver sets one that opens scripted devices).
// An empty factory restores the tty devices.
using SerialBackendFactory = std::function<std::unique_ptr<SerialBackend>()>;
void SetSerialBackendFactory(SerialBackendFactory factory);
std::unique_ptr<SerialBackend> MakeSerialBackend();

// A device driven by a script or a test: it opens on any port number, keeps
// every byte written to it, and receives nothing by itself (bytes reach the
// port through SerialPort::deliver).
class ScriptedSerialDevice : public SerialBackend {
public:
    bool open(int port, const std::string& settings) override;
    void close() override { open_ = false; }
    void write(const std::string& bytes) override { written += bytes; }
    std::string poll() override { return {}; }

    bool isOpen() const { return open_; }
    int port = 0;
    std::string settings;
    std::string written;  // everything written since the device was made

private:
    bool open_ = false;
};

class SerialPort : public Control {
public:
    SerialPort(Form* form, std::string name, Control* container = nullptr);
    ~SerialPort() override;

    static constexpr int comEvReceive = 2;

    int commPort = 1;
    std::string settings = "9600,N,8,1";
    int inBufferSize = 1024;
    int outBufferSize = 512;
    int rThreshold = 0;  // raise OnComm when this many bytes wait (0: never)
    int inputLen = 0;    // bytes taken by input() (0: all)

    bool portOpen() const { return open_; }
    // Opening fails (false, port stays closed) when the device cannot be
    // opened, or when another port of the program holds the same port number
    // open: a port belongs to one window at a time.
    bool setPortOpen(bool on);
    // The open port of that number, or null.
    static SerialPort* holderOf(int portNumber);
    int inBufferCount();
    std::string input();
    void output(const std::string& bytes);
    int commEvent() const { return commEvent_; }

    // Takes pending bytes from the backend and raises OnComm when the receive
    // threshold is met. The desktop program calls it from its event loop.
    // OnComm is raised again after each handler returns while at least the
    // threshold of bytes waits and the handler took some; bytes left by a
    // handler that took none (busy) are offered by the next pump or delivery,
    // or when an outer receive event of this port returns.
    void pump();
    // Bytes arriving from the device (tests and fake backends).
    void deliver(const std::string& bytes);

    void setBackend(std::unique_ptr<SerialBackend> b);
    SerialBackend* backend() const { return backend_.get(); }

    Event<> OnComm;

private:
    void raiseReceive();

    std::unique_ptr<SerialBackend> backend_;
    std::string buffer_;
    bool open_ = false;
    int commEvent_ = 0;
    unsigned long long taken_ = 0;  // bytes taken by input() so far
    int raising_ = 0;               // receive events of this port on the stack
};

}  // namespace tv
