#include "core/file_common.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv {

std::string CannotOpenMessage(const std::string& path) { return "ファイルを開けません：" + path; }
std::string CannotWriteMessage(const std::string& path) { return "ファイルに書き込めません：" + path; }

bool SameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    auto norm = [](const std::string& p) {
        std::error_code e;
        fs::path q = fs::weakly_canonical(fs::absolute(p, e), e);
        return e ? fs::absolute(p, e).lexically_normal() : q;
    };
    return norm(a) == norm(b);
}

bool IsWorkFile(const std::string& path, const std::string& work) {
    static const char* const kNames[] = {"temp1.tmp", "temp2.tmp", "temp3.tmp", "temp4.tmp",
                                         kVectorLog,  kRasterLog};
    if (!work.empty() && SameFile(path, work)) return true;
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return SameFile(path, n); });
}

std::string WorkFileInputMessage(const std::string& path) {
    return "作業ファイルと同じ名前のファイルは読み込めません．名前を変えてください：" +
           std::filesystem::path(path).filename().string();
}

std::string WorkFileOutputMessage(const std::string& path) {
    return "作業ファイルと同じ名前のファイルには書き込めません．別の名前にしてください：" +
           std::filesystem::path(path).filename().string();
}

bool OwnWorkFile(const std::string& name) {
    namespace fs = std::filesystem;
    static std::vector<fs::path> ours;
    std::error_code ec;
    const fs::path full = fs::absolute(name, ec).lexically_normal();
    if (std::find(ours.begin(), ours.end(), full) != ours.end()) return true;
    if (fs::exists(fs::symlink_status(full, ec))) return false;
    ours.push_back(full);
    return true;
}

std::string OneLine(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

RawLineReader::~RawLineReader() {
    if (f_) std::fclose(f_);
}

bool RawLineReader::open(const std::string& path) {
    if (!FileExists(path)) return false;
    f_ = std::fopen(path.c_str(), "rb");
    if (!f_) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    buf_.assign(ec ? (1 << 16) : static_cast<std::size_t>(std::min<std::uintmax_t>(size + 4096, 1 << 20)), '\0');
    beg_ = end_ = 0;
    done_ = false;
    return true;
}

bool RawLineReader::failed() const { return error_; }

bool RawLineReader::fill() {
    if (!f_ || done_) return false;
    if (beg_ > 0) {
        std::memmove(buf_.data(), buf_.data() + beg_, end_ - beg_);
        end_ -= beg_;
        beg_ = 0;
    }
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
    std::size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, f_);
    if (n == 0) {
        if (std::ferror(f_)) error_ = true;
        done_ = true;
        return false;
    }
    end_ += n;
    return true;
}

bool RawLineReader::next(std::string_view& line) {
    if (skipLf_) {
        if (beg_ >= end_) fill();
        if (beg_ < end_ && buf_[beg_] == '\n') ++beg_;
        skipLf_ = false;
    }
    if (beg_ >= end_ && !fill()) return false;
    std::size_t scan = beg_;
    for (;;) {
        const char* b = buf_.data() + scan;
        const char* e = buf_.data() + end_;
        const char* nl = static_cast<const char*>(std::memchr(b, '\n', static_cast<std::size_t>(e - b)));
        const char* cr = static_cast<const char*>(std::memchr(b, '\r', static_cast<std::size_t>((nl ? nl : e) - b)));
        const char* p = cr ? cr : nl ? nl : e;
        if (p < e) {
            std::size_t at = static_cast<std::size_t>(p - buf_.data());
            line = std::string_view(buf_.data() + beg_, at - beg_);
            if (*p == '\r') {
                if (at + 1 < end_) {
                    beg_ = at + (buf_[at + 1] == '\n' ? 2 : 1);
                } else {
                    beg_ = at + 1;
                    skipLf_ = true;  // the LF may start the next chunk
                }
            } else {
                beg_ = at + 1;
            }
            return true;
        }
        std::size_t off = end_ - beg_;
        if (!fill()) {
            line = std::string_view(buf_.data() + beg_, end_ - beg_);
            beg_ = end_;
            return true;
        }
        scan = beg_ + off;
    }
}

}  // namespace tv
