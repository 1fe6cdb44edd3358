#include "platform/textfile.h"

#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace tv {

namespace {

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// One converter per direction, opened once. The program has one thread.
std::string convert(const char* to, const char* from, std::string_view in, const char* replacement) {
    struct Conv {
        iconv_t cd;
        Conv(const char* t, const char* f) : cd(iconv_open(t, f)) {}
        ~Conv() {
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        }
    };
    static Conv toUtf8("UTF-8", "CP932");
    static Conv toSjis("CP932", "UTF-8");
    Conv& c = std::strcmp(to, "UTF-8") == 0 ? toUtf8 : toSjis;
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
        } else {
            // An invalid or incomplete sequence: skip one byte (or one UTF-8
            // character) and put the replacement in its place.
            size_t skip = 1;
            if (std::strcmp(from, "UTF-8") == 0) {
                unsigned char b = static_cast<unsigned char>(*ip);
                skip = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
                if (skip > il) skip = il;
            }
            ip += skip;
            il -= skip;
            size_t rl = std::strlen(replacement);
            if (out.size() - done < rl) out.resize(out.size() * 2 + rl);
            std::memcpy(out.data() + done, replacement, rl);
            done += rl;
        }
    }
    out.resize(done);
    return out;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
    if (isAscii(sjis)) return std::string(sjis);
    return convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD");
}

std::string Utf8ToSjis(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    return convert("CP932", "UTF-8", utf8, "?");
}

std::string JoinPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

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
        const char* cr = static_cast<const char*>(std::memchr(start, '\r', nl ? static_cast<std::size_t>(nl - start) : avail));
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

bool TextWriter::open(const std::string& path) {
    abandon();
    path_ = path;
    failed_ = false;
    static std::mt19937_64 gen{std::random_device{}()};
    for (int attempt = 0; attempt < 8 && !f_; ++attempt) {
        tmp_ = path + ".part" + std::to_string(getpid()) + "-" + std::to_string(gen() % 1000000);
        f_ = std::fopen(tmp_.c_str(), "wbx");
    }
    if (!f_) {
        tmp_.clear();
        failed_ = true;
        return false;
    }
    return true;
}

void TextWriter::write(std::string_view utf8) {
    if (!f_) {
        failed_ = true;
        return;
    }
    if (isAscii(utf8)) {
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

bool TextWriter::commit() {
    if (!f_) return false;
    if (std::fflush(f_) != 0) failed_ = true;
    if (std::fclose(f_) != 0) failed_ = true;
    f_ = nullptr;
    if (failed_ || std::rename(tmp_.c_str(), path_.c_str()) != 0) {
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
