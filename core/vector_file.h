// Vector files: the checker, the reader, the writer, the trailing-comma copy
// and the trimmed copy.
//
// Every routine returns a RunStatus: done, or stopped with the message the
// window shows (the caller then abandons its operation). The routines never
// show a message themselves: warnings after which the read goes on (repeated
// figure names, crossing edges) are notices of the context's Feedback, and
// the routines yield through it. No input ends the program. Files that a
// routine replaces are written beside the target and renamed over it, so a
// failure midway leaves the target as it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/vector_data.h"
#include "core/vector_texts.h"

namespace tv {

// What a file routine needs of the calling window.
struct FileContext {
    // The window's missing-value text.
    std::string missvalue = "null";
    // The window's Feedback (LabelFeedback, WindowFeedback): progress texts,
    // yields and the notices of the figure checks; empty: silent.
    Feedback progress;
    // Asked before each figure's check: true skips the rest of the checks
    // (a window's Check100, which the user may tick while they run); empty:
    // the checks run.
    std::function<bool()> skipChecks;
    // The words of the checker's and the reader's messages and log lines;
    // null: the Japanese ones.
    const VectorFileTexts* texts = nullptr;
};

// The table a context or an option names: the Japanese one when null.
inline const VectorFileTexts& TextsOrJapanese(const VectorFileTexts* texts) {
    return texts ? *texts : JapaneseVectorTexts();
}

// Work files and logs of the system, in the current directory.
inline constexpr const char* kVectorLog = "VectorFileSize.log";
inline constexpr const char* kRasterLog = "RasterFileSize.log";
inline constexpr const char* kHeaderWork = "temp4.tmp";
inline constexpr const char* kTrimWork = "temp3.tmp";

// Checks a (trailing-comma free) vector file and returns its size figures.
// Keeps the log "VectorFileSize.log" after a failure, deletes it when the
// file passes. Yields once per figure through `feedback`. Its messages and
// log lines are in the words of `texts` (Japanese when null).
RunStatus VectorFileSize(const std::string& filename, VectorSize& size, const Feedback& feedback,
                         const VectorFileTexts* texts = nullptr);

// Reads a checked file into d (dimensioned here from size), then, unless
// ctx.skipChecks says so, warns of repeated figure names and crossing edges
// (notices of ctx.progress). Feedback: " n %" per figure, then "Checking  n %".
RunStatus VectorFileRead(const std::string& filename, VectorData& d, const VectorSize& size, const FileContext& ctx);

// The check, the read and the figure checks of the two routines above, over
// a reader opened by the caller (a file read as its trimmed copy,
// TrimmedFile). The check and the read tell nothing: each returns the message
// that stopped it ("" when the text passes or d holds the figures); the check
// names `filename` in its messages and deletes the log when the text passes.
// The figure checks warn as VectorFileRead does.
class FieldReader;
std::string VectorCheckText(FieldReader& r, const std::string& filename, VectorSize& size,
                            const Feedback& feedback = {}, const VectorFileTexts* texts = nullptr);
std::string VectorReadText(FieldReader& r, VectorData& d, const VectorSize& size, const FileContext& ctx);
void VectorFigureChecks(VectorData& d, const FileContext& ctx);
// The check and the read in one pass over the reader, for a text that passes
// both (the usual case): true with d as VectorReadText fills it after the
// check, and nothing told; the log is deleted as by the check. False when the
// text fails either, or has a header line with quotes or bytes outside ASCII:
// d is then to be read again by the two routines above, which tell why. The
// progress goes by the bytes read instead of the figures: r reads `text`,
// whose expected length is the whole.
class TrimmedFile;
bool VectorCheckAndReadText(FieldReader& r, const TrimmedFile& text, VectorData& d, const FileContext& ctx);

// The same read straight from the file at `path`, split at line starts into
// slices of about `sliceBytes` (0: by the file's size and the threads) read
// on up to `threads` threads (0: the cores this process may use): a first
// pass counts each slice's figures, parts and nodes, so that d's tables are
// sized once, and a second reads each slice straight into its own range of
// them. True with d as VectorCheckAndReadText gives it for the file's
// trimmed copy; false when that read would fail, and also when a split
// cannot be shown to fall between two figures (a figure over several lines
// across a split, a quoted field ending a slice, a type or comment over
// more than one line): the file is then to be read as one stream, which
// tells why. The progress shows every percentage from the first figure's on,
// by the bytes of the slices read, then 100.
bool VectorCheckAndReadSlices(const std::string& path, VectorData& d, const FileContext& ctx, long long sliceBytes = 0,
                              unsigned threads = 0);
// The threads worth reading a file of `bytes` in slices on: 1 (read it as a
// stream) for a small file, where starting them costs more than they save,
// or on a single core; else the cores this process may use (at most 8).
unsigned VectorReadThreads(long long bytes);

// The message refusing a new variable's name that stands, in any letter
// case, for a column of the figure structure ("type$", "name$", "NodeNum",
// "x1", "y1", "x2", ...), "" for a name that may be used. Windows ask it of
// the names the user types for new variables; the writer itself refuses only
// "type$", which the reader takes for the start of the structure (files that
// hold an attribute "name$" or "x1" read back as they were).
std::string StructureNameMessage(std::string_view name);

// "図形 j（name）の<what>が数値になりません：<text>　ファイルは書き出していません":
// the refusal of a figure whose coordinate or value is no finite number.
std::string FigureNotFiniteMessage(int j, std::string_view name, std::string_view what, std::string_view text);

// Why d cannot be written so that the readers take it back ("" when it can):
// an attribute named "type$" in any letter case, a coordinate
// that is not a finite number (the figure named), or an attribute value
// holding the number text of one (" Inf", "-Inf", " NaN").
std::string VectorWriteFault(const VectorData& d);

// Writes d as a vector file (every header and figure field followed by ",",
// lines ended by CR LF). Values equal to ctx.missvalue are written empty and
// become the empty text in d as well. Stops when the file cannot be written,
// and before anything is written when the file is one the window at work read
// (OutputOverInput) or VectorWriteFault finds a fault.
// Yields once per figure through ctx.progress.
RunStatus VectorFileWrite(const std::string& filename, VectorData& d, const FileContext& ctx);

// Appends the record of figure j as the writer writes it, without its line
// end: every attribute value as held, type, name, count and geometry, each
// followed by ",".
void AppendFigureRecord(std::string& out, const VectorData& d, int j);

// Copies a text file line by line, dropping the commas at the end of each
// line; every line of the copy ends with CR LF. Byte-exact otherwise. A
// source that is a work file (IsWorkFile, or fileto itself) is refused with a
// message: the read would replace and delete it.
RunStatus filecomma(const std::string& filefrom, const std::string& fileto);

// A target that is a work file (IsWorkFile, or work itself) or a file the
// window at work read (OutputTargetCheck) is refused (with its message)
// before anything is written; done otherwise.
RunStatus CheckWorkTarget(const std::string& work, const std::string& target);

// The copy step of the trimmed copy: work file to target with trailing commas
// removed, yielding once per line through `feedback`, then the work file is
// deleted. A target that is not there afterwards is a failure.
RunStatus TrimmedCopy(const std::string& work, const std::string& target, const Feedback& feedback);
// The whole trimmed copy of a vector data set: VectorFileWrite to the work
// file ("temp3.tmp"), the copy over the target, the work file deleted.
RunStatus TrimmedCopy(VectorData& d, const std::string& target, const FileContext& ctx,
                      const std::string& work = kTrimWork);

// Reads the first field of a file (the file type), "" when it has none;
// false when the file cannot be opened.
bool ReadFirstField(const std::string& filename, std::string& field);

}  // namespace tv
