// Clearing the large pages of the readers' tables ahead of their filling.
// The tables themselves come from core/zeroed_memory.h.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "core/zeroed_memory.h"

namespace tv {

// Clears the fresh pages of tables ahead of the code that fills them, on a
// thread of its own: the system clears a page at its first write, which
// otherwise holds up the writer (on a virtual machine, often for longer than
// the writing itself). The tables are those that AllocateZeroed maps on the
// calling thread while a Collect of this object lives; they are expected to
// be filled from the front, each at the same pace. fill(filled, end) says
// that each table is filled to the fraction `filled` of its size and is
// expected to be filled to `end` in all: the whole 2 MB pages a little ahead
// of the filling (a fifth of the table, at least two pages) are made ready,
// but none past `end`, so memory grows only as far as the caller expects
// the tables to be filled. A table freed meanwhile is left alone from then
// on. Only a matter of speed: the tables' contents are the same whether or
// not their pages were made ready.
class PageFaulter {
public:
    PageFaulter() = default;
    ~PageFaulter();
    PageFaulter(const PageFaulter&) = delete;
    PageFaulter& operator=(const PageFaulter&) = delete;

    class Collect {
    public:
        explicit Collect(PageFaulter& f);
        ~Collect();
        Collect(const Collect&) = delete;
        Collect& operator=(const Collect&) = delete;

    private:
        PageFaulter* previous_;
    };

    // A table collected since the last call is taken in even when the
    // fractions are those of the last call.
    void fill(double filled, double end);
    // The whole pages of the first `fraction` of each table, at once.
    void fill(double fraction) { fill(fraction, fraction); }
    // Waits until the pages asked for so far are ready.
    void wait();
    // Stops the thread; pages not yet made ready are left to the writer.
    void stop();

    // For AllocateZeroed and FreeZeroed (under the tables' lock).
    void addTable(void* p, std::size_t bytes);
    void dropTable(const void* p);

private:
    struct Table {
        char* base;
        std::size_t bytes;
        std::size_t ready = 0;  // bytes made ready from the front
    };
    void run();

    std::vector<Table> tables_;  // under the tables' lock (large_pages.cpp)
    std::mutex m_;
    std::condition_variable cv_, doneCv_;
    double target_ = 0, end_ = 0;     // under m_: the last fill()
    long long asked_ = 0, done_ = 0;  // under m_: fill() calls, and those carried out
    bool stop_ = false;               // under m_
    long long added_ = 0;             // under the tables' lock: tables collected
    long long addedSeen_ = 0;         // under m_: added_ at the last fill()
    bool registered_ = false;
    std::thread thread_;
};

}  // namespace tv
