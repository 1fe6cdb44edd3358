#include "platform/textfile.h"

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace tv {

namespace {

// Bytes that are not Shift_JIS travel through the program as the code points
// U+DC00 + byte (UTF-8 ED B0..B3 80..BF), which no Shift_JIS character and no
// valid UTF-8 text produces, and are written back as the byte they stood
// for: a field that nobody changed is written as it was read.
void appendEscapedByte(std::string& out, std::size_t& done, unsigned char b) {
    if (out.size() - done < 3) out.resize(out.size() * 2 + 3);
    out[done++] = static_cast<char>(0xED);
    out[done++] = static_cast<char>(0xB0 | (b >> 6));
    out[done++] = static_cast<char>(0x80 | (b & 0x3F));
}

// The byte that an escape at p (il bytes left) stands for, or -1.
int escapedByte(const char* p, std::size_t il) {
    if (il < 3) return -1;
    const auto b0 = static_cast<unsigned char>(p[0]), b1 = static_cast<unsigned char>(p[1]),
               b2 = static_cast<unsigned char>(p[2]);
    if (b0 != 0xED || b1 < 0xB0 || b1 > 0xB3 || (b2 & 0xC0) != 0x80) return -1;
    return ((b1 - 0xB0) << 6) | (b2 & 0x3F);
}

// One converter per direction and thread, opened once: a converter keeps its
// state between calls, so threads that read files at once each have their own.
std::string convert(bool toUtf8Text, std::string_view in) {
    struct Conv {
        iconv_t cd;
        Conv(const char* t, const char* f) : cd(iconv_open(t, f)) {}
        ~Conv() {
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        }
    };
    static thread_local Conv toUtf8("UTF-8", "CP932");
    static thread_local Conv toSjis("CP932", "UTF-8");
    Conv& c = toUtf8Text ? toUtf8 : toSjis;
    std::string out;
    if (c.cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * 3 / 2 + 16);
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    size_t done = 0;
    while (il > 0) {
        char* op = out.data() + done;
        size_t ol = out.size() - done;
        size_t r = iconv(c.cd, &ip, &il, &op, &ol);
        done = static_cast<size_t>(op - out.data());
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // An invalid or incomplete sequence.
        if (toUtf8Text) {
            appendEscapedByte(out, done, static_cast<unsigned char>(*ip));
            ++ip;
            --il;
            continue;
        }
        if (int b = escapedByte(ip, il); b >= 0) {
            if (out.size() == done) out.resize(out.size() * 2 + 1);
            out[done++] = static_cast<char>(b);
            ip += 3;
            il -= 3;
            continue;
        }
        // A character without a Shift_JIS form (or a broken UTF-8 one):
        // skip it and write "?" in its place.
        unsigned char b = static_cast<unsigned char>(*ip);
        size_t skip = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (skip > il) skip = il;
        ip += skip;
        il -= skip;
        if (out.size() == done) out.resize(out.size() * 2 + 1);
        out[done++] = '?';
    }
    out.resize(done);
    return out;
}

// Bytes of a text that iconv decodes to characters whose own Shift_JIS form
// is other bytes (the duplicated NEC and IBM codes: ED40 and FA5C are one
// character, written FA5C) would change on their way back. Such a text is
// decoded character by character, and a character that would not come back
// as its bytes is kept as escaped bytes.
bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

std::string decodeExactly(std::string_view sjis) {
    std::string out;
    out.reserve(sjis.size() * 3);
    std::size_t i = 0;
    while (i < sjis.size()) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const std::size_t len =
            isLeadByte(b) && i + 1 < sjis.size() && isTrailByte(static_cast<unsigned char>(sjis[i + 1])) ? 2 : 1;
        const std::string_view unit = sjis.substr(i, len);
        const std::string u = convert(true, unit);
        if (convert(false, u) == unit) {
            out += u;
            i += len;
            continue;
        }
        const char esc[3] = {static_cast<char>(0xED), static_cast<char>(0xB0 | (b >> 6)),
                             static_cast<char>(0x80 | (b & 0x3F))};
        out.append(esc, 3);
        ++i;
    }
    return out;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
    if (IsAscii(sjis)) return std::string(sjis);
    std::string utf8 = convert(true, sjis);
    if (convert(false, utf8) != sjis) return decodeExactly(sjis);
    return utf8;
}

std::string Utf8ToSjis(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    return convert(false, utf8);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    return folder + "/" + name;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool RemoveFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::remove(path, ec);
}

// ---------------------------------------------------------------- reader

TextReader::~TextReader() { close(); }

bool TextReader::open(const std::string& path) {
    close();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    f_ = std::fopen(path.c_str(), "rb");
    if (!f_) return false;
    std::fseek(f_, 0, SEEK_END);
    size_ = std::ftell(f_);
    std::fseek(f_, 0, SEEK_SET);
    if (size_ < 0) size_ = 0;
    buf_.clear();
    at_ = 0;
    pos_ = 0;
    eof_ = false;
    return true;
}

void TextReader::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    buf_.clear();
    at_ = 0;
    eof_ = true;
}

bool TextReader::fill() {
    if (!f_ || eof_) return false;
    if (at_ > 0) {
        buf_.erase(0, at_);
        at_ = 0;
    }
    std::size_t old = buf_.size();
    buf_.resize(old + (1 << 16));
    std::size_t n = std::fread(buf_.data() + old, 1, 1 << 16, f_);
    buf_.resize(old + n);
    if (n == 0) {
        eof_ = true;
        return false;
    }
    return true;
}

bool TextReader::eof() {
    if (!f_) return true;
    if (at_ < buf_.size()) return false;
    return !fill();
}

bool TextReader::readLine(std::string& line) {
    if (!f_) return false;
    raw_.clear();
    bool any = false;
    for (;;) {
        if (at_ >= buf_.size() && !fill()) break;
        any = true;
        const char* start = buf_.data() + at_;
        std::size_t avail = buf_.size() - at_;
        const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
        const char* cr =
            static_cast<const char*>(std::memchr(start, '\r', nl ? static_cast<std::size_t>(nl - start) : avail));
        if (cr) {
            raw_.append(start, static_cast<std::size_t>(cr - start));
            std::size_t used = static_cast<std::size_t>(cr - start) + 1;
            at_ += used;
            pos_ += static_cast<long long>(used);
            // CR LF counts as one line end.
            if (at_ >= buf_.size()) fill();
            if (at_ < buf_.size() && buf_[at_] == '\n') {
                ++at_;
                ++pos_;
            }
            line = SjisToUtf8(raw_);
            return true;
        }
        if (nl) {
            raw_.append(start, static_cast<std::size_t>(nl - start));
            std::size_t used = static_cast<std::size_t>(nl - start) + 1;
            at_ += used;
            pos_ += static_cast<long long>(used);
            line = SjisToUtf8(raw_);
            return true;
        }
        raw_.append(start, avail);
        at_ += avail;
        pos_ += static_cast<long long>(avail);
    }
    if (!any && raw_.empty()) return false;
    line = SjisToUtf8(raw_);
    return true;
}

// ---------------------------------------------------------------- writer

TextWriter::~TextWriter() { abandon(); }

std::string LinkedFile(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path p = path;
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
        fs::path t = fs::read_symlink(p, ec);
        if (ec) break;
        p = t.is_absolute() ? t : p.parent_path() / t;
    }
    return p.string();
}

namespace {

// A short name in `folder` for a file of the program beside a target (the
// process number and a random number, then `suffix`), so that it fits in the
// folder whatever the length of the target's own name.
std::string BesideName(const std::filesystem::path& folder, const char* suffix) {
    static std::mt19937_64 gen{std::random_device{}()};
    const std::string name = ".tv" + std::to_string(getpid()) + "-" + std::to_string(gen() % 1000000) + suffix;
    return folder.empty() ? name : (folder / name).string();
}

}  // namespace

bool TextWriter::open(const std::string& path) {
    abandon();
    path_ = path;
    failed_ = false;
    // A symbolic link is followed to its target, so that replacing the file
    // keeps the link.
    const std::filesystem::path target = LinkedFile(path);
    target_ = target.string();
    // A file that exists is replaced only when the user may write it: its
    // write permission, and no file whose every write bit is off (a
    // read-only file, which not even an administrator's program replaces).
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    // A folder of the name cannot be replaced: refused here rather than at
    // the rename, so that a caller writing two files can still drop both.
    if (exists && (S_ISDIR(st.st_mode) ||
                   (S_ISREG(st.st_mode) && (::access(target_.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)))) {
        failed_ = true;
        return false;
    }
    const std::filesystem::path folder = target.parent_path();
    for (int attempt = 0; attempt < 8 && !f_; ++attempt) {
        tmp_ = BesideName(folder, ".part");
        f_ = std::fopen(tmp_.c_str(), "wbx");
    }
    if (!f_) {
        tmp_.clear();
        failed_ = true;
        return false;
    }
    // The replacement keeps the file's permission bits (and, where the
    // program may, its owner).
    if (exists && S_ISREG(st.st_mode)) {
        const int fd = fileno(f_);
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only an administrator may give a file away; the bits still count.
        }
        ::fchmod(fd, st.st_mode & 07777);
    }
    return true;
}

void TextWriter::write(std::string_view utf8) {
    if (!f_) {
        failed_ = true;
        return;
    }
    if (IsAscii(utf8)) {
        writeRaw(utf8);
    } else {
        writeRaw(Utf8ToSjis(utf8));
    }
}

void TextWriter::writeLine(std::string_view utf8) {
    write(utf8);
    writeRaw(kLineEnd);
}

void TextWriter::writeRaw(std::string_view bytes) {
    if (!f_) {
        failed_ = true;
        return;
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) failed_ = true;
}

bool TextWriter::flush() {
    if (!f_) return false;
    if (std::fflush(f_) != 0) failed_ = true;
    return !failed_;
}

bool TextWriter::closeFile() {
    if (!f_) {
        failed_ = true;
        return false;
    }
    if (std::fflush(f_) != 0) failed_ = true;
    if (std::fclose(f_) != 0) failed_ = true;
    f_ = nullptr;
    return !failed_;
}

bool TextWriter::commit() {
    if (!f_) return false;
    if (!closeFile() || std::rename(tmp_.c_str(), target_.c_str()) != 0) {
        std::remove(tmp_.c_str());
        tmp_.clear();
        failed_ = true;
        return false;
    }
    tmp_.clear();
    return true;
}

void TextWriter::abandon() {
    if (f_) {
        std::fclose(f_);
        f_ = nullptr;
    }
    if (!tmp_.empty()) {
        std::remove(tmp_.c_str());
        tmp_.clear();
    }
}

const TextWriter* FailedWriter(std::span<TextWriter* const> writers) {
    for (const TextWriter* w : writers)
        if (w->failed()) return w;
    return nullptr;
}

bool CommitAll(std::span<TextWriter* const> writers) {
    if (writers.size() == 1) return writers[0]->commit();
    const auto dropAll = [&] {
        for (TextWriter* w : writers) w->abandon();
        return false;
    };
    // Every work file complete before any target is touched.
    bool complete = true;
    for (TextWriter* w : writers)
        if (!w->closeFile()) complete = false;
    if (!complete) return dropAll();
    // A target replaced, and what puts it back: the link to the file it was,
    // or nothing for a file that was not there.
    struct Replaced {
        std::string target, kept;
        bool existed = false;
    };
    std::vector<Replaced> replaced;
    for (std::size_t i = 0; i < writers.size(); ++i) {
        TextWriter* w = writers[i];
        Replaced r{w->target_, {}, false};
        struct stat st {};
        r.existed = ::lstat(w->target_.c_str(), &st) == 0;
        // The last one needs no way back: after it nothing can fail.
        if (r.existed && i + 1 < writers.size()) {
            const std::filesystem::path folder = std::filesystem::path(w->target_).parent_path();
            for (int attempt = 0; attempt < 8 && r.kept.empty(); ++attempt) {
                const std::string name = BesideName(folder, ".keep");
                if (::link(w->target_.c_str(), name.c_str()) == 0) r.kept = name;
                else if (errno != EEXIST) break;
            }
        }
        if (std::rename(w->tmp_.c_str(), w->target_.c_str()) != 0) {
            w->failed_ = true;
            if (!r.kept.empty()) ::unlink(r.kept.c_str());
            for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
                if (!it->kept.empty()) std::rename(it->kept.c_str(), it->target.c_str());
                else if (!it->existed) std::remove(it->target.c_str());
            }
            return dropAll();
        }
        w->tmp_.clear();
        replaced.push_back(std::move(r));
    }
    for (const Replaced& r : replaced)
        if (!r.kept.empty()) ::unlink(r.kept.c_str());
    return true;
}

bool CopyFileAtomic(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    TextWriter w;
    if (!w.open(to)) {
        std::fclose(in);
        return false;
    }
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) w.writeRaw(std::string_view(buf, n));
    bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed) {
        w.abandon();
        return false;
    }
    return w.commit();
}

}  // namespace tv
