// Reading a large text file in slices on several threads: the file opened
// once, each slice read as its part of the trimmed copy (LineTrimmer), the
// slice bounds at line starts, and the buffers a thread keeps for its next
// slice. The vector and the raster reads share these.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/field_reader.h"
#include "core/file_common.h"

namespace tv {

// The bytes a slice's read takes from the file at once: small buffers,
// each thread's own, kept in the processor's cache.
constexpr long long kSlicePiece = 1 << 16;

// A file descriptor closed when it goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int fd() const { return fd_; }
    // The size of a regular file; -1 when it is none or cannot be asked.
    long long regularSize() const;
    // Up to n bytes from offset `at` (fewer only at the file's end); -1 on an error.
    long long readAt(char* out, std::size_t n, long long at) const;

private:
    int fd_;
};

// The bytes [from, to) of a file read as their trimmed copy (LineTrimmer). A
// slice that starts just after a LF is the part of the whole file's copy
// from that line on: the copy starts each line afresh.
class TrimmedSlice : public ByteSource {
public:
    TrimmedSlice(const ReadOnlyFile& f, long long from, long long to) : f_(f) { open(from, to); }
    // Starts over on the bytes [from, to), keeping the buffers.
    void open(long long from, long long to);
    std::size_t read(char* out, std::size_t n) override;
    long long sizeBound() const override { return 2 * (to_ - pos_) + 2; }
    // A read error, or the file ended before the slice did.
    bool failed() const { return error_; }

private:
    bool make();

    const ReadOnlyFile& f_;
    long long pos_ = 0, to_ = 0;
    std::vector<char> in_;
    std::string out_;
    std::size_t at_ = 0;
    LineTrimmer trimmer_;
    bool done_ = false;
    bool error_ = false;
};

// The offset just after the first LF at or after `from` (`size` when none).
long long AfterLineFeed(const ReadOnlyFile& f, long long from, long long size);

// The cores this process may run on (at most 8).
unsigned UsableCores();
// The threads worth reading a file of `bytes` in slices on: 1 (read it as a
// stream) for a small file, where starting them costs more than they save,
// or on a single core; else UsableCores().
unsigned SliceReadThreads(long long bytes);

// Reads the bytes [from, to) of `file` into `buf` piece by piece (pieces as
// large as `buf` allows, grown for a longer line) and calls lines(p, e) for
// each run [p, e) of whole lines (e just after a LF) and, at the end,
// last(p, e) for a last line without a line end. The `pad` bytes after e
// are readable and zero. Either call returns false to stop; false then, and
// when the file cannot be read.
template <class Lines, class Last>
bool ForEachLineRun(const ReadOnlyFile& file, long long from, long long to, std::vector<char>& buf, std::size_t pad,
                    Lines&& lines, Last&& last) {
    if (const auto piece = static_cast<std::size_t>(std::min<long long>(to - from, kSlicePiece)) + 1 + pad;
        buf.size() < piece)
        buf.resize(piece);
    std::size_t kept = 0;  // bytes of an unfinished line at the buffer's start
    for (long long at = from; at < to;) {
        if (kept + pad >= buf.size()) buf.resize(2 * buf.size());
        const long long want = std::min<long long>(to - at, static_cast<long long>(buf.size() - pad - kept));
        const long long n = file.readAt(buf.data() + kept, static_cast<std::size_t>(want), at);
        if (n <= 0) return false;
        at += n;
        const char* p = buf.data();
        char* e = buf.data() + kept + n;
        std::memset(e, 0, pad);
        if (const char* lf = static_cast<const char*>(memrchr(p, '\n', static_cast<std::size_t>(e - p)))) {
            if (!lines(p, lf + 1)) return false;
            p = lf + 1;
        }
        kept = static_cast<std::size_t>(e - p);
        std::memmove(buf.data(), p, kept);
    }
    if (kept == 0) return true;
    std::memset(buf.data() + kept, 0, pad);
    return last(buf.data(), buf.data() + kept);
}

// The same line by line: line(p, e) for each line [p, e) without its LF.
template <class Line>
bool ForEachLine(const ReadOnlyFile& file, long long from, long long to, std::vector<char>& buf, std::size_t pad,
                 Line&& line) {
    const auto run = [&](const char* p, const char* e) {
        for (const char* lf; (lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p))));
             p = lf + 1)
            if (!line(p, lf)) return false;
        return true;
    };
    return ForEachLineRun(file, from, to, buf, pad, run, line);
}

// The buffers of a slice's read, kept for the next slice a thread takes:
// a fresh buffer costs a page fault for every 4 kB of it.
struct SliceBuffers {
    explicit SliceBuffers(const ReadOnlyFile& file) : text(file, 0, 0) {}
    TrimmedSlice text;
    FieldReader reader;
    std::vector<char> lines;
};

class SliceBufferPool {
public:
    explicit SliceBufferPool(const ReadOnlyFile& file) : file_(file) {}
    std::unique_ptr<SliceBuffers> take();
    void give(std::unique_ptr<SliceBuffers> b);

private:
    const ReadOnlyFile& file_;
    std::mutex m_;
    std::vector<std::unique_ptr<SliceBuffers>> free_;
};

}  // namespace tv
