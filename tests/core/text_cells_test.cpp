// The arena of long texts as it grows past the heap into a mapping of its own
// and moves: every text read back byte for byte, texts copied from the
// container itself at the moment it grows, compaction and copies of a grown
// container. Run for the 8-byte and the 4-byte cells.
#include "core/text_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tv {
namespace {

// A long text (never held in a cell) of 4 to 60 bytes made from n: any byte,
// zero included, so a copy cut short or shifted shows.
std::string LongText(std::uint64_t n) {
    std::uint64_t x = n * 0x9E3779B97F4A7C15ull + 1;
    const std::size_t len = 4 + static_cast<std::size_t>(x % 57);
    std::string s(len, '\0');
    for (std::size_t k = 0; k < len; ++k) {
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        s[k] = static_cast<char>(x >> 56);
    }
    // Never the one long text a narrow cell holds inline.
    if (s == "null") s += '!';
    return s;
}

template <typename Cells>
class TextArenaTest : public ::testing::Test {
protected:
    void expectSame(const Cells& c, const std::vector<std::string>& want, const char* where) {
        ASSERT_EQ(c.size(), want.size()) << where;
        for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(c.get(i), want[i]) << where << " cell " << i;
    }
};
using CellKinds = ::testing::Types<TextCells, NarrowTextCells>;
TYPED_TEST_SUITE(TextArenaTest, CellKinds);

// Filled well past the heap and through several moves of its mapping,
// every text comes back whole; a copy and a cleared and refilled container
// do too.
TYPED_TEST(TextArenaTest, GrowsPastTheHeapKeepingEveryText) {
    TypeParam c;
    std::vector<std::string> want;
    std::size_t grown = 0, last = c.memoryBytes();
    while (c.memoryBytes() < (24u << 20)) {
        want.push_back(LongText(want.size()));
        c.push_back(want.back());
        if (c.memoryBytes() != last) ++grown;
        last = c.memoryBytes();
    }
    EXPECT_GT(grown, 10u);
    this->expectSame(c, want, "grown");
    TypeParam copy = c;
    this->expectSame(copy, want, "copy");
    TypeParam assigned;
    assigned.push_back(LongText(1000000));
    assigned = copy;
    this->expectSame(assigned, want, "assigned");
    c.clear();
    for (std::size_t i = 0; i < 1000; ++i) c.push_back(want[i]);
    for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(c.get(i), want[i]) << i;
    this->expectSame(copy, want, "copy after the clear");
}

// A text taken from the container itself (push_back(get(j)) and
// set(i, get(j))) while the arena grows and moves under it, then texts
// replaced until the arena is compacted, and grown again after that.
TYPED_TEST(TextArenaTest, CopiesFromItselfWhileItMoves) {
    TypeParam c;
    std::vector<std::string> want;
    for (std::uint64_t n = 0; n < 16; ++n) {
        want.push_back(LongText(n));
        c.push_back(want.back());
    }
    std::uint64_t x = 12345;
    auto next = [&x](std::size_t below) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>((x >> 33) % below);
    };
    std::size_t pushGrew = 0, setGrew = 0;
    while (c.memoryBytes() < (24u << 20)) {
        const std::size_t before = c.memoryBytes();
        const std::size_t j = next(want.size());
        if (next(3)) {
            c.push_back(c.get(j));
            want.push_back(want[j]);
            if (c.memoryBytes() > before) ++pushGrew;
        } else {
            const std::size_t i = next(want.size());
            c.set(i, c.get(j));
            want[i] = want[j];
            if (c.memoryBytes() > before) ++setGrew;
        }
    }
    // Both kinds of copy met the arena's growth, on the heap and mapped.
    EXPECT_GT(pushGrew, 3u);
    EXPECT_GT(setGrew, 3u);
    this->expectSame(c, want, "copied");

    // Replacing every text many times leaves most of the arena dead: it is
    // compacted, and the texts stay right.
    const std::size_t grownBytes = c.memoryBytes();
    for (int round = 0; round < 4; ++round)
        for (std::size_t i = 0; i < want.size(); ++i) {
            want[i] = LongText(want.size() * (round + 1) + i);
            c.set(i, want[i]);
        }
    this->expectSame(c, want, "replaced");
    EXPECT_LT(c.memoryBytes(), 2 * grownBytes);

    // Grown again from the compacted arena, copies from itself included.
    const std::size_t from = want.size();
    for (std::size_t n = 0; n < from; ++n) {
        const std::size_t j = next(want.size());
        c.push_back(c.get(j));
        want.push_back(want[j]);
    }
    this->expectSame(c, want, "grown after compaction");
}

// Texts whose length lies around the one-byte length of the arena (254,
// 255, 256) and far past it, each replaced by each other, by a copy of
// another cell and by a part of itself.
TYPED_TEST(TextArenaTest, LengthsAroundTheOneByteLength) {
    std::vector<std::string> texts;
    for (std::size_t len : {4, 5, 7, 8, 9, 12, 253, 254, 255, 256, 257, 300, 65535, 65536, 300000}) {
        std::string t;
        for (std::uint64_t n = 0; t.size() < len; ++n) t += LongText(len * 1000 + n);
        t.resize(len);
        if (t == "null") t = "nul!";
        texts.push_back(t);
    }
    TypeParam c;
    for (const std::string& t : texts) c.push_back(t);
    std::vector<std::string> want = texts;
    this->expectSame(c, want, "pushed");
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t k = 0; k < texts.size(); ++k) {
            c.set(i, texts[k]);
            ASSERT_EQ(c.get(i), texts[k]) << i << " " << k;
            const std::size_t j = (i + 1) % texts.size();
            c.set(i, c.get(j));
            ASSERT_EQ(c.get(i), want[j]) << i << " " << k;
            c.set(i, c.get(i).substr(1));
            ASSERT_EQ(c.get(i), want[j].substr(1)) << i << " " << k;
            c.set(i, want[i]);
        }
    this->expectSame(c, want, "replaced");
}

// A cell set to (a part of) its own text or to a text of the arena lying
// at its very end, just when the arena is full.
TYPED_TEST(TextArenaTest, SetToItsOwnTextAtTheEdgeOfTheArena) {
    TypeParam c;
    std::vector<std::string> want;
    for (int n = 0; n < 200000; ++n) {
        want.push_back(LongText(static_cast<std::uint64_t>(n)));
        c.push_back(want.back());
        const std::size_t last = want.size() - 1;
        if (n % 7 == 0) {
            c.set(last, c.get(last));
        } else if (n % 7 == 1) {
            const std::string_view t = c.get(last);
            c.set(last, t.substr(1));
            want[last] = want[last].substr(1);
        } else if (n % 7 == 2) {
            c.push_back(c.get(last));
            want.push_back(want[last]);
        }
    }
    this->expectSame(c, want, "set to itself");
}

// Runs of one text appended at once: texts held in the cell (the empty
// text, the longest inline text, "null"), long texts, and a long text of the
// container itself while the arena grows under it; each cell replaced
// afterwards on its own.
TYPED_TEST(TextArenaTest, AppendsRunsOfOneText) {
    TypeParam c;
    std::vector<std::string> want;
    for (std::uint64_t n = 0; n < 8; ++n) {
        want.push_back(LongText(n));
        c.push_back(want.back());
    }
    const std::string inlineMost(TypeParam::kShortMax, 'x');
    for (const std::string& fill : {std::string(), inlineMost, std::string("null"), LongText(77), LongText(78)}) {
        c.append(3000, fill);
        want.insert(want.end(), 3000, fill);
    }
    const std::size_t own = want.size();
    c.append(0, "nothing");
    c.append(100000, c.get(3));
    want.insert(want.end(), 100000, want[3]);
    this->expectSame(c, want, "appended");
    for (std::size_t i = own; i < want.size(); i += 997) {
        want[i] = "r" + std::to_string(i);
        c.set(i, want[i]);
    }
    this->expectSame(c, want, "replaced one by one");
}

}  // namespace
}  // namespace tv
