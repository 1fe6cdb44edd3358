// The field reader of the system's text files: FieldReader (a file read as a
// sequence of comma-separated fields) and SplitLine (one line by the same
// rules). Fields that hold numbers are read with the forms of core/numform.h.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/numform.h"

namespace tv {

// The fields of one line (given without its line end) by the rules of
// FieldReader, as if the line were read from a file: "a,b" gives a and b,
// "a,b," gives a, b and an empty field, "" gives one empty field.
std::vector<std::string> SplitLine(std::string_view line);

class FieldReader;
// The fields of the next line of a file read by `r` (a line end inside double
// quotes does not end it; a blank line gives one empty field), as UTF-8;
// false at the end of the file.
bool NextRecord(FieldReader& r, std::vector<std::string>& fields);

// Reads a text file of the system as a sequence of comma-separated fields:
//  - a field ends at a comma or a line end (CR LF, LF or a lone CR); the
//    separator is consumed;
//  - blanks (space, tab) around an unquoted field are dropped;
//  - a field that begins with a double quote runs to the next double quote;
//    the quotes are dropped, commas and line ends between them belong to the
//    field, and anything after the closing quote up to the separator is
//    skipped;
//  - two separators in a row give an empty field; a blank line is one empty
//    field; the file's end ends the last field.
// The file is read in chunks (memory stays small whatever its size). Fields
// come back as raw bytes (Shift_JIS) or converted to UTF-8.
namespace detail {
// A table of byte classes for scans: the i-th byte of `bytes` has class
// i + 1, every other byte 0.
struct ByteClasses {
    unsigned char is[256] = {};
    constexpr explicit ByteClasses(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            is[static_cast<unsigned char>(bytes[i])] = static_cast<unsigned char>(i + 1);
    }
};
// Not 0 for the bytes that end an unquoted field: ',', CR, LF.
inline constexpr ByteClasses kFieldSeparators(",\r\n");
}  // namespace detail

// Bytes that a FieldReader reads other than straight from a file of its own
// (a file's trimmed copy, made as it is read: TrimmedFile).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to n bytes into out; 0 at the end.
    virtual std::size_t read(char* out, std::size_t n) = 0;
    // Never fewer than the bytes the stream holds in all.
    virtual long long sizeBound() const = 0;
};

class FieldReader {
public:
    FieldReader() = default;
    ~FieldReader();
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    // False when the file cannot be opened (missing, a folder, no permission).
    bool open(const std::string& path);
    // Reads the fields of a stream, which must outlive the reading; size()
    // is then the stream's sizeBound(). `chunk`: the most it reads at once.
    void open(ByteSource& source, std::size_t chunk = std::size_t{1} << 20);
    bool isOpen() const { return f_ != nullptr || src_ != nullptr; }
    void close();

    // True when no field is left: the position is at the end of the file.
    // (After "...200\r\n" nothing is left; after "...200\r\n\r\n" one empty
    // field is.)
    bool eof();

    // Next field as UTF-8 text. False (and an empty text) at the end.
    bool next(std::string& utf8);
    // Next field as raw file bytes; the view lives until the next call.
    inline bool nextRaw(std::string_view& raw);
    // Whether the field read last ended its line: its separator was a line
    // end, or the file ended after it (a quoted line end inside it does not
    // count). The raster reader looks for a row in its line only when the
    // row starts one.
    bool endedLine() const { return lineEnd_; }
    // Whether the field read last was quoted (it began with a double quote):
    // readers that tell a text from a number by its quotes ask this.
    bool quoted() const { return quoted_; }
    // Skips one field; false at the end.
    bool skip() {
        std::string_view raw;
        return nextRaw(raw);
    }
    // Next field read as a number (FieldNumber); false at the end.
    bool nextNumber(double& v) {
        std::string_view raw;
        if (!nextRaw(raw)) {
            v = 0;
            return false;
        }
        v = FieldNumber(raw);
        return true;
    }

    // The raw bytes from the position up to the next line end, converted to
    // UTF-8; the line end is consumed. False when at the end of the file.
    bool restOfLine(std::string& utf8);

    // For a scan of whole lines (the raster reader's rows): the unread bytes
    // as the buffer holds them, topped up to the look-ahead first; empty
    // while a line end is half read. The kScanPad bytes after the view's end
    // may be read too (they are the buffer's, whatever they hold).
    static constexpr std::size_t kScanPad = 16;
    std::string_view buffered();
    // Consumes the first n bytes of buffered(), which end just after an LF,
    // as reading the fields of those lines would.
    void consumeLines(std::size_t n) {
        cur_ += n;
        lineEnd_ = true;
    }

    // Bytes consumed so far and the file's size.
    long long position() const { return base_ + (cur_ - buf_.data()); }
    long long size() const { return size_; }

private:
    // Bytes kept ahead of the position, so that a field is nearly always
    // whole in the buffer and the scan needs no refill checks.
    static constexpr std::ptrdiff_t kLookahead = 1 << 16;

    bool refill();
    void settle();
    bool atEnd();
    const char* afterSeparator(const char* p);
    std::size_t findFrom(std::size_t from, bool quote);
    bool nextRawSlow(std::string_view& out);

    std::FILE* f_ = nullptr;
    ByteSource* src_ = nullptr;  // read instead of f_ when set
    std::vector<char> buf_;      // the data in [buf_.data(), lim_); *lim_ is a ',' sentinel
    const char* cur_ = nullptr;  // the position
    const char* lim_ = nullptr;
    long long base_ = 0;  // file offset of buf_[0]
    long long size_ = 0;
    bool fileDone_ = true;
    bool pendingLf_ = false;  // a CR ended the data: skip an LF that follows
    bool lineEnd_ = false;    // endedLine()
    bool quoted_ = false;     // quoted()
};

// The common case inline: an unquoted field whole in the buffer.
inline bool FieldReader::nextRaw(std::string_view& raw) {
    const char* p = cur_;
    if (lim_ - p >= kLookahead && !pendingLf_) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != '"') {
            const char* s = p;
            while (!detail::kFieldSeparators.is[static_cast<unsigned char>(*p)]) ++p;
            if (lim_ - p >= 2) {
                const char* t = p;
                while (t > s && (t[-1] == ' ' || t[-1] == '\t')) --t;
                raw = std::string_view(s, static_cast<std::size_t>(t - s));
                lineEnd_ = *p != ',';
                quoted_ = false;
                cur_ = (p[0] == '\r' && p[1] == '\n') ? p + 2 : p + 1;
                return true;
            }
        }
    }
    return nextRawSlow(raw);
}

}  // namespace tv
