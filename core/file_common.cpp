#include "core/file_common.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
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

// The work files of this run: the names it holds, which it may write and
// delete, and the private names it took where a file it did not write holds
// a work name. A name is held from the moment it is taken until the program
// deletes its file or ends, and only one program holds a name at a time,
// however each was started (any user, any record or none, any spelling of
// the folder): a name that no file holds is taken by creating it exclusively
// (an empty file that stands for the work until it is written), and a name
// held by a work file that an earlier run left is taken under a lock on that
// file (TakeRecordedWorkFile). Any other file of the name is a user's or
// another program's, and the name is worked through a private name, taken
// in the same way. At the end of the run the work files it leaves are
// recorded for the next runs; the private names, and the stand-ins never
// written, are deleted.
class RunWorkFiles {
public:
    ~RunWorkFiles() { end(); }

    bool own(const std::string& name) {
        const fs::path full = Full(name);
        if (held(full)) {
            // Still there: the program deletes its work files through
            // removePath(), which gives the name back, so a name it holds
            // keeps its file until then.
            if (Present(full)) return true;
            drop(full);
        }
        return take(full, false);
    }

    // The private name of the work name `name` in this run: one per name, so
    // that a later use replaces (and a sound read deletes) what an earlier
    // one left.
    std::string privateName(const std::string& name) {
        const fs::path full = Full(name);
        for (const Private& p : privates_)
            if (p.of == full) return name == p.asked ? p.name : p.full.string();
        const fs::path path(name);
        for (;;) {
            fs::path q = path;
            q.replace_filename(path.stem().string() + "-" + std::to_string(::getpid()) + "-" +
                               std::to_string(++serial_) + path.extension().string());
            const fs::path fullQ = Full(q.string());
            if (held(fullQ) || !take(fullQ, true)) continue;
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

    // Deletes the work file `name` when it is ours, otherwise the private
    // copy of it that this run holds.
    void remove(const std::string& name) {
        const fs::path full = Full(name);
        if (held(full) || (Present(full) && own(name))) {
            removePath(full);
            return;
        }
        for (const Private& p : privates_)
            if (p.of == full && held(p.full)) removePath(p.full);
    }

    // Deletes a file the run holds under the path `path` (a work name or a
    // private name); a path the run does not hold is left. A work name may be
    // taken by another program from then on; a private name, made for this
    // run alone, stays this run's until it ends.
    void removePath(const fs::path& path) {
        const fs::path full = Full(path.string());
        if (!held(full)) return;
        RemoveFile(full.string());
        if (!isPrivate(full)) drop(full);
    }

    // Gives the name `path` back when it still holds the empty file made to
    // take it: a work that was never written.
    void giveBack(const std::string& path) {
        const fs::path full = Full(path);
        if (const Held* h = held(full); h && h->standIn()) removePath(full);
    }

    void end() {
        std::vector<std::string> left;
        for (const Held& h : held_) {
            if (isPrivate(h.full) || h.standIn()) RemoveFile(h.full.string());
            else if (Present(h.full)) left.push_back(h.full.string());
        }
        if (!left.empty()) RecordWorkFiles(left);
        // Recorded, the files left are the next program's to take.
        for (const Held& h : held_)
            if (h.lock >= 0) ::close(h.lock);
        held_.clear();
        privates_.clear();
    }

private:
    struct Held {
        fs::path full;
        // The empty file made to take the name, while nothing has replaced
        // or written it (its inode; 0 when the name was taken otherwise).
        ino_t madeInode = 0;
        dev_t madeDevice = 0;
        // The lock on the work file an earlier run left; -1 when none.
        int lock = -1;
        // Whether the name still holds the empty file made to take it.
        bool standIn() const {
            struct stat st;
            return madeInode != 0 && ::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
                   st.st_ino == madeInode && st.st_dev == madeDevice;
        }
    };
    struct Private {
        fs::path of;        // the work name, absolute
        fs::path full;      // the private name, absolute
        std::string asked;  // the work name as it was asked for
        std::string name;   // the private name in the same form
    };

    static fs::path Full(const std::string& name) { return AbsolutePath(name); }

    // Whether a file or a link holds the name.
    static bool Present(const fs::path& full) {
        struct stat st;
        return ::lstat(full.c_str(), &st) == 0;
    }

    bool isPrivate(const fs::path& full) const {
        return std::any_of(privates_.begin(), privates_.end(), [&](const Private& q) { return q.full == full; });
    }

    std::vector<Held>::iterator find(const fs::path& full) {
        return std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.full == full; });
    }

    Held* held(const fs::path& full) {
        const auto it = find(full);
        return it == held_.end() ? nullptr : &*it;
    }

    // Takes the name `full` for this run: false when a file holds it that is
    // not a work file an earlier run left free (for a private name, any
    // file).
    bool take(const fs::path& full, bool privateName) {
        const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat st;
            const bool stamped = ::fstat(fd, &st) == 0;
            ::close(fd);
            held_.push_back({full, stamped ? st.st_ino : 0, stamped ? st.st_dev : 0, -1});
            return true;
        }
        // Nothing can be made under the name (the folder cannot be written,
        // or is gone): the work is written there nonetheless, so that the
        // write fails and says which file it could not make.
        if (errno != EEXIST) {
            held_.push_back({full, 0, 0, -1});
            return true;
        }
        if (privateName) return false;
        const int lock = TakeRecordedWorkFile(full.string());
        if (lock < 0) return false;
        held_.push_back({full, 0, 0, lock});
        return true;
    }

    // The name is no longer held: its file was deleted.
    void drop(const fs::path& full) {
        const auto it = find(full);
        if (it == held_.end()) return;
        if (it->lock >= 0) ::close(it->lock);
        held_.erase(it);
    }

    std::vector<Held> held_;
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

void RemoveWorkFile(const std::string& name) { WorkFiles().remove(name); }

void RemoveWorkPath(const std::string& path) { WorkFiles().removePath(path); }

void GiveBackWorkPath(const std::string& path) { WorkFiles().giveBack(path); }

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

// Where a result name is a symbolic link, the place it leads to, which the
// words before it are about: "（<target> へのリンク）"; empty for a name that
// is no link, and for a loop of links, which leads nowhere but stays.
std::string LinkNote(const std::string& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return {};
    const std::string file = LinkedFile(path);
    if (fs::is_symlink(file, ec)) return {};
    return "（" + fs::path(file).lexically_normal().string() + " へのリンク）";
}

}  // namespace

WriteTarget WriteTargetOf(const std::string& path) {
    std::error_code ec;
    // A link is told by what it leads to, where the writers put the file: a
    // folder behind it holds the name, and one that leads nowhere leaves the
    // file to be made where it points. A loop of links stays there as it is.
    const std::string file = LinkedFile(path);
    const fs::file_status there = fs::symlink_status(file, ec);
    if (fs::is_directory(there)) return WriteTarget::FolderHeld;
    if (fs::exists(there)) return WriteTarget::FileThere;
    fs::path folder = fs::path(file).parent_path();
    if (folder.empty()) folder = ".";
    return fs::is_directory(folder, ec) ? WriteTarget::FolderOnly : WriteTarget::NoFolder;
}

std::string_view ByWriteTarget(const std::string& path, std::string_view there, std::string_view held,
                               std::string_view notMade, std::string_view noFolder) {
    switch (WriteTargetOf(path)) {
        case WriteTarget::FileThere: return there;
        case WriteTarget::FolderHeld: return held;
        case WriteTarget::FolderOnly: return notMade;
        case WriteTarget::NoFolder: break;
    }
    return noFolder;
}

std::string CannotWriteMessage(const std::string& path) {
    if (NamesNoFile(path)) return kNoOutputNameMessage;
    if (StartFolderWorkFile(path)) return WorkFileNotMadeMessage(path);
    return std::string(ByWriteTarget(path, kCannotWriteText, kFolderHeldText, kCannotMakeText, kNoFolderText)) + path +
           LinkNote(path);
}

std::string StartFolderWriteMessage(const std::string& path) {
    if (StartFolderWorkFile(path)) return WorkFileNotMadeMessage(path);
    // Nothing there: the folder cannot take the file, whether it is missing
    // or not writable; either way another start folder is the remedy.
    constexpr std::string_view kNotMade =
        "ファイルを作れません．このプログラムは決まった名前のファイルを起動したフォルダに置きます．書き込めるフォルダから"
        "起動するか，そのフォルダを書き込めるようにしてください：";
    const std::string_view words = ByWriteTarget(
        path,
        "ファイルに書き込めません．ファイルは元のままです．このプログラムは決まった名前のファイルを起動したフォルダに"
        "置きます．書き込めるフォルダから起動するか，そのフォルダとファイルを書き込めるようにしてください：",
        "ファイルを作れません．その名前のフォルダがあります．このプログラムは決まった名前のファイルを起動したフォルダに"
        "置きます．そのフォルダを移すか，別のフォルダから起動してください：",
        kNotMade, kNotMade);
    return std::string(words) + AbsolutePath(path) + LinkNote(path);
}

void PassThroughHeaderWork(const std::string& header) {
    if (!OwnWorkFile(kHeaderWork)) return;
    {
        TextWriter w(kHeaderWork);
        w.writeLine(header);
        w.commit();
    }
    RemoveWorkPath(kHeaderWork);
}

std::string OneLine(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

std::string TypedTextFault(std::string_view text) {
    if (FieldTextNeedsQuotes(text)) {
        if (text.find('"') != std::string_view::npos)
            return "カンマか改行を含む文字と \" で始まる文字には \" を使えません";
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            const bool lf = c == '\n' && i > 0 && text[i - 1] == '\r';
            if ((c == '\r' && !crlf) || (c == '\n' && !lf)) return "改行は CR LF のほかは使えません";
            if (crlf && i > 0 && text[i - 1] == ',') return "改行の直前にカンマは使えません";
        }
    }
    // The conversion writes "?" for a character without a Shift_JIS form (a
    // "?" byte is never part of a two-byte character).
    if (!IsAscii(text)) {
        const std::string sjis = Utf8ToSjis(text);
        if (std::count(sjis.begin(), sjis.end(), '?') != std::count(text.begin(), text.end(), '?'))
            return "Shift_JIS にない文字は使えません";
    }
    return {};
}

std::string TypedTextMessage(std::string_view box, std::string_view text) {
    const std::string fault = TypedTextFault(text);
    if (fault.empty()) return {};
    std::string m = "「";
    m += box;
    m += "」の文字はファイルから読み戻せません（" + fault + "）：";
    m += text;
    return m;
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
