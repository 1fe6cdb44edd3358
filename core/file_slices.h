// Reading a large text file in slices on several threads: the file opened
// once, each slice read as its part of the trimmed copy (LineTrimmer), the
// slice bounds at line starts, and the buffers a thread keeps for its next
// slice. The vector and the raster reads share these.
#pragma once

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
