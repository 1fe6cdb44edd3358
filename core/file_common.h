// Pieces shared by the file routines of core/: messages for files that cannot
// be opened or written, and the trimmed copy of a file read as it is made.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/field_reader.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/feedback.h"
#include "core/run_status.h"

namespace tv {

// The last part of a path: the file's name without its folders.
std::string FileNameOf(const std::string& path);

// A file to read that cannot be opened, named; a path that names no file
// (an empty name box) asks for a name instead (kNoInputNameMessage).
std::string CannotOpenMessage(const std::string& path);

// The refusal of a result or log whose name names no file: an empty name, one
// of nothing but blanks (BlankOnly: spaces, tabs, full-width blanks), or a
// folder as a window joins it with an empty name box ("folder/").
inline constexpr const char* kNoOutputNameMessage = "書き出すファイルの名前を入れてください";
// The same for a file to read.
inline constexpr const char* kNoInputNameMessage = "読み込むファイルの名前を入れてください";
// Whether `path` names no file (kNoOutputNameMessage).
bool NamesNoFile(const std::string& path);

// What stands where a file is to be written: a file (or anything else but a
// folder) of that name, which a failed write leaves as it was; a folder of
// that name, so that no file can be made there; no file, in a folder that is
// there; no file, and no folder of that path either.
enum class WriteTarget { FileThere, FolderHeld, FolderOnly, NoFolder };
WriteTarget WriteTargetOf(const std::string& path);
// The one of four texts that tells what stands at `path` (WriteTargetOf):
// `there` where a file of that name is, `held` where a folder holds the name,
// `notMade` where nothing is in a folder that is, `noFolder` where the folder
// is not there either. Every refusal of a file that cannot be written picks
// its words through here.
std::string_view ByWriteTarget(const std::string& path, std::string_view there, std::string_view held,
                               std::string_view notMade, std::string_view noFolder);

// A file named by the user (a result, a log) that cannot be written, with
// what to do and its name: where a file of that name is there, that it stays
// as it was (every writer writes beside its target and replaces it only once
// complete, kCannotWriteText); where a folder holds the name, that the file
// cannot be made for it (kFolderHeldText); where nothing is, that it cannot
// be made (kCannotMakeText), or that its folder is not there (kNoFolderText). A path
// that names no file asks for a name instead (kNoOutputNameMessage), and a
// work file of the current folder (IsWorkFile, or a private name of
// WorkPath) gets StartFolderWriteMessage.
std::string CannotWriteMessage(const std::string& path);
// Its words before the path, for a table of texts that fills the name in.
inline constexpr const char* kCannotWriteText =
    "ファイルに書き込めません．ファイルは元のままです．ファイルとそのフォルダを書き込めるようにするか，別の名前かフォルダに"
    "してください：";
inline constexpr const char* kFolderHeldText =
    "ファイルを作れません．その名前のフォルダがあります．別の名前かフォルダにするか，そのフォルダを移してください：";
inline constexpr const char* kCannotMakeText =
    "ファイルを作れません．そのフォルダを書き込めるようにするか，別の名前かフォルダにしてください：";
inline constexpr const char* kNoFolderText =
    "ファイルを作れません．そのフォルダがありません．フォルダを作るか，別のフォルダにしてください：";
// A file that the program names itself and keeps in the folder it was
// started from (a work file, or a list, log or result of fixed name) that
// cannot be written or made: that the program keeps such files there, what
// to do (start it from a folder the user can write), and the file's full
// path; of a list, log or result that is there, that it stays as it was; of
// a name that a folder holds, that the folder is to be moved.
std::string StartFolderWriteMessage(const std::string& path);

// Whether two paths name one file (links followed; the files need not
// exist).
bool SameFile(const std::string& a, const std::string& b);

// The refusal of a run whose output names a file it reads: the first
// sentence of ReadFileOutputMessage.
inline constexpr const char* kOutputOverInputMessage = "書き出すファイルが読み込むファイルと同じです";
// That sentence, what to do and the output's name; where the output reaches
// the file read under another name (a link, either way), that name too.
std::string ReadFileOutputMessage(const std::string& output, const std::string& input);
// The same for a file that the window took in (TakenFile), which may be the
// one it reads now or one it read before: that the output is a file this
// window has read, what to do, and the names as ReadFileOutputMessage gives
// them.
std::string TakenFileOutputMessage(const std::string& output, const std::string& taken);

// Stops when `output` names one of `inputs` (ReadFileOutputMessage) or a file
// the window at work took in (NoteFileTaken; TakenFileOutputMessage), links
// followed; empty input paths are passed over. Every run that writes a file
// asks this before it opens the output, so a source is never replaced by the
// result made from it.
RunStatus OutputOverInput(const std::string& output, std::initializer_list<std::string> inputs = {});

// Notes that the window at work (the one whose event runs, App::acting) reads
// the file `path`: no result or log of that window may be written over it
// while the window is open. The shared reads note the file they read; a
// window that reads a further file by itself notes it too. Outside a
// window's event nothing is noted.
void NoteFileTaken(const std::string& path);
// Whether `path` names a file the window at work took in, links followed.
// A write-back under way (WriteBackScope) is not counted.
bool IsFileTaken(const std::string& path);
// The file taken in that `path` names, as it was noted; empty when none.
std::string TakenFile(const std::string& path);

// While it lives, the window at work when it was made may write `path`
// although it read it: the runs that extend the file they read (their new
// columns written back) hold one around that write only. `path` is the file
// the data set written was read from, not the name the boxes show at the
// write: a run whose box names another file the window read since it opened
// writes no result over that file. Another window's events, run while the
// write yields, stay bound by their own reads.
class WriteBackScope {
public:
    explicit WriteBackScope(std::string path);
    ~WriteBackScope();
    WriteBackScope(const WriteBackScope&) = delete;
    WriteBackScope& operator=(const WriteBackScope&) = delete;

private:
    const void* window_;
    std::string path_;
};

// The check of every result file and saved log before anything is written:
// a target that names no file (NamesNoFile) is refused asking for a name, a
// work name (IsWorkFile, or `work`) with WorkFileOutputMessage, a file the
// run reads or the window took in as OutputOverInput refuses it.
RunStatus OutputTargetCheck(const std::string& target, std::initializer_list<std::string> inputs = {},
                            const std::string& work = {});

// Whether a path names one of the work files and logs that the windows write
// in the current folder ("temp1.tmp" to "temp5.tmp", "temp13.tmp" to
// "temp15.tmp", "temp3.csv", "tempA.tmp", "tmp1.bmp", "erpattern.temp.csv",
// the checkers' logs and the dump of a ring with vertical edges in a row) or
// the given work file: the routines replace and delete those, so a user's
// file of such a name can be neither read nor written by a window.
bool IsWorkFile(const std::string& path, const std::string& work = {});
// The refusals of a work name (IsWorkFile with the same `work`) read or
// written: what to do and the name; where the path reaches the work file
// under another name (a link, either way), the work name too.
std::string WorkFileInputMessage(const std::string& path, const std::string& work = {});
std::string WorkFileOutputMessage(const std::string& path, const std::string& work = {});
// The refusal of a run whose fixed-name outputs are held by files that the
// program did not write (OwnWorkFile): those files are neither replaced nor
// deleted. Names every such file of the run at once.
std::string UsersFileHeldMessage(const std::vector<std::string>& paths);

// Whether a routine may write (and then delete) the work file `name`: this
// run holds it, or takes it now. A name that no file holds is taken by
// creating it exclusively (an empty file until the work is written), a name
// that an earlier run's work file holds unchanged (the record of
// core/work_record.h) under a lock on that file; either way no other program
// holds it at the same time. A file of that name that the program did not
// write is a user's (or another program's at work) and is left alone. The
// name stays held until the run deletes its file (RemoveWorkFile,
// RemoveWorkPath) or the program ends.
bool OwnWorkFile(const std::string& name);

// The path a routine writes and deletes for the work file `name`: the name
// itself while it is ours (OwnWorkFile), otherwise a private name beside it,
// taken as a free name is (the work name with the process number and a
// serial number added; the same one for every use of the name in this run),
// so that a user's file of the work name stays as it is. Every write of a
// work name goes through here, and the file is deleted through
// RemoveWorkFile or RemoveWorkPath, which give the name back.
std::string WorkPath(const std::string& name);
// Deletes the work file `name` when it is ours, otherwise the private copy
// that this run made in its place; a user's file stays.
void RemoveWorkFile(const std::string& name);
// Deletes the file at `path`, a path that WorkPath gave (the work name or
// its private name), while this run holds it; another program may take the
// name from then on.
void RemoveWorkPath(const std::string& path);
// Gives the name of `path` (a path that WorkPath gave) back when nothing was
// written there: a work given up before it began leaves no file behind.
void GiveBackWorkPath(const std::string& path);
// The end of the run's work files, when the program ends (and at the latest
// when the process exits): the work files it leaves are recorded so that the
// next runs take them for their own, and the private copies, and the empty
// files that took names never written, are deleted.
void EndWorkFiles();

// The header line of a table as the readers pass it through the work file
// "temp4.tmp": written there and deleted again, when the work file is ours.
void PassThroughHeaderWork(const std::string& header);

// The copy of a text without trailing commas made piece by piece: each line
// (ended by CR LF, LF or a lone CR, the last one needing no line end) without
// the commas at its end and ended by CR LF; the bytes are unchanged otherwise.
class LineTrimmer {
public:
    // Appends the copy of the next piece [p, e) of the text to out.
    void trim(const char* p, const char* e, std::string& out);
    // Ends the text: the line end of a last line that has none.
    void finish(std::string& out);
    void reset() { *this = LineTrimmer{}; }
    // Lines made so far.
    long long lines() const { return lines_; }

private:
    std::size_t commas_ = 0;  // commas at the end of the line so far
    bool midLine_ = false;    // bytes of a line not ended yet
    bool afterCr_ = false;    // the last piece ended with CR
    long long lines_ = 0;
};

// A text file read as its copy without trailing commas: each line (ended by
// CR LF, LF or a lone CR, the last one needing no line end) comes without the
// commas at its end and ends with CR LF; the bytes are unchanged otherwise.
// The copy is made piece by piece as it is read, so it costs no memory and
// no work file.
class TrimmedFile : public ByteSource {
public:
    TrimmedFile() = default;
    ~TrimmedFile() override;
    TrimmedFile(const TrimmedFile&) = delete;
    TrimmedFile& operator=(const TrimmedFile&) = delete;

    // False when the file cannot be opened; opening again starts over.
    bool open(const std::string& path);
    std::size_t read(char* out, std::size_t n) override;
    long long sizeBound() const override { return 2 * size_ + 2; }
    // The length the trimmed text is expected to have in all: exact once
    // the file is read to its end, before that the file's size scaled by
    // what the copy kept of the bytes read so far.
    long long expectedSize() const;
    // A read error (the copy ended early).
    bool failed() const { return error_; }
    // Lines made so far.
    long long lines() const { return trimmer_.lines(); }

private:
    bool make();

    std::FILE* f_ = nullptr;
    long long size_ = 0;
    std::vector<char> in_;
    std::string out_;
    std::size_t at_ = 0;  // bytes of out_ already read
    LineTrimmer trimmer_;
    bool done_ = true;
    bool error_ = false;
    long long fileRead_ = 0;  // bytes of the file read
    long long made_ = 0;      // bytes of the copy made
};

// A header name as the header line can hold it: the header is read as one
// line, so a line end inside a name (only a broken file can bring one) is
// written as a blank.
std::string OneLine(std::string_view name);

// Appends a comma-separated text field (FieldText) and the comma.
inline void AppendTextField(std::string& out, std::string_view text) {
    AppendFieldText(out, text);
    out.push_back(',');
}

// Why a text typed for a cell (a value, a figure name, a comment line) would
// not read back as typed from the field FieldText makes of it: "" when every
// read gives it back. Blanks at the ends of a text written without quotes
// are not counted: every read drops them around a field, as around a name.
// The faults:
//  - a double quote in a text that is written quoted (one that holds a comma
//    or a line end, or begins with a double quote): the quote would end the
//    field;
//  - a line end other than CR LF, or a comma right before a line end: the
//    reads take every line end as CR LF and drop the commas that end a line;
//  - a character without a Shift_JIS form, which the file holds as "?". (A
//    character that has one reads back in the form of the file's code page:
//    the wave dash "〜" as the full-width tilde "～".)
std::string TypedTextFault(std::string_view text);
// The refusal of a text typed into the box `box` that would not read back:
// "「<box>」の文字はファイルから読み戻せません（<fault>）：<text>"; "" when it
// reads back.
std::string TypedTextMessage(std::string_view box, std::string_view text);

}  // namespace tv
