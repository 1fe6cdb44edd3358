// Pieces shared by the file routines of core/: messages for files that cannot
// be opened or written, and a byte-exact line reader.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/numform.h"
#include "core/progress_ticker.h"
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
