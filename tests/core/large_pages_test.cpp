#include "core/large_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace tv {
namespace {

constexpr std::size_t kPage = std::size_t{1} << 21;

// Pages of [p, p + bytes) present in memory.
std::size_t ResidentBytes(const void* p, std::size_t bytes) {
    const std::size_t small = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + small - 1) / small);
    if (::mincore(const_cast<void*>(p), bytes, in.data()) != 0) return 0;
    std::size_t n = 0;
    for (unsigned char c : in) n += (c & 1) ? small : 0;
    return n;
}

// The faulter makes ready the whole large pages a little ahead of the
// filling of each table collected, and nothing past the expected end: a table
// that is never filled further costs no memory. A table freed meanwhile is left alone, tables
// mapped outside a Collect are never touched, and the contents stay zero.
TEST(PageFaulterTest, MakesReadyOnlyWhatIsAsked) {
    constexpr std::size_t kBytes = 8 * kPage;
    PageFaulter f;
    std::vector<char*> tables;
    {
        PageFaulter::Collect collect(f);
        for (int k = 0; k < 3; ++k) tables.push_back(static_cast<char*>(AllocateZeroed(kBytes)));
    }
    char* outside = static_cast<char*>(AllocateZeroed(kBytes));
    for (char* t : tables) ASSERT_NE(t, nullptr);
    ASSERT_NE(outside, nullptr);

    // Filled to `filled` of 8 pages, to be filled to `end`: the whole pages
    // up to two pages ahead of the filling, never past the end.
    const struct {
        double filled, end;
        std::size_t ready;  // bytes of each table made ready
    } steps[] = {
        {0, 0.1, 0}, {0, 0.55, 2 * kPage}, {0.3, 0.55, 4 * kPage}, {0.2, 0.55, 4 * kPage}, {0.5, 1, 6 * kPage}};
    for (const auto& s : steps) {
        f.fill(s.filled, s.end);
        f.wait();
        for (char* t : tables) EXPECT_EQ(ResidentBytes(t, kBytes), s.ready) << s.filled << " " << s.end;
    }
    // The middle table goes (as a table that grows is moved); the others
    // are made ready to the end.
    FreeZeroed(tables[1], kBytes);
    f.fill(1, 1);
    f.wait();
    EXPECT_EQ(ResidentBytes(tables[0], kBytes), kBytes);
    EXPECT_EQ(ResidentBytes(tables[2], kBytes), kBytes);
    EXPECT_EQ(ResidentBytes(outside, kBytes), 0u);
    // A table collected after the last fill is taken in by the next one,
    // even with the same fractions (a reader's table replaced midway).
    char* replaced;
    {
        PageFaulter::Collect collect(f);
        replaced = static_cast<char*>(AllocateZeroed(kBytes));
    }
    ASSERT_NE(replaced, nullptr);
    f.fill(1, 1);
    f.wait();
    EXPECT_EQ(ResidentBytes(replaced, kBytes), kBytes);
    FreeZeroed(replaced, kBytes);
    f.stop();
    const std::vector<char> zero(kBytes, 0);
    EXPECT_EQ(std::memcmp(tables[0], zero.data(), kBytes), 0);
    EXPECT_EQ(std::memcmp(tables[2], zero.data(), kBytes), 0);
    FreeZeroed(tables[0], kBytes);
    FreeZeroed(tables[2], kBytes);
    FreeZeroed(outside, kBytes);
}

}  // namespace
}  // namespace tv
