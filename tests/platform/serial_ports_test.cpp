// The port-mapping settings file: its lines, where it is looked for, and a
// port opened on the pseudo-terminal a file maps it to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial.h"
#include "tests/core/file_fixture.h"
#include "tests/support/pty_receiver.h"

namespace tv {
namespace {

// Sets an environment variable for the life of the object.
class EnvVar {
public:
    // The variable's earlier value is saved only if it was set. An empty optional unsets the
    // variable instead of setting it.
    EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // The destructor puts back the saved value, or unsets the variable if it had none, so each
    // scope leaves the environment as it found it.
    ~EnvVar() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object. The string literals used in
    // this file do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SerialPortMap, LinesMappedAndLinesSkippedWithTheirReason) {
    const std::string text =
        "# GPS receivers\r\n"
        "\r\n"
        "3 = /dev/ttyUSB0\r\n"
        "  12\t=\t/dev/serial/by-id/usb-GPS-if00  \r\n"
        "4 /dev/ttyUSB1\n"
        "0 = /dev/ttyS9\n"
        "256 = /dev/ttyS9\n"
        "COM5 = /dev/ttyS4\n"
        "5 = ttyS4\n"
        "6 =\n"
        "3 = /dev/ttyACM0\n"
        "255=/dev/ttyACM1";
    std::vector<std::string> problems;
    // Only well-formed lines reach the map. Each skipped line adds one message to `problems`,
    // giving the file name, the line number, the line's text and the reason.
    const std::map<int, std::string> map = ReadSerialPortMap(text, "ports.txt", problems);
    const std::map<int, std::string> want = {
        {3, "/dev/ttyUSB0"}, {12, "/dev/serial/by-id/usb-GPS-if00"}, {255, "/dev/ttyACM1"}};
    EXPECT_EQ(map, want);
    const std::vector<std::string> reasons = {
        "ports.txt の 5 行目（4 /dev/ttyUSB1）: 「3 = /dev/ttyUSB0」のように，ポート番号，＝，装置ファイルの順に書いてください",
        "ports.txt の 6 行目（0 = /dev/ttyS9）: ポート番号は 1 から 255 の整数です",
        "ports.txt の 7 行目（256 = /dev/ttyS9）: ポート番号は 1 から 255 の整数です",
        "ports.txt の 8 行目（COM5 = /dev/ttyS4）: ポート番号は 1 から 255 の整数です",
        "ports.txt の 9 行目（5 = ttyS4）: 装置ファイルは / で始まるパスで書いてください",
        "ports.txt の 10 行目（6 =）: 装置ファイルは / で始まるパスで書いてください",
        "ports.txt の 11 行目（3 = /dev/ttyACM0）: ポート 3 は 3 行目で割り当て済みです",
    };
    EXPECT_EQ(problems, reasons);
}

// TOVELARI_SERIAL_PORTS wins over XDG_CONFIG_HOME. Without it, the file lies under
// XDG_CONFIG_HOME/tovelari. A relative XDG_CONFIG_HOME falls back to HOME/.config.
TEST(SerialPortMap, WhereTheFileIsLookedFor) {
    {
        EnvVar own("TOVELARI_SERIAL_PORTS", "/etc/tovelari-ports.txt");
        EnvVar xdg("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(SerialPortMapFile(), "/etc/tovelari-ports.txt");
    }
    {
        EnvVar own("TOVELARI_SERIAL_PORTS", std::nullopt);
        EnvVar xdg("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(SerialPortMapFile(), "/cfg/tovelari/serial-ports.txt");
    }
    {
        EnvVar own("TOVELARI_SERIAL_PORTS", std::nullopt);
        EnvVar xdg("XDG_CONFIG_HOME", "relative");  // not absolute: ignored
        EnvVar home("HOME", "/home/ito");
        EXPECT_EQ(SerialPortMapFile(), "/home/ito/.config/tovelari/serial-ports.txt");
    }
}

// The `own` member unsets TOVELARI_SERIAL_PORTS for the whole test and restores it afterwards.
// TearDown clears port 9's set path, so no test leaves it behind.
class SerialPortMapFileTest : public testing::FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        SetSerialBackendFactory({});
        file = (dir_ / "ports.txt").string();
    }
    void TearDown() override {
        SetSerialDevicePath(9, "");
        FileTest::TearDown();
    }
    std::string file;
    EnvVar own{"TOVELARI_SERIAL_PORTS", std::nullopt};
};

// The defaults for port n end in n - 1: port 4 gives ttyS3 and ttyUSB3, and port 9 gives ttyS8 and
// ttyUSB8. The file's entry replaces the defaults only for the port it names. A path set in code
// wins over the file, and setting an empty path removes it.
TEST_F(SerialPortMapFileTest, TheFileComesBetweenTheSetPathAndTheDefaults) {
    EnvVar points("TOVELARI_SERIAL_PORTS", file);
    const std::vector<std::string> defaults4 = {"/dev/ttyS3", "/dev/ttyUSB3"};
    EXPECT_EQ(SerialDevicePaths(4), defaults4);  // no file yet
    WriteRaw(file, "9 = /dev/pts/77\nbad line\n");
    std::vector<std::string> problems;
    EXPECT_EQ(SerialDevicePaths(9, &problems), std::vector<std::string>{"/dev/pts/77"});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(file + " の 2 行目"), std::string::npos);
    EXPECT_EQ(SerialDevicePaths(4), defaults4);
    SetSerialDevicePath(9, "/dev/pts/5");
    EXPECT_EQ(SerialDevicePaths(9), std::vector<std::string>{"/dev/pts/5"});
    SetSerialDevicePath(9, "");
    // Read afresh: an edited file counts at once.
    WriteRaw(file, "# nothing\n");
    EXPECT_EQ(SerialDevicePaths(9), (std::vector<std::string>{"/dev/ttyS8", "/dev/ttyUSB8"}));
}

// The second line for port 9 is skipped, so the port opens the pseudo-terminal. The duplicate is
// reported once through Shown(), under a heading line. readLines returns the line without its
// CRLF.
TEST_F(SerialPortMapFileTest, APortOpensTheTerminalTheFileNamesAndBadLinesAreReported) {
    testing::PtyReceiver rx;
    ASSERT_TRUE(rx.ok());
    WriteRaw(file, "# the receiver\n9 = " + rx.deviceName() + "\n9 = /dev/null\n");
    EnvVar points("TOVELARI_SERIAL_PORTS", file);
    Form form("PortForm");
    SerialPort port(&form, "MSComm1");
    port.commPort = 9;
    ASSERT_TRUE(port.setPortOpen(true));
    port.output("$JRESET\r\n");
    EXPECT_EQ(rx.readLines(1), std::vector<std::string>{"$JRESET"});
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "ポートの割り当てファイルの次の行は使われません\n" + file +
                              " の 3 行目（9 = /dev/null）: ポート 9 は 2 行目で割り当て済みです");
    // Closing the port closes the pseudo-terminal's other end, which peerClosed() observes.
    port.setPortOpen(false);
    EXPECT_TRUE(rx.peerClosed());
}

}  // namespace
}  // namespace tv
