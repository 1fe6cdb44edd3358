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

// A file as the record keeps it: its size and modification time, and its
// inode and change time, which no user can set (touch -r and cp -p set the
// first two), so that a file made to look like a work file is not taken for
// one.
struct Stamp {
    unsigned long long size = 0;
    unsigned long long mtime = 0;  // nanoseconds since the epoch
    unsigned long long inode = 0;
    unsigned long long ctime = 0;  // nanoseconds since the epoch
    // False for a line of an earlier version, which kept no inode and change
    // time: it matches no file.
    bool full = true;
    bool operator==(const Stamp&) const = default;
};

// The stamp of a regular file (not a link); false for anything else.
bool StampOf(const std::string& path, Stamp& s) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Times before 1970 are not kept: such a file is never taken for a work file.
    if (st.st_size < 0 || st.st_mtim.tv_sec < 0 || st.st_ctim.tv_sec < 0) return false;
    const auto ns = [](const timespec& t) {
        return static_cast<unsigned long long>(t.tv_sec) * 1000000000ULL + static_cast<unsigned long long>(t.tv_nsec);
    };
    s.size = static_cast<unsigned long long>(st.st_size);
    s.mtime = ns(st.st_mtim);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.ctime = ns(st.st_ctim);
    s.full = true;
    return true;
}

// The lock file beside the record, held while the descriptor is open.
class RecordLock {
public:
    RecordLock(const std::string& record, bool exclusive) {
        // Never through a link: the lock is the program's own file.
        fd_ = ::open((record + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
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

bool ParseNumber(std::string_view t, unsigned long long& v) {
    if (t.empty() || t.size() > 20) return false;
    v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        const auto d = static_cast<unsigned long long>(c - '0');
        if (v > (~0ULL - d) / 10) return false;
        v = v * 10 + d;
    }
    return true;
}

// The lines of the record: "size<TAB>mtime<TAB>inode<TAB>ctime<TAB>path".
// A line of an earlier version, "size<TAB>mtime<TAB>path", is a line of the
// record too, but without inode and change time it matches no file, and goes
// with the next rewrite. Lines that read neither way (a record cut short,
// say) are passed over. `lines` counts the lines that read.
std::map<std::string, Stamp> ParseRecord(std::string_view text, std::size_t* lines = nullptr) {
    std::map<std::string, Stamp> out;
    std::size_t read = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // The numbers before the path, each ended by a tab.
        unsigned long long numbers[4];
        int count = 0;
        while (count < 4 && !line.empty() && line.front() != '/') {
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos || !ParseNumber(line.substr(0, tab), numbers[count])) break;
            ++count;
            line.remove_prefix(tab + 1);
        }
        if ((count != 2 && count != 4) || line.empty() || line.front() != '/') continue;
        Stamp s;
        s.size = numbers[0];
        s.mtime = numbers[1];
        s.full = count == 4;
        if (s.full) {
            s.inode = numbers[2];
            s.ctime = numbers[3];
        }
        out[std::string(line)] = s;
        ++read;
    }
    if (lines) *lines = read;
    return out;
}

// Whether `text`, the content of the file the record's name names, is a
// record: empty, or with a line that reads as one. A file of text without
// any is someone's own file that the name points at: it is neither taken as
// a record nor rewritten.
bool IsRecordText(std::string_view text) {
    std::size_t lines = 0;
    ParseRecord(text, &lines);
    return text.empty() || lines > 0;
}

// The record as it stands; false when it cannot be read or is no record
// (IsRecordText).
bool ReadRecord(const std::string& record, std::string& text) { return ReadAll(record, text) && IsRecordText(text); }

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
    // A file that is no record gets no lock file beside it either.
    if (!ReadRecord(record, text)) return false;
    {
        RecordLock lock(record, false);
        if (!lock.ok() || !ReadRecord(record, text)) return false;
    }
    const std::map<std::string, Stamp> lines = ParseRecord(text);
    const auto it = lines.find(path);
    return it != lines.end() && it->second == now;
}

int TakeRecordedWorkFile(const std::string& path) {
    // Never through a link, and never blocking on a device or pipe put
    // under the name: only a regular file can be a work file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held, there;
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    // Once the lock is held the name must still reach the file locked, and
    // that file be the one recorded: another program may have replaced or
    // deleted it between the open and the lock.
    if (r != 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || ::lstat(path.c_str(), &there) != 0 ||
        held.st_dev != there.st_dev || held.st_ino != there.st_ino || !RecordedWorkFile(path)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool RecordWorkFiles(const std::vector<std::string>& paths) {
    const std::string record = WorkRecordPath();
    if (record.empty()) return false;
    std::string text;
    // A file that is no record is left as it is, without a lock file beside it.
    if (!ReadRecord(record, text)) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(record).parent_path(), ec);
    RecordLock lock(record, true);
    if (!lock.ok()) return false;
    if (!ReadRecord(record, text)) return false;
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
        out += std::to_string(s.size) + '\t' + std::to_string(s.mtime) + '\t' + std::to_string(s.inode) + '\t' +
               std::to_string(s.ctime) + '\t' + path + '\n';
    // The new record replaces the old one whole, so that a failure midway
    // leaves the old one as it was. It is made under a fresh name that no
    // file or link holds (created exclusively), so that nothing found beside
    // the record is written through or renamed into its place.
    std::string fresh = record + ".XXXXXX";
    const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, out);
    if (::close(fd) != 0 || !written || std::rename(fresh.c_str(), record.c_str()) != 0) {
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

}  // namespace tv
