// Pieces shared by the file routines of core/: messages for files that cannot
// be opened or written, a byte-exact line reader, and the progress ticker.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/numform.h"
#include "platform/progress.h"

namespace tv {

std::string CannotOpenMessage(const std::string& path);
std::string CannotWriteMessage(const std::string& path);

// Whether two paths name one file (links followed; the files need not
// exist).
bool SameFile(const std::string& a, const std::string& b);

// Whether a path names one of the work files and logs that the windows write
// in the current folder ("temp1.tmp" to "temp4.tmp", the checkers' logs) or
// the given work file: the routines replace and delete those, so a user's
// file of such a name can be neither read nor written by a window.
bool IsWorkFile(const std::string& path, const std::string& work = {});
std::string WorkFileInputMessage(const std::string& path);
std::string WorkFileOutputMessage(const std::string& path);

// Whether a routine may write (and then delete) the work file `name`: it is
// not there, or this run of the program wrote it. A file of that name that
// was there before is a user's and is left alone.
bool OwnWorkFile(const std::string& name);

// Reads a file line by line as raw bytes (no conversion). A line ends at
// CR LF, LF or a lone CR; the last line needs no line end.
class RawLineReader {
public:
    ~RawLineReader();
    bool open(const std::string& path);
    // False at the end of the file.
    bool next(std::string_view& line);
    bool failed() const;

private:
    std::FILE* f_ = nullptr;
    std::vector<char> buf_;
    std::size_t beg_ = 0, end_ = 0;
    bool done_ = false;
    bool error_ = false;
    bool skipLf_ = false;
    bool fill();
};

// Shows "<prefix><percentage in number text><suffix>" through the window's
// progress, but only when the text changes; yields on every tick either way,
// so the window stays as responsive as with a new text per record.
class ProgressTicker {
public:
    ProgressTicker(const Progress& p, std::string prefix, std::string suffix)
        : p_(p), prefix_(std::move(prefix)), suffix_(std::move(suffix)) {}
    void tick(int pct);

private:
    const Progress& p_;
    std::string prefix_, suffix_;
    int last_ = -0x7fffffff;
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

}  // namespace tv
