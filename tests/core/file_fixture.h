// A test that runs in its own empty folder (the file routines write their
// logs and work files in the current folder) and records the message boxes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/read_file.h"
#include "core/run_status.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv::testing {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        static int n = 0;
        dir_ = fs::temp_directory_path() / ("tovelari_files_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        App::instance().setMessageService(&messages);
    }
    void TearDown() override {
        App::instance().setMessageService(nullptr);
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Writes bytes as they are.
    static void WriteRaw(const std::string& name, const std::string& bytes) {
        std::ofstream f(name, std::ios::binary);
        f << bytes;
    }
    // Writes UTF-8 text as Shift_JIS.
    static void WriteSjis(const std::string& name, const std::string& utf8) { WriteRaw(name, Utf8ToSjis(utf8)); }
    static std::string ReadRaw(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    static std::string ReadUtf8(const std::string& name) { return SjisToUtf8(ReadRaw(name)); }
    static bool Exists(const std::string& name) { return fs::exists(name); }

    // The texts of the message boxes shown so far (title stripped).
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const std::string& s : messages.shown) {
            const std::string prefix = "Tovelari: ";
            out.push_back(s.compare(0, prefix.size(), prefix) == 0 ? s.substr(prefix.size()) : s);
        }
        return out;
    }

    RecordingMessages messages;
    fs::path dir_;

private:
    fs::path old_;
};

// Joins lines with CR LF after each.
inline std::string Crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

}  // namespace tv::testing

namespace tv {

// The window's side of a routine's status (ShowIfStopped): its message is
// shown (recorded by the test's message service); 1 when the routine stopped,
// 0 when it was done, as the windows take it.
inline int Told(const RunStatus& s) { return ShowIfStopped(s) ? 1 : 0; }
// The same for a read: its message shown, the way it ended.
inline FileReadResult Told(const FileReadStatus& s) {
    ShowIfStopped(s);
    return s.result;
}

// A window's Feedback (yields, notices shown as boxes) whose progress texts
// go into `texts`.
inline Feedback Watching(std::vector<std::string>& texts) {
    Feedback::Hooks h = WindowFeedback().hooks();
    h.show = [&texts](const std::string& t) { texts.push_back(t); };
    return Feedback(std::move(h));
}

}  // namespace tv
