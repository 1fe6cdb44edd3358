/*
 * Checks category(), which counts a column's distinct value texts into Categories, read back
 * one-based through categtype and categfreq up to categnum. A plain variable name orders the
 * categories by numeric value, with null last, and equal values keep the order first seen. A name
 * ending in $ keeps first-seen order, and case matters. Going over the limit or meeting a
 * non-number fails with a message. The file also checks atn2's angle in [0, 2π) for vectors of any
 * size, and the segment-crossing test.
 */
#include "core/category.h"
#include "kit/category_label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/xross.h"
#include "file_fixture.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace tv {
namespace {

class CategoryTest : public testing::FileTest {
protected:
    bool Run(const std::string& vname, const std::vector<std::string>& values, Categories& out, int maxn,
             Label* label = nullptr) {
        // The accessor is one-based: index i reads values[i - 1]. The views point into the
        // caller's vector, which outlives the call.
        return category(
            vname, static_cast<int>(values.size()),
            [&values](int i) { return std::string_view(values[static_cast<std::size_t>(i - 1)]); }, out, maxn, label);
    }
};

std::vector<std::pair<std::string, int>> Pairs(const Categories& c) {
    std::vector<std::pair<std::string, int>> p;
    for (int i = 1; i <= c.categnum; ++i) p.emplace_back(c.categtype(i), c.categfreq(i));
    return p;
}

TEST_F(CategoryTest, OrderAndCounts) {
    struct Case {
        const char* vname;
        std::vector<std::string> values;
        std::vector<std::pair<std::string, int>> want;
    };
    // "2" and "2.0" stay separate categories, and "-0" comes before "0" only because it was seen
    // first.
    const Case cases[] = {
        {"v", {"3", "1", "3", "null", "2"}, {{"1", 1}, {"2", 1}, {"3", 2}, {"null", 1}}},
        {"v$", {"3", "1", "3", "null", "2"}, {{"3", 2}, {"1", 1}, {"null", 1}, {"2", 1}}},
        {"v", {"2", "2.0", "1"}, {{"1", 1}, {"2", 1}, {"2.0", 1}}},
        {"v", {"null", "null"}, {{"null", 2}}},
        {"v", {}, {}},
        {"v",
         {"1", " 1", "-0", "0", "1E+2", " .5"},
         {{"-0", 1}, {"0", 1}, {" .5", 1}, {"1", 1}, {" 1", 1}, {"1E+2", 1}}},
        {"v$", {"b", "B", "b"}, {{"b", 2}, {"B", 1}}},
    };
    for (const Case& c : cases) {
        Categories out;
        // maxn equals the value count, so the limit never trips; the empty case passes 0.
        ASSERT_TRUE(Run(c.vname, c.values, out, static_cast<int>(c.values.size()))) << c.vname;
        EXPECT_EQ(Pairs(out), c.want);
    }
}

TEST_F(CategoryTest, TooManyAndNotNumbers) {
    Form form("CategoryForm");
    Label label(&form, "Label11");
    label.setCaption("before");
    Categories out;
    // Three distinct values against a limit of 2.
    EXPECT_FALSE(Run("v", {"1", "2", "3"}, out, 2, &label));
    EXPECT_EQ(Shown(), std::vector<std::string>{"カテゴリ数が 2を超えました"});
    EXPECT_EQ(label.caption(), "カテゴリ過多");
    // The count stops at the limit rather than at the number of values seen.
    EXPECT_EQ(out.categnum, 2);

    // Clears the recorded messages so that the next check sees only the next run's output.
    messages.shown.clear();
    label.setCaption("before");
    EXPECT_FALSE(Run("v", {"1", "abc"}, out, 2, &label));
    EXPECT_EQ(Shown(), std::vector<std::string>{"変数 v に数値でない値があります：abc"});
    // A non-number leaves the label's caption as it was.
    EXPECT_EQ(label.caption(), "before");

    // A good run gives the label back its caption.
    EXPECT_TRUE(Run("v", {"1", "2"}, out, 2, &label));
    EXPECT_EQ(label.caption(), "before");
}

TEST_F(CategoryTest, OverAVectorColumn) {
    VectorData d;
    d.setHeader(VectorData::StandardHeader({"h"}, 5), 1);
    for (const char* v : {"5", "4", "5"}) d.setVal(d.addFigure("point", v), 1, v);
    Categories out;
    // The overload reads column 1 of the figure data.
    ASSERT_TRUE(category(d, 1, out, 3, nullptr));
    EXPECT_EQ(Pairs(out), (std::vector<std::pair<std::string, int>>{{"4", 1}, {"5", 2}}));
}

TEST(Atn2Test, Angles) {
    struct Case {
        double x, y, want;
    };
    // Results run over [0, 2π): the fourth quadrant adds 2π, the second and third add π, and (0,
    // 0) gives 0.
    const Case cases[] = {
        {1, 0, 0},
        {0, 1, 1.570796326794895},
        {-1, 0, 3.14159265358979},
        {0, -1, 4.712388980384685},
        {1, -1, -0.7853981633974483 + 6.28318530717958},
        {0, 0, 0},
        {-1, -1, 0.7853981633974483 + 3.14159265358979},
    };
    for (const Case& c : cases) {
        double d = -1;
        atn2(d, c.x, c.y);
        EXPECT_DOUBLE_EQ(d, c.want) << c.x << "," << c.y;
        // The returning form must equal what the out-parameter form writes.
        EXPECT_EQ(atn2(c.x, c.y), d);
    }
    // Exact compares: π here is the 15-digit 3.14159265358979, and 3π/2 is 9.42477796076937 / 2.
    EXPECT_EQ(atn2(-1, 0), 3.14159265358979);
    EXPECT_EQ(atn2(0, -1), 9.42477796076937 / 2);
}

// Every finite vector gets its direction, however large or small: one whose
// squares overflow or vanish points where the same vector of ordinary size
// points, and the axes stay the axes. Only the zero vector gives 0.
TEST(Atn2Test, VectorsOfAnySize) {
    const double max = std::numeric_limits<double>::max(), tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        double x, y;
        double like[2];  // the vector of ordinary size it points as
    };
    const Case cases[] = {
        {1e200, 1e200, {1, 1}},
        {-1e200, 1e200, {-1, 1}},
        {-1e200, -1e200, {-1, -1}},
        {1e200, -1e200, {1, -1}},
        {1e-200, 1e-200, {1, 1}},
        {-1e-200, 1e-200, {-1, 1}},
        {-1e-200, -1e-200, {-1, -1}},
        {1e-200, -1e-200, {1, -1}},
        {std::ldexp(3, 660), std::ldexp(4, 660), {3, 4}},
        {std::ldexp(-3, -700), std::ldexp(4, -700), {-3, 4}},
        {1e200, 0, {1, 0}},
        {0, 1e200, {0, 1}},
        {-1e200, 0, {-1, 0}},
        {0, -1e200, {0, -1}},
        {1e-200, 0, {1, 0}},
        {0, 1e-200, {0, 1}},
        {-1e-200, 0, {-1, 0}},
        {0, -1e-200, {0, -1}},
        {max, max, {1, 1}},
        {-max, max, {-1, 1}},
        {tiny, tiny, {1, 1}},
        {tiny, -tiny, {1, -1}},
        {0, -tiny, {0, -1}},
        {1e300, 1e-300, {1, 0}},
    };
    // Exact compares: scale must not move the angle by even one bit.
    for (const Case& c : cases) EXPECT_EQ(atn2(c.x, c.y), atn2(c.like[0], c.like[1])) << c.x << "," << c.y;
    EXPECT_EQ(atn2(0, 0), 0);
    // Negative zeros count as the zero vector.
    EXPECT_EQ(atn2(-0.0, -0.0), 0);
    // Vectors whose squares are ordinary numbers take the steps unchanged,
    // to the last bit.
    const auto steps = [](double x, double y) {
        const double r = std::sqrt(x * x + y * y);
        if (r == 0) return 0.0;
        const double c = x / r, s = y / r;
        if (c > 0) {
            const double a = std::atan(s / c);
            return a >= 0 ? a : a + 6.28318530717958;
        }
        if (c < 0) return std::atan(s / c) + 3.14159265358979;
        return s > 0 ? 3.14159265358979 / 2 : 9.42477796076937 / 2;
    };
    // The largest squares stay finite: 6.02e153² ≈ 3.6e307, and two of them ≈ 7.3e307, below the
    // double maximum. The smallest, 1e-150², is 1e-300 and still normal.
    const double parts[] = {-7.5e150, -1e20, -3.7, -1, -0.25, -1e-150, 0, 1e-150, 1e-5, 0.1, 1, 2, 1e10, 6.02e153};
    for (double x : parts)
        for (double y : parts) EXPECT_EQ(atn2(x, y), steps(x, y)) << x << "," << y;
}

TEST(XrossTest, Segments) {
    struct Case {
        double a[4], c[4];
        int hit;
    };
    // Touching ends count as crossing; collinear overlap, parallel lines and zero-length segments
    // do not.
    const Case cases[] = {
        {{0, 0, 2, 0}, {1, -1, 1, 1}, 1},  // t = s = 0.5
        {{0, 0, 1, 0}, {1, 0, 1, 1}, 1},   // touching at an end
        {{0, 0, 2, 0}, {1, 0, 3, 0}, 0},   // collinear, overlapping
        {{0, 0, 1, 0}, {2, -1, 2, 1}, 0},  // s = 2
        {{1, 1, 1, 1}, {0, 0, 2, 2}, 0},   // length 0
        {{0, 0, 2, 2}, {1, 1, 1, 1}, 0},   // length 0, second
        {{0, 0, 2, 0}, {1, 0, 1, 5}, 1},   // one ends on the other
        {{0, 0, 1, 1}, {0, 1, 1, 2}, 0},   // parallel
        {{0, 0, 4, 4}, {0, 4, 1, 3}, 0},   // short of the crossing
    };
    for (const Case& c : cases) {
        int hit = -1;
        xross_line_line(hit, c.a[0], c.a[1], c.a[2], c.a[3], c.c[0], c.c[1], c.c[2], c.c[3]);
        EXPECT_EQ(hit, c.hit);
        // Either order gives the same answer.
        xross_line_line(hit, c.c[0], c.c[1], c.c[2], c.c[3], c.a[0], c.a[1], c.a[2], c.a[3]);
        EXPECT_EQ(hit, c.hit);
    }
}

}  // namespace
}  // namespace tv
