/*
 * Reads byte ranges of one file at given offsets, so that several readers can share one
 * descriptor. ReadOnlyFile reads with pread, which never moves the file offset. TrimmedSlice turns
 * a range [from, to) into its trimmed copy through LineTrimmer, and AfterLineFeed finds where the
 * next line begins. SliceBufferPool hands SliceBuffers out and takes them back under a mutex, and
 * SliceReadThreads picks one thread below 4 MiB and up to eight threads above.
 */
#include "core/file_slices.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace tv {

ReadOnlyFile::ReadOnlyFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

long long ReadOnlyFile::regularSize() const {
    struct stat st;
    // -1 when the file did not open, stat fails or it is no regular file.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

long long ReadOnlyFile::readAt(char* out, std::size_t n, long long at) const {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t k = ::pread(fd_, out + got, n - got, static_cast<off_t>(at) + static_cast<off_t>(got));
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return -1;
        // End of file: the count returned is then less than n.
        if (k == 0) break;
        got += static_cast<std::size_t>(k);
    }
    return static_cast<long long>(got);
}

void TrimmedSlice::open(long long from, long long to) {
    pos_ = from;
    to_ = to;
    // At least one byte even for an empty range, at most kSlicePiece; the buffer only grows across
    // opens.
    const auto piece = static_cast<std::size_t>(std::clamp<long long>(to - from, 1, kSlicePiece));
    if (in_.size() < piece) in_.resize(piece);
    // Each LF may become CR LF, doubling a piece, and finish adds at most two bytes.
    out_.reserve(2 * in_.size() + 2);
    out_.clear();
    at_ = 0;
    trimmer_.reset();
    done_ = error_ = false;
}

std::size_t TrimmedSlice::read(char* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n && (at_ < out_.size() || make())) {
        const std::size_t k = out_.copy(out + got, n - got, at_);
        at_ += k;
        got += k;
    }
    return got;
}

bool TrimmedSlice::make() {
    out_.clear();
    at_ = 0;
    // A piece of only trailing commas yields no bytes yet, so reading goes on until bytes come out
    // or the range ends.
    while (out_.empty()) {
        if (done_) return false;
        const std::size_t want = static_cast<std::size_t>(std::min<long long>(to_ - pos_, in_.size()));
        const long long n = want > 0 ? f_.readAt(in_.data(), want, pos_) : 0;
        if (n <= 0) {
            // Stopping before to_ (a failed read, or a file that shrank) is an error; want 0 means
            // pos_ reached to_ and is not.
            error_ = n < 0 || pos_ < to_;
            done_ = true;
            trimmer_.finish(out_);
            return !out_.empty();
        }
        pos_ += n;
        trimmer_.trim(in_.data(), in_.data() + n, out_);
    }
    return true;
}

long long AfterLineFeed(const ReadOnlyFile& f, long long from, long long size) {
    std::vector<char> buf(1 << 16);
    for (long long at = std::max(0LL, from); at < size;) {
        const long long n = f.readAt(buf.data(), buf.size(), at);
        if (n <= 0) return size;
        if (const void* lf = std::memchr(buf.data(), '\n', static_cast<std::size_t>(n)))
            return at + (static_cast<const char*>(lf) - buf.data()) + 1;
        at += n;
    }
    return size;
}

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // hardware_concurrency may give 0; the affinity count replaces it when known, and the clamp
    // keeps 1 to 8.
    unsigned n = std::thread::hardware_concurrency();
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
    return std::clamp(n, 1u, 8u);
}

unsigned SliceReadThreads(long long bytes) { return bytes >= (4 << 20) ? UsableCores() : 1; }

std::unique_ptr<SliceBuffers> SliceBufferPool::take() {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!free_.empty()) {
            std::unique_ptr<SliceBuffers> b = std::move(free_.back());
            free_.pop_back();
            return b;
        }
    }
    // A new buffer is made outside the lock, so other takers are not held up.
    return std::make_unique<SliceBuffers>(file_);
}

void SliceBufferPool::give(std::unique_ptr<SliceBuffers> b) {
    std::lock_guard<std::mutex> lock(m_);
    free_.push_back(std::move(b));
}

}  // namespace tv
