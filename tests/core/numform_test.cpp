#include "core/field_reader.h"
#include "core/numform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_fixture.h"

namespace tv {
namespace {

struct FormCase {
    double v;
    const char* text;
};

TEST(NumberTextTest, Forms) {
    const FormCase cases[] = {
        {0, " 0"},
        {-0.0, " 0"},
        {3, " 3"},
        {100, " 100"},
        {-5, "-5"},
        {0.5, " .5"},
        {-0.25, "-.25"},
        {10.5, " 10.5"},
        {1234567.891, " 1234567.891"},
        {0.1 + 0.2, " .3"},
        {1.0 / 3, " .333333333333333"},
        {2.0 / 3, " .666666666666667"},
        {-2.0 / 3, "-.666666666666667"},
        {999999999999999.0, " 999999999999999"},
        {99999999999999.95, " 100000000000000"},
        {12345678901234.56, " 12345678901234.6"},
        {9999999999999999.0, " 1E+16"},
        {1e15, " 1E+15"},
        {-1e15, "-1E+15"},
        {1.5e15, " 1.5E+15"},
        {1e25, " 1E+25"},
        {1e300, " 1E+300"},
        {123456789012345678.0, " 1.23456789012346E+17"},
        {0.0001, " .0001"},
        {0.00012345, " .00012345"},
        {0.00001, " 1E-05"},
        {2.5e-7, " 2.5E-07"},
        {-1.5e-10, "-1.5E-10"},
        {1e-300, " 1E-300"},
        {123.456, " 123.456"},
        {0.1, " .1"},
    };
    for (const FormCase& c : cases) {
        EXPECT_EQ(NumberText(c.v), c.text) << c.v;
        EXPECT_EQ(NumberPrint(c.v), std::string(c.text) + " ") << c.v;
    }
}

TEST(NumberTextTest, PlainAndSingleForms) {
    EXPECT_EQ(PlainText(0.5), "0.5");
    EXPECT_EQ(PlainText(-0.25), "-0.25");
    EXPECT_EQ(PlainText(-2), "-2");
    EXPECT_EQ(PlainText(0), "0");
    EXPECT_EQ(PlainText(1e300), "1E+300");
    EXPECT_EQ(PlainText(0.00001), "1E-05");
    EXPECT_EQ(NumberTextSingle(1.0f / 3), " .3333333");
    EXPECT_EQ(NumberTextSingle(12345678.0f), " 1.234568E+07");
    EXPECT_EQ(NumberTextSingle(1234567.0f), " 1234567");
    EXPECT_EQ(NumberTextSingle(0.1f), " .1");
    EXPECT_EQ(NumberTextSingle(-2.5f), "-2.5");
    EXPECT_EQ(PlainTextSingle(0.1f), "0.1");
    EXPECT_EQ(PlainTextSingle(1.0f / 3), "0.3333333");
    EXPECT_EQ(NumberPrintSingle(2), " 2 ");
    EXPECT_EQ(NumberText(std::nan("")), " NaN");
    EXPECT_EQ(NumberText(-INFINITY), "-Inf");
}

// Whatever the double, its text reads back as a double that writes the same
// text again: write, read and write again gives the same bytes.
TEST(NumberTextTest, WriteReadWriteIsStable) {
    std::mt19937_64 gen(12345);
    std::uniform_real_distribution<double> mant(-10, 10);
    std::uniform_int_distribution<int> ex(-320, 300);
    for (int i = 0; i < 200000; ++i) {
        double v = mant(gen) * std::pow(10.0, ex(gen));
        if (i % 4 == 0) v = std::round(v * 1000) / 1000;
        const std::string t = NumberText(v);
        double back = 0;
        ASSERT_TRUE(StrictNumber(t, back)) << t;
        ASSERT_EQ(NumberText(back), t) << v;
        // A value of at most 15 significant digits comes back exactly.
        double again = 0;
        ASSERT_TRUE(StrictNumber(NumberText(back), again));
        ASSERT_EQ(again, back);
    }
}

// The rounding to 15 (7) significant digits as it was first written: the
// shortest text when it is short enough, else a second conversion at a fixed
// precision. The digits (trailing zeros dropped) and the exponent of the
// first digit.
template <typename Real>
std::pair<std::string, int> TwoPassDigits(Real v, int sig) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    char* e = std::find(buf, r.ptr, 'e');
    if (std::count_if(buf, e, [](char c) { return c >= '0' && c <= '9'; }) > sig) {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, sig - 1);
        e = std::find(buf, r.ptr, 'e');
    }
    std::string digits;
    std::copy_if(buf, e, std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int exp = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exp);
    return {digits, exp};
}

// The digits and the exponent of the first digit of a number text in any of
// the system's forms (" 123.4", "-.005", "1.5E+15", "0.25").
std::pair<std::string, int> DigitsOfText(std::string_view t) {
    int exp = 0;
    if (const std::size_t at = t.find('E'); at != std::string_view::npos) {
        exp = std::atoi(std::string(t.substr(at + 1)).c_str());
        t = t.substr(0, at);
    }
    std::string digits;
    int intDigits = 0;
    bool point = false;
    for (char c : t) {
        if (c == '.') point = true;
        if (c < '0' || c > '9') continue;
        digits.push_back(c);
        if (!point) ++intDigits;
    }
    std::size_t lead = 0;
    while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    exp += intDigits - 1 - static_cast<int>(lead);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return {digits, exp};
}

// Every form of every double (and single) rounds to the same digits as the
// two-pass conversion: random bit patterns over the whole range, quotients
// and binary fractions from 1E-04 to 1E+15 (the whole-number rounding),
// decimals of 16 and 17 digits, exact halves at the 16th digit (where the short text
// cannot decide), the borders of the exponent forms, 9.99... carries,
// subnormals and negative zero.
TEST(NumberTextTest, DigitsAsTheTwoPassConversion) {
    std::mt19937_64 gen(47);
    std::vector<double> values = {-0.0,
                                  0.5,
                                  1e15,
                                  1e16,
                                  1e-4,
                                  1e-5,
                                  9.999999999999995e-5,
                                  9.9999999999999995e14,
                                  999999999999999.5,
                                  99999999999999.95,
                                  0.9999999999999995,
                                  123456789012345.5,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  2.2250738585072009e-308,
                                  4.9406564584124654e-320};
    for (double b : {1e-4, 1e15, 1e16, 1.0, 0.1, 1e-300, 1e300}) {
        double lo = b, hi = b;
        for (int k = 0; k < 40; ++k) {
            lo = std::nextafter(lo, 0.0);
            hi = std::nextafter(hi, INFINITY);
            values.push_back(lo);
            values.push_back(hi);
        }
    }
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<long long> whole(100000000000000, 999999999999999);
    std::uniform_int_distribution<int> ex(-320, 300), small(-8, 16);
    for (int i = 0; i < 100000; ++i) {
        double v = std::bit_cast<double>(bits(gen));
        if (!std::isfinite(v)) continue;
        values.push_back(v);
        // A 15-digit whole number and a half, scaled: exactly on a rounding
        // border before the scaling, close to one after it.
        const double half = static_cast<double>(whole(gen)) + 0.5;
        values.push_back(half);
        values.push_back(half * std::pow(10.0, small(gen)));
        values.push_back(static_cast<double>(whole(gen)) / 7 * std::pow(10.0, ex(gen)));
        values.push_back(static_cast<double>(whole(gen)) / 7 * std::pow(10.0, small(gen) - 14));
        values.push_back(std::ldexp(static_cast<double>(whole(gen) | 1), small(gen) * 4 - 60));
    }
    for (double v : values) {
        if (std::fabs(v) >= 1.79769313486231e308) continue;  // clamped, see EndsOfTheRangeReadBack
        const auto want = v == 0 ? std::pair<std::string, int>{"0", 0} : TwoPassDigits(std::fabs(v), 15);
        for (const std::string& t : {NumberText(v), PlainText(v), NumberPrint(v)})
            ASSERT_EQ(DigitsOfText(t), want) << t << " " << v;
        const float f = static_cast<float>(v);
        if (!std::isfinite(f)) continue;
        const auto wantF = f == 0 ? std::pair<std::string, int>{"0", 0} : TwoPassDigits(std::fabs(f), 7);
        ASSERT_EQ(DigitsOfText(NumberTextSingle(f)), wantF) << NumberTextSingle(f) << " " << f;
        ASSERT_EQ(DigitsOfText(PlainTextSingle(f)), wantF) << PlainTextSingle(f) << " " << f;
    }
}

// The ends of the double range: a value whose 15 rounded digits would lie
// above the largest double is written as the text just below, which reads
// back; the smallest magnitudes read back as themselves.
TEST(NumberTextTest, EndsOfTheRangeReadBack) {
    const double top = std::numeric_limits<double>::max();
    const FormCase cases[] = {
        {top, " 1.79769313486231E+308"},
        {-top, "-1.79769313486231E+308"},
        {std::nextafter(top, 0.0), " 1.79769313486231E+308"},
        {1.79769313486231e308, " 1.79769313486231E+308"},
        {1.7976931348623e308, " 1.7976931348623E+308"},
        {1.79769313486229e308, " 1.79769313486229E+308"},
        {std::numeric_limits<double>::denorm_min(), " 5E-324"},
        {1e-310, " 1E-310"},
    };
    for (const FormCase& c : cases) {
        EXPECT_EQ(NumberText(c.v), c.text) << c.v;
        for (const std::string& t : {NumberText(c.v), NumberPrint(c.v), PlainText(c.v)}) {
            double back = 0;
            ASSERT_TRUE(StrictNumber(t, back)) << t;
            EXPECT_TRUE(std::isfinite(back)) << t;
            EXPECT_NE(back, 0) << t;
            EXPECT_TRUE(CoordinateNumber(t, back)) << t;
        }
    }
}

TEST(StrictNumberTest, AcceptsNumbersOnly) {
    struct Case {
        const char* text;
        bool ok;
        double v;
    };
    const Case cases[] = {
        {" 12 ", true, 12},     {"1E+300", true, 1e300}, {"1.5e-3", true, 1.5e-3}, {".5", true, .5},
        {"-.5", true, -.5},     {"5.", true, 5},         {"+3", true, 3},          {"\t7\t", true, 7},
        {" 1E-05", true, 1e-5}, {"", false, 0},          {"   ", false, 0},        {"abc", false, 0},
        {"1e", false, 0},       {"12abc", false, 0},     {"1,5", false, 0},        {"nan", false, 0},
        {"inf", false, 0},      {"1E+400", false, 0},    {"0x10", false, 0},       {"1 2", false, 0},
        {".", false, 0},        {"-", false, 0},         {"null", false, 0},       {"1E-400", true, 0},
    };
    for (const Case& c : cases) {
        double v = -99;
        EXPECT_EQ(StrictNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.text;
        }
    }
}

// Short decimals take an inline path; it must give the general path's double
// bit for bit and leave every other text to it.
TEST(StrictNumberTest, ShortDecimalsAsTheGeneralPath) {
    for (const char* t : {"1.2.3", "--1", "- 1", "1-", "123456789012345", "1234567890123456", ".000000000000001", "-0",
                          " -12.5  ", "0.1", "9007199254740993", "1e5", "12 x"}) {
        double fast = -99, general = -99;
        const bool a = StrictNumber(t, fast);
        const bool b = detail::StrictNumberGeneral(t, general);
        EXPECT_EQ(a, b) << t;
        EXPECT_EQ(std::signbit(fast), std::signbit(general)) << t;
        if (a) {
            EXPECT_EQ(fast, general) << t;
        }
    }
    std::mt19937_64 rng(11);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(rng() % 15);
        const int point = static_cast<int>(rng() % static_cast<unsigned>(digits + 1));
        std::string t = rng() % 2 ? "-" : " ";
        for (int k = 0; k < digits; ++k) {
            if (k == point) t += '.';
            t += static_cast<char>('0' + rng() % 10);
        }
        double fast = 0, general = 0;
        ASSERT_TRUE(StrictNumber(t, fast)) << t;
        ASSERT_TRUE(detail::StrictNumberGeneral(t, general)) << t;
        ASSERT_EQ(fast, general) << t;
    }
}

TEST(StrictNumberTest, LeadingNumberReadsWhatBeginsTheText) {
    struct Case {
        const char* text;
        double v;
    };
    const Case cases[] = {{" 12abc", 12}, {"abc", 0}, {"", 0},       {"1e5x", 1e5}, {"1e", 1},
                          {"-.5", -.5},   {".", 0},   {"1E+400", 0}, {" 3 ", 3},    {"+2.5,", 2.5}};
    for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.v) << c.text;
}

TEST(RoundingTest, HalfToEvenAndInt) {
    const double in[] = {2.5, 3.5, -2.5, 0.5, 1.5, 2.6, -2.6};
    const double out[] = {2, 4, -2, 0, 2, 3, -3};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(RoundHalfEven(in[i]), out[i]) << in[i];
    EXPECT_EQ(RoundHalfEvenInt(2.5), 2);
    EXPECT_EQ(RoundHalfEvenInt(std::nan("")), 0);
    EXPECT_EQ(Int(2.7), 2);
    EXPECT_EQ(Int(-2.3), -3);
    // The percentage is computed in doubles: 29 of 100 gives 28.
    EXPECT_EQ(Percent(29, 100), 28);
    EXPECT_EQ(Percent(50, 100), 50);
    EXPECT_EQ(Percent(1, 0), 0);
    EXPECT_EQ(PercentText(0), " 0 %");
}

TEST(FieldTextTest, QuotesOnlyWhatWouldSplit) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"abc", "abc"},    {" 12", " 12"},           {"a,b", "\"a,b\""},    {"ab\"c", "ab\"c"},
        {"\"x", "\"'x\""}, {"a\r\nb", "\"a\r\nb\""}, {"x\",y", "\"x',y\""}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldText(c.in), c.out) << c.in;
}

TEST(SplitLineTest, Fields) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"a,b", {"a", "b"}},      {"a,b,", {"a", "b", ""}},    {"", {""}},
        {" a , b ", {"a", "b"}},  {"\"a,b\",c", {"a,b", "c"}}, {"\"a\"junk,c", {"a", "c"}},
        {"a,,b", {"a", "", "b"}}, {",,", {"", "", ""}},        {"\"open", {"open"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitLine(c.line), c.fields) << c.line;
}

class FieldReaderTest : public testing::FileTest {};

TEST_F(FieldReaderTest, SplitsFilesByTheFieldRules) {
    struct Case {
        std::string bytes;
        std::vector<std::string> fields;
        std::string ends;    // per field: 'L' when it ended its line, ',' otherwise
        std::string quotes;  // per field: 'Q' when it was quoted, '-' otherwise
    };
    const Case cases[] = {
        {"a,b\r\nc", {"a", "b", "c"}, ",LL", "---"},
        {"a,b,\r\nc", {"a", "b", "", "c"}, ",,LL", "----"},
        {"a\r\n\r\nb", {"a", "", "b"}, "LLL", "---"},
        {"a\nb\rc\r\n", {"a", "b", "c"}, "LLL", "---"},
        {"\"x,\r\ny\",z", {"x,\r\ny", "z"}, ",L", "Q-"},
        {"\"x\r\n\"\r\nz", {"x\r\n", "z"}, "LL", "Q-"},
        {"a,", {"a"}, ",", "-"},
        {"", {}, "", ""},
        {"a\r\n", {"a"}, "L", "-"},
        {"a\r\n\r\n", {"a", ""}, "LL", "--"},
        {"  \"q\" , r ", {"q", "r"}, ",L", "Q-"},
        {" 12 , .5 ,-3", {"12", ".5", "-3"}, ",,L", "---"},
        {"\"\",,\"12\"", {"", "", "12"}, ",,L", "Q-Q"},
    };
    for (const Case& c : cases) {
        WriteRaw("f.txt", c.bytes);
        FieldReader r;
        ASSERT_TRUE(r.open("f.txt"));
        std::vector<std::string> got;
        std::string ends, quotes;
        std::string f;
        while (!r.eof()) {
            ASSERT_TRUE(r.next(f));
            got.push_back(f);
            ends += r.endedLine() ? 'L' : ',';
            quotes += r.quoted() ? 'Q' : '-';
        }
        EXPECT_FALSE(r.next(f));
        EXPECT_EQ(got, c.fields) << c.bytes;
        EXPECT_EQ(ends, c.ends) << c.bytes;
        EXPECT_EQ(quotes, c.quotes) << c.bytes;
    }
}

// Fields that no finite coordinate stands for are refused; every other field
// reads as FieldNumber reads it.
TEST(StrictNumberTest, CoordinateNumber) {
    struct Case {
        const char* text;
        bool ok;
        double v;
    };
    const Case cases[] = {
        {" 12.5 ", true, 12.5}, {"12abc", true, 12},   {"", true, 0},         {"abc", true, 0},
        {"1e308", true, 1e308}, {"1e-400", true, 0},   {"1e400", false, 0},   {"-1E+400", false, 0},
        {"NaN", false, 0},      {" -nan", false, 0},   {"inf", false, 0},     {"+Infinity", false, 0},
        {"1.#INF", false, 0},   {"-1.#IND", false, 0}, {"1.#QNAN", false, 0}, {"info", true, 0},
    };
    for (const Case& c : cases) {
        double v = -7;
        EXPECT_EQ(CoordinateNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.text;
        }
    }
}

TEST_F(FieldReaderTest, ConvertsShiftJisAndReadsLines) {
    WriteSjis("f.txt", "vector\r\n名前,x\r\n 1.5 ,abc\r\n");
    FieldReader r;
    ASSERT_TRUE(r.open("f.txt"));
    std::string s;
    ASSERT_TRUE(r.next(s));
    EXPECT_EQ(s, "vector");
    ASSERT_TRUE(r.restOfLine(s));
    EXPECT_EQ(s, "名前,x");
    double v = -1;
    ASSERT_TRUE(r.nextNumber(v));
    EXPECT_EQ(v, 1.5);
    ASSERT_TRUE(r.nextNumber(v));
    EXPECT_EQ(v, 0);  // a field without a number reads as 0
    EXPECT_TRUE(r.eof());
    EXPECT_FALSE(r.restOfLine(s));
    EXPECT_FALSE(r.open("missing.txt"));
    EXPECT_FALSE(r.open("."));
}

// Fields that straddle the reader's chunks, a CR LF split between chunks,
// and a field longer than a chunk.
TEST_F(FieldReaderTest, ChunkBoundaries) {
    std::string bytes;
    std::vector<std::string> want;
    for (int i = 0; i < 400000; ++i) {
        std::string f = std::to_string(i * 7);
        want.push_back(f);
        // Every 1000th field quoted: whichever path reads a field tells
        // whether it was.
        bytes += i % 1000 == 999 ? "\"" + f + "\"" : f;
        bytes += (i % 3 == 0) ? "\r\n" : (i % 3 == 1 ? "," : "\n");
    }
    std::string big(3 << 20, 'x');
    want.push_back(big);
    bytes += big + "\r\n";
    // Put a CR exactly at the end of the first chunk.
    std::string lead(1048575, 'y');
    bytes = lead + "\r\n" + bytes;
    want.insert(want.begin(), lead);
    WriteRaw("f.txt", bytes);
    FieldReader r;
    ASSERT_TRUE(r.open("f.txt"));
    std::size_t i = 0;
    std::string f;
    while (r.next(f)) {
        ASSERT_LT(i, want.size());
        ASSERT_EQ(f, want[i]) << i;
        // Field i of the generated ones ended its line unless i % 3 == 1.
        if (i > 0 && i <= 400000) {
            ASSERT_EQ(r.endedLine(), (i - 1) % 3 != 1) << i;
            ASSERT_EQ(r.quoted(), (i - 1) % 1000 == 999) << i;
        }
        ++i;
    }
    EXPECT_EQ(i, want.size());
    EXPECT_EQ(r.position(), static_cast<long long>(bytes.size()));
}

}  // namespace
}  // namespace tv
