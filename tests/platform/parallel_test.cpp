// Work split among threads: then() sees every item in order after its work,
// stopping ends the run, and `ahead` bounds the items in hand.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/parallel.h"

namespace tv {
namespace {

// Each of the three thread counts runs with `ahead` 0 and 2. Work for item k records how far k is
// past the last item then() has handled, and fills in a value that then() checks.
TEST(ParallelOrdered, HandsItemsInOrderAfterTheirWork) {
    for (unsigned threads : {1u, 3u, 8u})
        for (int ahead : {0, 2}) {
            std::vector<int> value(200, 0), seen;
            // `handed` starts at -1, so item 0 counts as one past it. `furthest` keeps the largest
            // such distance seen by any work call.
            std::atomic<int> handed{-1}, furthest{0};
            const bool all = ParallelOrdered(
                0, 199, threads,
                [&](int k) {
                    const int beyond = k - handed.load();
                    int f = furthest.load();
                    // The loop raises `furthest` only when `beyond` is larger. A failed
                    // compare_exchange_weak reloads f, so the loop ends once `furthest` is at
                    // least `beyond`.
                    while (beyond > f && !furthest.compare_exchange_weak(f, beyond)) {
                    }
                    value[static_cast<std::size_t>(k)] = k * k;
                },
                [&](int k) {
                    // If then() ran before the work for k, the value would still be 0 (except for
                    // k = 0), and this check would fail.
                    EXPECT_EQ(value[static_cast<std::size_t>(k)], k * k);
                    seen.push_back(k);
                    handed = k;
                    return true;
                },
                ahead);
            EXPECT_TRUE(all);
            ASSERT_EQ(seen.size(), 200u);
            for (int k = 0; k < 200; ++k) EXPECT_EQ(seen[static_cast<std::size_t>(k)], k);
            // The bound is checked only when `ahead` is nonzero and there are several threads. For
            // example, with `ahead` 2 and `handed` at 5, work may reach item 8 but not 9, so
            // `beyond` is at most 3.
            if (ahead > 0 && threads > 1) {
                EXPECT_LE(furthest.load(), ahead + 1) << threads;
            }
        }
}

// The items run from 5 to 500. then() returns false first at 40, so `seen` holds 5 through 40 (36
// items), and the run as a whole reports false.
TEST(ParallelOrdered, StopsWhereThenSays) {
    for (unsigned threads : {1u, 4u}) {
        std::vector<int> seen;
        const bool all = ParallelOrdered(
            5, 500, threads, [](int) {},
            [&](int k) {
                seen.push_back(k);
                return k < 40;
            });
        EXPECT_FALSE(all);
        ASSERT_EQ(seen.size(), 36u);
        EXPECT_EQ(seen.back(), 40);
    }
    // No items: nothing is called.
    EXPECT_TRUE(ParallelOrdered(
        3, 2, 4, [](int) { ADD_FAILURE(); }, [](int) { return false; }));
}

TEST(ParallelPipeline, WorksEachItemOnceAfterItsChunkWithinTheSlots) {
    for (unsigned threads : {1u, 2u, 6u}) {
        const int chunks = 40, slots = 3;
        const auto itemsOf = [](int c) { return c % 5 == 4 ? 0 : 1 + c % 7; };  // some chunks empty
        std::vector<std::atomic<int>> done(chunks * 8);
        std::vector<char> produced(chunks, 0);
        std::vector<int> order;
        ParallelPipeline(
            chunks, slots, threads,
            [&](int c) {
                order.push_back(c);
                // Chunk c - slots is done: its slot may be used again.
                for (int i = 0; c >= slots && i < itemsOf(c - slots); ++i) {
                    EXPECT_EQ(done[(c - slots) * 8 + i].load(), 1) << c;
                }
                produced[static_cast<std::size_t>(c)] = 1;
            },
            itemsOf,
            [&](int c, int i) {
                EXPECT_TRUE(produced[static_cast<std::size_t>(c)]);
                ++done[c * 8 + i];
            });
        ASSERT_EQ(order.size(), static_cast<std::size_t>(chunks));
        for (int c = 0; c < chunks; ++c) {
            EXPECT_EQ(order[static_cast<std::size_t>(c)], c);
            for (int i = 0; i < 8; ++i) EXPECT_EQ(done[c * 8 + i].load(), i < itemsOf(c) ? 1 : 0) << c << " " << i;
        }
    }
}

}  // namespace
}  // namespace tv
