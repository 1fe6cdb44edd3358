#include "core/file_common.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <unistd.h>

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

namespace {

// The write-backs under way (WriteBackScope), as absolute paths.
std::vector<std::string>& WriteBacks() {
    static std::vector<std::string> paths;
    return paths;
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

}  // namespace

void NoteFileTaken(const std::string& path) {
    if (path.empty()) return;
    if (Form* f = App::instance().acting()) f->noteFileTaken(AbsolutePath(path));
}

bool IsFileTaken(const std::string& path) {
    if (path.empty()) return false;
    const Form* f = App::instance().acting();
    if (!f) return false;
    const auto same = [&](const std::string& p) { return SameFile(path, p); };
    if (std::any_of(WriteBacks().begin(), WriteBacks().end(), same)) return false;
    return std::any_of(f->filesTaken().begin(), f->filesTaken().end(), same);
}

WriteBackScope::WriteBackScope(std::string path) : path_(AbsolutePath(path)) { WriteBacks().push_back(path_); }

WriteBackScope::~WriteBackScope() {
    auto& paths = WriteBacks();
    if (auto it = std::find(paths.rbegin(), paths.rend(), path_); it != paths.rend()) paths.erase(std::next(it).base());
}

RunStatus OutputOverInput(const std::string& output, std::initializer_list<std::string> inputs) {
    if (output.empty()) return RunStatus::Done();
    for (const std::string& in : inputs)
        if (!in.empty() && SameFile(output, in)) return RunStatus::Stop(kOutputOverInputMessage);
    if (IsFileTaken(output)) return RunStatus::Stop(kOutputOverInputMessage);
    return RunStatus::Done();
}

RunStatus OutputTargetCheck(const std::string& target, std::initializer_list<std::string> inputs,
                            const std::string& work) {
    if (target.empty()) return RunStatus::Done();
    if (IsWorkFile(target, work)) return RunStatus::Stop(WorkFileOutputMessage(target));
    return OutputOverInput(target, inputs);
}

bool IsWorkFile(const std::string& path, const std::string& work) {
    static const char* const kNames[] = {"temp1.tmp", "temp2.tmp", "temp3.tmp", "temp4.tmp", kVectorLog, kRasterLog};
    if (!work.empty() && SameFile(path, work)) return true;
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return SameFile(path, n); });
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string WorkFileInputMessage(const std::string& path) {
    return "作業ファイルと同じ名前のファイルは読み込めません．名前を変えてください：" + FileNameOf(path);
}

std::string WorkFileOutputMessage(const std::string& path) {
    return "作業ファイルと同じ名前のファイルには書き込めません．別の名前にしてください：" + FileNameOf(path);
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

std::string WorkPath(const std::string& name) {
    if (OwnWorkFile(name)) return name;
    namespace fs = std::filesystem;
    const fs::path p(name);
    static int serial = 0;
    for (;;) {
        fs::path q = p;
        q.replace_filename(p.stem().string() + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) +
                           p.extension().string());
        if (OwnWorkFile(q.string())) return q.string();
    }
}

void RemoveWorkFile(const std::string& name) {
    if (OwnWorkFile(name)) RemoveFile(name);
}

void PassThroughHeaderWork(const std::string& header) {
    if (!OwnWorkFile(kHeaderWork)) return;
    {
        TextWriter w(kHeaderWork);
        w.writeLine(header);
        w.commit();
    }
    RemoveFile(kHeaderWork);
}

std::string OneLine(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

TrimmedFile::~TrimmedFile() {
    if (f_) std::fclose(f_);
}

bool TrimmedFile::open(const std::string& path) {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    done_ = true;
    if (!FileExists(path)) return false;
    f_ = std::fopen(path.c_str(), "rb");
    if (!f_) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    size_ = ec ? 0 : static_cast<long long>(size);
    // Pieces small enough to stay in the processor's cache between the
    // copy and the reading of the fields.
    in_.resize(std::min<std::size_t>(ec ? (1 << 16) : static_cast<std::size_t>(size) + 16, 1 << 18));
    out_.clear();
    out_.reserve(2 * in_.size() + 2);
    at_ = 0;
    trimmer_.reset();
    error_ = false;
    done_ = false;
    fileRead_ = made_ = 0;
    return true;
}

long long TrimmedFile::expectedSize() const {
    if (done_ || fileRead_ == 0) return done_ ? made_ : size_;
    return static_cast<long long>(static_cast<double>(size_) * static_cast<double>(made_) /
                                  static_cast<double>(fileRead_));
}

void LineTrimmer::trim(const char* p, const char* e, std::string& out) {
    if (afterCr_ && p < e) {
        afterCr_ = false;
        if (*p == '\n') ++p;
    }
    while (p < e) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>((nl ? nl : e) - p)));
        const char* q = cr ? cr : nl ? nl : e;
        if (q > p) {
            midLine_ = true;
            const char* k = q;
            while (k > p && k[-1] == ',') --k;
            if (k > p) {
                out.append(commas_, ',');
                out.append(p, k);
                commas_ = 0;
            }
            commas_ += static_cast<std::size_t>(q - k);
        }
        if (q == e) break;
        out += "\r\n";
        ++lines_;
        commas_ = 0;
        midLine_ = false;
        p = q + 1;
        if (*q == '\r') {
            if (p == e) afterCr_ = true;  // an LF may start the next piece
            else if (*p == '\n') ++p;
        }
    }
}

void LineTrimmer::finish(std::string& out) {
    if (midLine_) {
        out += "\r\n";
        ++lines_;
        midLine_ = false;
    }
    commas_ = 0;
}

// Makes the copy of the next piece of the file; false at the end.
bool TrimmedFile::make() {
    out_.clear();
    at_ = 0;
    while (out_.empty()) {
        if (done_ || !f_) return false;
        const std::size_t n = std::fread(in_.data(), 1, in_.size(), f_);
        if (n == 0) {
            if (std::ferror(f_)) error_ = true;
            done_ = true;
            trimmer_.finish(out_);
            made_ += static_cast<long long>(out_.size());
            return !out_.empty();
        }
        fileRead_ += static_cast<long long>(n);
        trimmer_.trim(in_.data(), in_.data() + n, out_);
    }
    made_ += static_cast<long long>(out_.size());
    return true;
}

std::size_t TrimmedFile::read(char* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        if (at_ == out_.size() && !make()) break;
        const std::size_t k = std::min(n - got, out_.size() - at_);
        std::memcpy(out + got, out_.data() + at_, k);
        at_ += k;
        got += k;
    }
    return got;
}

}  // namespace tv
