#include "core/file_common.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "core/geometry.h"
#include "core/vector_file.h"
#include "core/work_record.h"
#include "platform/acting_files.h"
#include "platform/textfile.h"

namespace tv {

std::string CannotOpenMessage(const std::string& path) {
    if (NamesNoFile(path)) return kNoInputNameMessage;
    return "ファイルを開けません：" + path;
}

std::string UsersFileHeldMessage(const std::vector<std::string>& paths) {
    std::string names;
    for (const std::string& p : paths) names += (names.empty() ? "" : "，") + FileNameOf(p);
    return "このプログラムが書いたのではないファイルがあるので書き込みません．移すか名前を変えてください：" + names;
}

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

// A write-back under way (WriteBackScope): the window that holds it and the
// file, as an absolute path.
struct WriteBack {
    const void* window;
    std::string path;
};

std::vector<WriteBack>& WriteBacks() {
    static std::vector<WriteBack> backs;
    return backs;
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

}  // namespace

void NoteFileTaken(const std::string& path) {
    if (path.empty()) return;
    NoteActingWindowFile(AbsolutePath(path));
}

std::string TakenFile(const std::string& path) {
    if (path.empty()) return {};
    const std::vector<std::string>& taken = ActingWindowFiles();
    if (taken.empty()) return {};
    const auto same = [&](const std::string& p) { return SameFile(path, p); };
    const void* const window = ActingWindow();
    if (std::any_of(WriteBacks().begin(), WriteBacks().end(),
                    [&](const WriteBack& b) { return b.window == window && same(b.path); }))
        return {};
    const auto it = std::find_if(taken.begin(), taken.end(), same);
    return it == taken.end() ? std::string() : *it;
}

bool IsFileTaken(const std::string& path) { return !TakenFile(path).empty(); }

WriteBackScope::WriteBackScope(std::string path) : window_(ActingWindow()), path_(AbsolutePath(path)) {
    WriteBacks().push_back({window_, path_});
}

WriteBackScope::~WriteBackScope() {
    auto& backs = WriteBacks();
    const auto mine = [&](const WriteBack& b) { return b.window == window_ && b.path == path_; };
    if (auto it = std::find_if(backs.rbegin(), backs.rend(), mine); it != backs.rend())
        backs.erase(std::next(it).base());
}

RunStatus OutputOverInput(const std::string& output, std::initializer_list<std::string> inputs) {
    if (output.empty()) return RunStatus::Done();
    if (NamesNoFile(output)) return RunStatus::Stop(kNoOutputNameMessage);
    for (const std::string& in : inputs)
        if (!in.empty() && SameFile(output, in)) return RunStatus::Stop(ReadFileOutputMessage(output, in));
    if (std::string in = TakenFile(output); !in.empty()) return RunStatus::Stop(TakenFileOutputMessage(output, in));
    return RunStatus::Done();
}

RunStatus OutputTargetCheck(const std::string& target, std::initializer_list<std::string> inputs,
                            const std::string& work) {
    if (NamesNoFile(target)) return RunStatus::Stop(kNoOutputNameMessage);
    if (IsWorkFile(target, work)) return RunStatus::Stop(WorkFileOutputMessage(target, work));
    return OutputOverInput(target, inputs);
}

namespace {

// The work name that `path` names, links followed: `work` or one of the
// fixed names; empty when none.
std::string WorkNameOf(const std::string& path, const std::string& work) {
    static const char* const kNames[] = {"temp1.tmp", "temp2.tmp",          "temp3.tmp",     "temp4.tmp",
                                         "temp5.tmp", "temp13.tmp",         "temp14.tmp",    "temp15.tmp",
                                         "temp3.csv", "tempA.tmp",          "tmp1.bmp",      kVectorLog,
                                         kRasterLog,  "erpattern.temp.csv", kVerticalRunDump};
    if (!work.empty() && SameFile(path, work)) return work;
    const auto it =
        std::find_if(std::begin(kNames), std::end(kNames), [&](const char* n) { return SameFile(path, n); });
    return it == std::end(kNames) ? std::string() : std::string(*it);
}

// The name of the file `other` that `path` reaches, where the two names
// differ: "（other へのリンク）" when `path` is a link, "（other と同じファイル）"
// otherwise (`other` a link to it, or a second name of the same file).
std::string OtherNameNote(const std::string& path, const std::string& other) {
    const std::string name = FileNameOf(other);
    if (name.empty() || name == FileNameOf(path)) return {};
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) return "（" + name + " へのリンク）";
    return "（" + name + " と同じファイル）";
}

}  // namespace

bool IsWorkFile(const std::string& path, const std::string& work) { return !WorkNameOf(path, work).empty(); }

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool NamesNoFile(const std::string& path) {
    const std::string name = FileNameOf(path);
    return BlankOnly(name) || name == "." || name == "..";
}

std::string ReadFileOutputMessage(const std::string& output, const std::string& input) {
    return std::string(kOutputOverInputMessage) + "．別の名前にしてください：" + FileNameOf(output) +
           OtherNameNote(output, input);
}

std::string TakenFileOutputMessage(const std::string& output, const std::string& taken) {
    return "書き出すファイルはこのウィンドウで読み込んだファイルです．別の名前にしてください：" + FileNameOf(output) +
           OtherNameNote(output, taken);
}

std::string WorkFileInputMessage(const std::string& path, const std::string& work) {
    return "作業ファイルと同じ名前のファイルは読み込めません．名前を変えてください：" + FileNameOf(path) +
           OtherNameNote(path, WorkNameOf(path, work));
}

std::string WorkFileOutputMessage(const std::string& path, const std::string& work) {
    return "作業ファイルと同じ名前のファイルには書き込めません．別の名前にしてください：" + FileNameOf(path) +
           OtherNameNote(path, WorkNameOf(path, work));
}

namespace {

namespace fs = std::filesystem;

// The work files of this run: the names it may write and delete, and the
// private names it took where a user's file holds a work name. At the end of
// the run the work files it leaves are recorded for the next runs and the
// private copies are deleted.
class RunWorkFiles {
public:
    ~RunWorkFiles() { end(); }

    bool own(const std::string& name) {
        const fs::path full = Full(name);
        if (std::find(ours_.begin(), ours_.end(), full) != ours_.end()) return true;
        // Another program that works in this folder now keeps the name.
        if (!ClaimWorkFile(full.string())) return false;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(full, ec)) && !RecordedWorkFile(full.string())) {
            ReleaseWorkFile(full.string());
            return false;
        }
        ours_.push_back(full);
        return true;
    }

    // The private name of the work name `name` in this run: one per name, so
    // that a later use replaces (and a sound read deletes) what an earlier
    // one left.
    std::string privateName(const std::string& name) {
        if (std::string copy = privateCopy(name); !copy.empty()) return copy;
        const fs::path full = Full(name);
        const fs::path path(name);
        for (;;) {
            fs::path q = path;
            q.replace_filename(path.stem().string() + "-" + std::to_string(::getpid()) + "-" +
                               std::to_string(++serial_) + path.extension().string());
            const fs::path fullQ = Full(q.string());
            std::error_code ec;
            if (std::find(ours_.begin(), ours_.end(), fullQ) != ours_.end() ||
                fs::exists(fs::symlink_status(fullQ, ec)))
                continue;
            ours_.push_back(fullQ);
            privates_.push_back({full, fullQ, name, q.string()});
            return q.string();
        }
    }

    // The name that the private name `path` stands in for, absolute; empty
    // when `path` is no private name of this run.
    std::string privateOf(const std::string& path) const {
        const fs::path full = Full(path);
        for (const Private& p : privates_)
            if (p.full == full) return p.of.string();
        return {};
    }

    // The private copy of `name` taken in this run, or empty.
    std::string privateCopy(const std::string& name) const {
        const fs::path full = Full(name);
        for (const Private& p : privates_)
            if (p.of == full) return name == p.asked ? p.name : p.full.string();
        return {};
    }

    void end() {
        std::vector<std::string> left;
        for (const fs::path& p : ours_) {
            const bool isPrivate =
                std::any_of(privates_.begin(), privates_.end(), [&](const Private& q) { return q.full == p; });
            if (isPrivate) RemoveFile(p.string());
            else left.push_back(p.string());
        }
        if (!left.empty()) RecordWorkFiles(left);
        // Recorded, the files left are the next program's to take.
        for (const std::string& p : left) ReleaseWorkFile(p);
        ours_.clear();
        privates_.clear();
    }

private:
    struct Private {
        fs::path of;        // the work name, absolute
        fs::path full;      // the private name, absolute
        std::string asked;  // the work name as it was asked for
        std::string name;   // the private name in the same form
    };

    static fs::path Full(const std::string& name) { return AbsolutePath(name); }

    std::vector<fs::path> ours_;
    std::vector<Private> privates_;
    int serial_ = 0;
};

RunWorkFiles& WorkFiles() {
    static RunWorkFiles files;
    return files;
}

}  // namespace

bool OwnWorkFile(const std::string& name) { return WorkFiles().own(name); }

std::string WorkPath(const std::string& name) {
    if (OwnWorkFile(name)) return name;
    return WorkFiles().privateName(name);
}

void RemoveWorkFile(const std::string& name) {
    if (OwnWorkFile(name)) RemoveFile(name);
    else if (std::string copy = WorkFiles().privateCopy(name); !copy.empty()) RemoveFile(copy);
}

void EndWorkFiles() { WorkFiles().end(); }

namespace {

// Whether `path` is a work file of the current folder: a work name, or the
// private name this run gave in place of one.
bool StartFolderWorkFile(const std::string& path) {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (ec || fs::path(AbsolutePath(path)).parent_path() != here.lexically_normal()) return false;
    if (IsWorkFile(path)) return true;
    const std::string of = WorkFiles().privateOf(path);
    return !of.empty() && IsWorkFile(of);
}

// A work file of the current folder that cannot be made (StartFolderWorkFile).
std::string WorkFileNotMadeMessage(const std::string& path) {
    return "作業ファイルを作れません．このプログラムは作業ファイルを起動したフォルダに置きます．書き込めるフォルダから"
           "起動するか，そのフォルダを書き込めるようにしてください：" +
           AbsolutePath(path);
}

}  // namespace

WriteTarget WriteTargetOf(const std::string& path) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return WriteTarget::FileThere;
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    return fs::is_directory(folder, ec) ? WriteTarget::FolderOnly : WriteTarget::NoFolder;
}

std::string CannotWriteMessage(const std::string& path) {
    if (NamesNoFile(path)) return kNoOutputNameMessage;
    if (StartFolderWorkFile(path)) return WorkFileNotMadeMessage(path);
    switch (WriteTargetOf(path)) {
        case WriteTarget::FileThere: return kCannotWriteText + path;
        case WriteTarget::FolderOnly: return kCannotMakeText + path;
        case WriteTarget::NoFolder: break;
    }
    return kNoFolderText + path;
}

std::string StartFolderWriteMessage(const std::string& path) {
    if (StartFolderWorkFile(path)) return WorkFileNotMadeMessage(path);
    if (WriteTargetOf(path) == WriteTarget::FileThere)
        return "ファイルに書き込めません．ファイルは元のままです．このプログラムは決まった名前のファイルを起動したフォルダに"
               "置きます．書き込めるフォルダから起動するか，そのフォルダとファイルを書き込めるようにしてください：" +
               AbsolutePath(path);
    return "ファイルを作れません．このプログラムは決まった名前のファイルを起動したフォルダに置きます．書き込めるフォルダから"
           "起動するか，そのフォルダを書き込めるようにしてください：" +
           AbsolutePath(path);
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
