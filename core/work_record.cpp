#include "core/work_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>

namespace tv {

namespace {

// A file as the record keeps it.
struct Stamp {
    long long size = 0;
    long long mtime = 0;  // nanoseconds since the epoch
    bool operator==(const Stamp&) const = default;
};

// The stamp of a regular file (not a link); false for anything else.
bool StampOf(const std::string& path, Stamp& s) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    s.size = static_cast<long long>(st.st_size);
    s.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

// The lock file beside the record, held while the descriptor is open.
class RecordLock {
public:
    RecordLock(const std::string& record, bool exclusive) {
        fd_ = ::open((record + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        int r;
        do r = ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
        while (r != 0 && errno == EINTR);
        if (r != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RecordLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool ReadAll(const std::string& path, std::string& text) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    char buf[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ParseNumber(std::string_view t, long long& v) {
    if (t.empty() || t.size() > 19) return false;
    v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

// The lines of the record: "size<TAB>mtime<TAB>path". Lines that do not read
// so (a record cut short, say) are passed over.
std::map<std::string, Stamp> ParseRecord(std::string_view text) {
    std::map<std::string, Stamp> out;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        const std::size_t a = line.find('\t');
        if (a == std::string_view::npos) continue;
        const std::size_t b = line.find('\t', a + 1);
        if (b == std::string_view::npos) continue;
        Stamp s;
        if (!ParseNumber(line.substr(0, a), s.size) || !ParseNumber(line.substr(a + 1, b - a - 1), s.mtime)) continue;
        const std::string_view path = line.substr(b + 1);
        if (path.empty() || path.front() != '/') continue;
        out[std::string(path)] = s;
    }
    return out;
}

}  // namespace

std::string WorkRecordPath() {
    if (const char* own = std::getenv("TOVELARI_WORK_RECORD"); own && *own) return own;
    std::string base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/state";
    else return {};
    return base + "/tovelari/work-files.txt";
}

bool RecordedWorkFile(const std::string& path) {
    Stamp now;
    if (!StampOf(path, now)) return false;
    const std::string record = WorkRecordPath();
    if (record.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::exists(record, ec)) return false;
    std::string text;
    {
        RecordLock lock(record, false);
        if (!lock.ok() || !ReadAll(record, text)) return false;
    }
    const std::map<std::string, Stamp> lines = ParseRecord(text);
    const auto it = lines.find(path);
    return it != lines.end() && it->second == now;
}

bool RecordWorkFiles(const std::vector<std::string>& paths) {
    const std::string record = WorkRecordPath();
    if (record.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(record).parent_path(), ec);
    RecordLock lock(record, true);
    if (!lock.ok()) return false;
    std::string text;
    if (!ReadAll(record, text)) return false;
    std::map<std::string, Stamp> lines = ParseRecord(text);
    for (auto it = lines.begin(); it != lines.end();) {
        Stamp now;
        if (StampOf(it->first, now) && now == it->second) ++it;
        else it = lines.erase(it);
    }
    for (const std::string& p : paths) {
        Stamp now;
        if (p.empty() || p.front() != '/' || p.find('\n') != std::string::npos || !StampOf(p, now)) continue;
        lines[p] = now;
    }
    std::string out;
    for (const auto& [path, s] : lines)
        out += std::to_string(s.size) + '\t' + std::to_string(s.mtime) + '\t' + path + '\n';
    // The new record replaces the old one whole, so that a failure midway
    // leaves the old one as it was.
    const std::string fresh = record + ".new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, out);
    if (::close(fd) != 0 || !written || std::rename(fresh.c_str(), record.c_str()) != 0) {
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

}  // namespace tv
