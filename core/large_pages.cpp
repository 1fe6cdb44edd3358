#include "core/large_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace tv {

namespace {

constexpr std::uintptr_t kLarge = std::uintptr_t{1} << 21;
// Tables from half a large page on are mapped on their own: one large page
// costs far less to clear than 256 faults of 4 kB pages.
constexpr std::size_t kMapped = kLarge / 2;

std::size_t RoundUp(std::size_t bytes) { return (bytes + kLarge - 1) & ~(kLarge - 1); }

// The faulters whose tables may be touched: a table is dropped from them
// under this lock before it is unmapped, and a faulter touches a table only
// while it holds the lock.
std::mutex g_tablesLock;
std::vector<PageFaulter*> g_faulters;
// The faulter collecting the tables this thread maps.
thread_local PageFaulter* t_collecting = nullptr;

// An aligned range of `size` bytes (a multiple of kLarge) mapped with `prot`:
// one large page more is mapped and the block cut down to an aligned one.
void* MapAligned(std::size_t size, int prot, int flags) {
    if (size + kLarge < size) return nullptr;
    void* m = ::mmap(nullptr, size + kLarge, prot, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t from = (a + kLarge - 1) & ~(kLarge - 1);
    if (from > a) ::munmap(m, from - a);
    const std::uintptr_t end = a + size + kLarge;
    if (end > from + size) ::munmap(reinterpret_cast<void*>(from + size), end - (from + size));
    return reinterpret_cast<void*>(from);
}

}  // namespace

void* AllocateZeroed(std::size_t bytes) {
    if (bytes < kMapped) return std::calloc(bytes ? bytes : 1, 1);
    const std::size_t size = RoundUp(bytes);
    if (size < bytes) return nullptr;
    void* m = MapAligned(size, PROT_READ | PROT_WRITE, 0);
    if (!m) return nullptr;
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(m);
    // Only the whole large pages the table fills are advised: a part page at
    // the end stays in 4 kB pages, so a table a little over a page boundary
    // does not hold a whole 2 MB page more once it is written.
    const std::size_t whole = bytes & ~static_cast<std::size_t>(kLarge - 1);
    if (whole) ::madvise(reinterpret_cast<void*>(from), whole, MADV_HUGEPAGE);
    if (t_collecting && whole) {
        std::lock_guard<std::mutex> lock(g_tablesLock);
        t_collecting->addTable(reinterpret_cast<void*>(from), whole);
    }
    return reinterpret_cast<void*>(from);
}

void FreeZeroed(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kMapped) {
        std::free(p);
        return;
    }
    std::lock_guard<std::mutex> lock(g_tablesLock);
    for (PageFaulter* f : g_faulters) f->dropTable(p);
    ::munmap(p, RoundUp(bytes));
}

std::size_t ZeroedRoom(std::size_t bytes) {
    if (bytes < kMapped) return bytes;
    const std::size_t size = RoundUp(bytes);
    return size < bytes ? bytes : size;
}

void* ReallocateZeroed(void* p, std::size_t oldBytes, std::size_t newBytes) {
    if (!p) return AllocateZeroed(newBytes);
    if (newBytes < kMapped) {
        void* q = std::realloc(p, newBytes ? newBytes : 1);
        if (q && newBytes > oldBytes) std::memset(static_cast<char*>(q) + oldBytes, 0, newBytes - oldBytes);
        return q;
    }
    const std::size_t oldSize = oldBytes < kMapped ? 0 : RoundUp(oldBytes);
    const std::size_t size = RoundUp(newBytes);
    if (size < newBytes) return nullptr;
    if (oldSize) {
        if (size <= oldSize) return p;
        // A faulter leaves the block alone from here on: its pages may move.
        {
            std::lock_guard<std::mutex> lock(g_tablesLock);
            for (PageFaulter* f : g_faulters) f->dropTable(p);
        }
        // One region with one advice (the part page AllocateZeroed left out
        // too), so that the pages can move together.
        ::madvise(p, oldSize, MADV_HUGEPAGE);
        // Grown where it lies when the addresses after it are free, else
        // its pages moved to an aligned range reserved for them (an
        // unaligned one would split the large pages).
        if (::mremap(p, oldSize, size, 0) != MAP_FAILED) {
            ::madvise(p, size, MADV_HUGEPAGE);
            return p;
        }
        if (void* to = MapAligned(size, PROT_NONE, MAP_NORESERVE)) {
            void* q = ::mremap(p, oldSize, size, MREMAP_MAYMOVE | MREMAP_FIXED, to);
            if (q != MAP_FAILED) {
                ::madvise(q, size, MADV_HUGEPAGE);
                return q;
            }
            ::munmap(to, size);
        }
    }
    // From the heap to a mapping (or a move refused): copied once.
    void* q = AllocateZeroed(size);
    if (!q) return nullptr;
    std::memcpy(q, p, oldBytes);
    FreeZeroed(p, oldBytes);
    return q;
}

// ------------------------------------------------------------ PageFaulter

PageFaulter::Collect::Collect(PageFaulter& f) : previous_(t_collecting) { t_collecting = &f; }

PageFaulter::Collect::~Collect() { t_collecting = previous_; }

void PageFaulter::addTable(void* p, std::size_t bytes) {
    if (!registered_) {
        g_faulters.push_back(this);
        registered_ = true;
    }
    tables_.push_back({static_cast<char*>(p), bytes});
    ++added_;
}

void PageFaulter::dropTable(const void* p) {
    tables_.erase(std::remove_if(tables_.begin(), tables_.end(), [p](const Table& t) { return t.base == p; }),
                  tables_.end());
}

void PageFaulter::fill(double filled, double end) {
    long long added;
    {
        std::lock_guard<std::mutex> lock(g_tablesLock);
        added = added_;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        if (stop_ || (!(filled > target_) && end == end_ && added == addedSeen_)) return;
        addedSeen_ = added;
        target_ = std::max(target_, std::min(1.0, filled));
        end_ = std::min(1.0, end);
        ++asked_;
    }
    if (!thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(g_tablesLock);
            if (tables_.empty()) return;
        }
        thread_ = std::thread([this] { run(); });
    }
    cv_.notify_one();
}

void PageFaulter::run() {
    long long seen = 0;
    double filled = 0, end = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_);
            cv_.wait(lock, [&] { return stop_ || asked_ > seen; });
            if (stop_) return;
            seen = asked_;
            filled = target_;
            end = end_;
        }
        // The whole large pages a little ahead of the filling (a fifth of
        // the table, at least two large pages), never past the end.
        auto want = [&](const Table& c) {
            const double bytes = static_cast<double>(c.bytes);
            const double ahead = filled * bytes + std::max(2.0 * kLarge, 0.2 * bytes);
            return static_cast<std::size_t>(std::floor(std::min(end * bytes, ahead))) & ~(kLarge - 1);
        };
        // One large page of each table in turn, so that all keep ahead; the
        // tables' lock is held for one page at a time.
        for (std::size_t next = 0;;) {
            {
                std::lock_guard<std::mutex> lock(m_);
                if (stop_) return;
            }
            std::lock_guard<std::mutex> lock(g_tablesLock);
            Table* t = nullptr;
            for (std::size_t k = 0; k < tables_.size() && !t; ++k) {
                Table& c = tables_[(next + k) % tables_.size()];
                if (c.ready < want(c)) {
                    t = &c;
                    next = (next + k + 1) % tables_.size();
                }
            }
            if (!t) break;
            // Without support here the writer clears its pages itself.
            t->ready = ::madvise(t->base + t->ready, kLarge, MADV_POPULATE_WRITE) == 0 ? t->ready + kLarge : t->bytes;
        }
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = seen;
        }
        doneCv_.notify_all();
    }
}

void PageFaulter::wait() {
    std::unique_lock<std::mutex> lock(m_);
    if (!thread_.joinable()) return;
    doneCv_.wait(lock, [&] { return stop_ || done_ >= asked_; });
}

void PageFaulter::stop() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_one();
    doneCv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

PageFaulter::~PageFaulter() {
    stop();
    std::lock_guard<std::mutex> lock(g_tablesLock);
    if (registered_) g_faulters.erase(std::find(g_faulters.begin(), g_faulters.end(), this));
    if (t_collecting == this) t_collecting = nullptr;
}

}  // namespace tv
