// Serial port control: settings text, open/close, input and output of bytes
// and a receive event. The bytes go through a backend: a real tty device in the
// desktop program, a scripted device in tests.
#pragma once

#include <memory>
#include <string>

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

// Opens /dev/ttyS<port-1> or /dev/ttyUSB<port-1>; settings as "9600,N,8,1".
std::unique_ptr<SerialBackend> MakeTtyBackend();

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
    // Opening fails (false, port stays closed) when the device cannot be opened.
    bool setPortOpen(bool on);
    int inBufferCount();
    std::string input();
    void output(const std::string& bytes);
    int commEvent() const { return commEvent_; }

    // Takes pending bytes from the backend and raises OnComm when the receive
    // threshold is met. The desktop program calls it from its event loop.
    void pump();
    // Bytes arriving from the device (tests and fake backends).
    void deliver(const std::string& bytes);

    void setBackend(std::unique_ptr<SerialBackend> b);
    SerialBackend* backend() const { return backend_.get(); }

    Event<> OnComm;

private:
    std::unique_ptr<SerialBackend> backend_;
    std::string buffer_;
    bool open_ = false;
    int commEvent_ = 0;
};

}  // namespace tv
