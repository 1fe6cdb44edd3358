// Work split among the processor's cores. Items are independent pieces of
// one job (columns of a grid, trials of a fit, blocks of rows of a file);
// whatever must happen in order (progress texts, the choice among results,
// writing) is done on the calling thread, item after item, so the results do
// not depend on how many threads took part.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tv {

// Threads worth starting for a job of about `work` simple operations: one
// below two million, else as many as the cores (at most 8).
inline unsigned WorkerThreads(double work) {
    if (work < 2e6) return 1;
    return std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
}

// The threads a caller asked for (above 0), else WorkerThreads(work).
inline unsigned WorkerThreads(int requested, double work) {
    return requested > 0 ? static_cast<unsigned>(requested) : WorkerThreads(work);
}

// Calls work(k) for every item k = from..to on up to `threads` threads, each
// taking the next item not yet taken (so a thread held up by the system
// delays the job by one item at most), and then(k) on the calling thread in
// the order of k, each as soon as work(k) and every earlier then() are done.
// The calling thread takes items too while the next then() waits. then()
// returns false to stop: no item after that one is started or handed to
// then(), and the call returns false. With `ahead` above 0, items are worked
// on only up to `ahead` beyond the one waiting for then() (which bounds what
// the items hold) and the calling thread only hands items to then(). With
// one thread everything runs on the calling thread, item after item.
template <class Work, class Then>
bool ParallelOrdered(int from, int to, unsigned threads, Work work, Then then, int ahead = 0) {
    if (to < from) return true;
    threads = std::min<unsigned>(threads, static_cast<unsigned>(to - from + 1));
    if (threads <= 1) {
        for (int k = from; k <= to; ++k) {
            work(k);
            if (!then(k)) return false;
        }
        return true;
    }
    std::mutex m;
    std::condition_variable doneCv, roomCv;
    std::vector<char> done(static_cast<std::size_t>(to - from + 1), 0);
    int handed = from - 1;  // last item given to then()
    bool stop = false;
    std::atomic<int> next{from};
    const auto run = [&](int k) {
        work(k);
        {
            std::lock_guard<std::mutex> lock(m);
            done[static_cast<std::size_t>(k - from)] = 1;
        }
        doneCv.notify_one();
    };
    const auto worker = [&] {
        for (;;) {
            const int k = next++;
            if (k > to) return;
            {
                std::unique_lock<std::mutex> lock(m);
                if (ahead > 0) roomCv.wait(lock, [&] { return stop || k <= handed + 1 + ahead; });
                if (stop) return;
            }
            run(k);
        }
    };
    const unsigned workers = ahead > 0 ? threads : threads - 1;
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (unsigned t = 0; t < workers; ++t) pool.emplace_back(worker);
    bool completed = true;
    for (int k = from; k <= to; ++k) {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m);
                if (done[static_cast<std::size_t>(k - from)]) break;
                if (ahead > 0 || next.load() > to) {
                    doneCv.wait(lock, [&] { return done[static_cast<std::size_t>(k - from)] != 0; });
                    break;
                }
            }
            const int j = next++;
            if (j <= to) run(j);
        }
        const bool goOn = then(k);
        {
            std::lock_guard<std::mutex> lock(m);
            handed = k;
            if (!goOn) stop = true;
        }
        roomCv.notify_all();
        if (!goOn) {
            completed = false;
            break;
        }
    }
    for (std::thread& t : pool) t.join();
    return completed;
}

// Calls produce(c) on the calling thread for the chunks c = 0..chunks-1 in
// order, and work(c, i) for the items i = 0..itemsOf(c)-1 of every produced
// chunk on up to `threads` threads, the calling thread among them while it
// has nothing to produce. At most `slots` chunks are in hand at a time:
// produce(c) waits until every item of chunk c - slots is done, so chunk c
// may reuse that chunk's memory (slot c % slots). Returns when every item is
// done. Chunks are produced while earlier ones are worked on, without a
// pause of all threads between chunks.
template <class Produce, class ItemsOf, class Work>
void ParallelPipeline(int chunks, int slots, unsigned threads, Produce produce, ItemsOf itemsOf, Work work) {
    if (chunks <= 0) return;
    std::mutex m;
    std::condition_variable cv;
    int produced = 0;                                         // chunks produced so far
    int takeChunk = 0, takeItem = 0;                          // the next item not yet taken
    std::vector<int> left(static_cast<std::size_t>(chunks));  // items of each chunk not yet done
    for (int c = 0; c < chunks; ++c) left[static_cast<std::size_t>(c)] = itemsOf(c);
    int complete = 0;  // chunks whose items are all done, from the first on
    const auto advance = [&] {
        while (complete < chunks && left[static_cast<std::size_t>(complete)] == 0) ++complete;
    };
    advance();
    // Takes the next produced item (under the lock): false when there is none.
    const auto take = [&](int& c, int& i) {
        while (takeChunk < produced && takeItem >= itemsOf(takeChunk)) {
            ++takeChunk;
            takeItem = 0;
        }
        if (takeChunk >= produced) return false;
        c = takeChunk;
        i = takeItem++;
        return true;
    };
    const auto run = [&](int c, int i) {
        work(c, i);
        {
            std::lock_guard<std::mutex> lock(m);
            --left[static_cast<std::size_t>(c)];
            advance();
        }
        cv.notify_all();
    };
    const auto worker = [&] {
        for (;;) {
            int c = 0, i = 0;
            bool got = false;
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] {
                    got = take(c, i);
                    return got || produced == chunks;
                });
                if (!got) return;
            }
            run(c, i);
        }
    };
    std::vector<std::thread> pool;
    const unsigned workers = threads > 1 ? threads - 1 : 0;
    pool.reserve(workers);
    for (unsigned t = 0; t < workers; ++t) pool.emplace_back(worker);
    // Chunk c has room once chunk c - slots is done; after the last chunk
    // the calling thread works until every item is done.
    const auto room = [&](int c) { return c < chunks ? c - slots < complete : complete >= chunks; };
    for (int c = 0; c <= chunks; ++c) {
        for (;;) {
            int wc = 0, wi = 0;
            bool got = false;
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] {
                    if (room(c)) return true;
                    got = take(wc, wi);
                    return got;
                });
                if (!got) break;
            }
            run(wc, wi);
        }
        if (c == chunks) break;
        produce(c);
        {
            std::lock_guard<std::mutex> lock(m);
            produced = c + 1;
        }
        cv.notify_all();
    }
    for (std::thread& t : pool) t.join();
}

// Calls fn(k) for every k = from..to on up to `threads` threads.
template <class Fn>
void ParallelFor(int from, int to, unsigned threads, Fn fn) {
    ParallelOrdered(from, to, threads, fn, [](int) { return true; });
}

}  // namespace tv
