// Text files of the system: Shift_JIS (code page 932) on disk, UTF-8 inside.
// The conversion happens here and nowhere else.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace tv {

// Whether a text holds only ASCII bytes, which read the same in Shift_JIS and
// UTF-8 and need no conversion.
inline bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Shift_JIS bytes to UTF-8. A byte that is not part of a Shift_JIS character
// becomes the code point U+DC00 + byte (shown as a replacement character),
// which Utf8ToSjis turns back into that byte: texts read from a file are
// written back byte for byte.
std::string SjisToUtf8(std::string_view sjis);
// UTF-8 to Shift_JIS; the code points above become their bytes again, other
// characters without a Shift_JIS form become "?".
std::string Utf8ToSjis(std::string_view utf8);

// Joins a folder path and a file name as the windows do ("folder" "/" "name").
// A folder that already ends with "/" gives "//", which opens the same file.
// A name typed as a full path ("/data/out.csv") names its file by itself and
// is used as it stands, whatever the folder.
std::string JoinPath(const std::string& folder, const std::string& name);

bool FileExists(const std::string& path);
bool RemoveFile(const std::string& path);

// The file that a path names, with symbolic links followed to their target
// (which need not exist): where a writer puts the file it writes under
// `path`. A chain of links is followed for at most 40 steps; a loop stops
// there, on a link.
std::string LinkedFile(const std::string& path);

// Reads a text file line by line, converting each line to UTF-8. A line ends
// at LF, CR LF or a lone CR; the last line needs no line end.
class TextReader {
public:
    TextReader() = default;
    explicit TextReader(const std::string& path) { open(path); }
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    bool open(const std::string& path);
    bool isOpen() const { return f_ != nullptr; }
    void close();
    // False at the end of the file.
    bool readLine(std::string& line);
    bool eof();
    // Bytes read so far and the file's size, for progress.
    long long position() const { return pos_; }
    long long size() const { return size_; }

private:
    bool fill();
    std::FILE* f_ = nullptr;
    std::string buf_;
    std::size_t at_ = 0;
    long long pos_ = 0;
    long long size_ = 0;
    bool eof_ = false;
    std::string raw_;
};

// Writes a text file, converting UTF-8 to Shift_JIS. The text goes to a work
// file beside the target, which replaces the target only when commit()
// succeeds, so a failure midway never leaves the target half-written.
// Without commit() (an error, an exception) the target stays as it was.
// Several writers that must replace their files together commit through
// CommitAll.
// A symbolic link is written through (its target is replaced, the link
// stays); a replaced file keeps its permission bits; open() refuses a folder
// of the name and a file that the user may not write or that is read-only.
class TextWriter {
public:
    TextWriter() = default;
    explicit TextWriter(const std::string& path) { open(path); }
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Line end written by writeLine: CR LF, as the system's files have.
    static constexpr const char* kLineEnd = "\r\n";

    bool open(const std::string& path);
    bool isOpen() const { return f_ != nullptr; }
    void write(std::string_view utf8);
    void writeLine(std::string_view utf8);
    void writeLine() { write(kLineEnd); }
    // Writes bytes unchanged (already Shift_JIS or binary).
    void writeRaw(std::string_view bytes);
    // Flushes the bytes written so far to the work file; false when any
    // write failed (the disk is full), so that a caller writing two files
    // can commit both or neither.
    bool flush();
    // Flushes and renames over the target; false (target unchanged) on failure.
    bool commit();
    // Drops the work file; the target is unchanged.
    void abandon();
    bool failed() const { return failed_; }
    const std::string& path() const { return path_; }

    friend bool CommitAll(std::span<TextWriter* const> writers);

private:
    // Flushes and closes the work file; false when a write failed or none
    // was open (failed() then tells so too).
    bool closeFile();

    std::FILE* f_ = nullptr;
    std::string path_;
    std::string target_;  // path_ with symbolic links followed
    std::string tmp_;
    bool failed_ = false;
    bool ascii_ = true;
};

// Commits several writers together, all or none: every work file is
// completed first, and only then do they replace their targets one after the
// other; when a later replacement fails, the targets replaced before it are
// put back as they were (through a second link to each, kept beside it until
// the end, where the file system takes one) and a new one is removed. False,
// with every work file gone and the writer that failed telling failed(), when
// any of them failed.
bool CommitAll(std::span<TextWriter* const> writers);
// The writer of `writers` that failed (failed()), the first of them; null
// when none did. After a CommitAll that returned false, the file to name.
const TextWriter* FailedWriter(std::span<TextWriter* const> writers);

// Copies a file byte for byte through a work file and rename; false on failure.
bool CopyFileAtomic(const std::string& from, const std::string& to);

}  // namespace tv
