#include "core/numform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/textfile.h"

namespace tv {

namespace {

// The decimal digits of a rounded value: value = 0.d1d2d3... x 10^(exp10 + 1),
// i.e. d1.d2d3... x 10^exp10, trailing zeros removed.
struct Decimal {
    char digits[24];
    int ndigits = 0;
    int exp10 = 0;
};

// Rounds |v| (finite, non-zero) to at most `sig` significant digits: a double
// to 15, a float (its own shortest text, not that of its double) to 7.
//
// The shortest text that reads back as v comes first. When it has at most
// `sig` digits it is v rounded to `sig` digits. When it is longer, it is
// rounded to `sig` digits itself unless a rounding border (`sig` digits and
// a 5) could lie between it and v: no other decimal of its length or shorter
// lies closer to v, so a border can only coincide with it, which happens
// when it has exactly sig + 1 digits and ends in 5. Only then is the
// conversion at a fixed precision, which rounds v's exact value, needed.
template <typename Real>
Decimal ToDecimal(Real v, int sig) {
    Decimal d;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    char* end = r.ptr;
    // buf: d[.ddd]e(+|-)xx
    char* e = buf + 1;
    d.digits[0] = buf[0];
    d.ndigits = 1;
    if (*e == '.')
        for (++e; *e != 'e'; ++e) d.digits[d.ndigits++] = *e;
    int ex = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, ex);
    if (d.ndigits > sig) {
        if (d.ndigits == sig + 1 && d.digits[sig] == '5') {
            // Too close to call from the short text.
            r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, sig - 1);
            end = r.ptr;
            e = static_cast<char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
            d.ndigits = 0;
            for (char* p = buf; p < e; ++p)
                if (*p >= '0' && *p <= '9') d.digits[d.ndigits++] = *p;
            ex = 0;
            std::from_chars(e + (e[1] == '+' ? 2 : 1), end, ex);
        } else {
            const bool up = d.digits[sig] >= '5';
            d.ndigits = sig;
            if (up) {
                int i = sig - 1;
                while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
                if (i >= 0) {
                    ++d.digits[i];
                } else {
                    // 9.99...9 became 10.00...0.
                    d.digits[0] = '1';
                    ++ex;
                }
            }
        }
    }
    while (d.ndigits > 1 && d.digits[d.ndigits - 1] == '0') --d.ndigits;
    d.exp10 = ex;
    return d;
}

// 10^k as whole numbers, k = 0..18.
constexpr std::uint64_t kWholePow10[] = {1ull,
                                         10ull,
                                         100ull,
                                         1000ull,
                                         10000ull,
                                         100000ull,
                                         1000000ull,
                                         10000000ull,
                                         100000000ull,
                                         1000000000ull,
                                         10000000000ull,
                                         100000000000ull,
                                         1000000000000ull,
                                         10000000000000ull,
                                         100000000000000ull,
                                         1000000000000000ull,
                                         10000000000000000ull,
                                         100000000000000000ull,
                                         1000000000000000000ull};

// v (from 1E-04 to below 1E+15, the values written without an exponent)
// rounded to 15 significant digits in whole-number arithmetic: v is m / 2^s
// exactly, so v x 10^k is m x 10^k / 2^s with m x 10^k below 2^113, and the
// quotient rounds half to even like the conversion at a fixed precision.
// False outside that range (and should the digit count come out wrong): the
// general path decides.
bool Decimal15(double v, Decimal& d) {
    if (!(v >= 1e-4 && v < 1e15)) return false;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int s = 1075 - biased;  // v = m / 2^s, s from 3 to 66 in this range
    // floor(log10 v): floor(b log10 2) for 2^b <= v, or one more. The
    // doubles of 1E-01 .. 1E-04 lie above the powers, so no double falls
    // between a power and its double.
    int e10 = ((biased - 1023) * 78913) >> 18;
    const int next = e10 + 1;
    if (next <= 14) {
        const double power =
            next >= 0 ? static_cast<double>(kWholePow10[next]) : 1.0 / static_cast<double>(kWholePow10[-next]);
        if (v >= power) e10 = next;
    }
    const int k = 14 - e10;
    if (k < 0 || k > 18) return false;
    using Wide = unsigned __int128;
    const Wide x = static_cast<Wide>(m) * kWholePow10[k];
    std::uint64_t q = static_cast<std::uint64_t>(x >> s);
    if (q < kWholePow10[14] || q >= kWholePow10[15]) return false;
    const Wide rest = x & ((Wide{1} << s) - 1);
    const Wide half = Wide{1} << (s - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    if (q == kWholePow10[15]) {
        q = kWholePow10[14];
        ++e10;
    }
    const auto r = std::to_chars(d.digits, d.digits + sizeof d.digits, q);
    d.ndigits = static_cast<int>(r.ptr - d.digits);
    while (d.ndigits > 1 && d.digits[d.ndigits - 1] == '0') --d.ndigits;
    d.exp10 = e10;
    return true;
}

// Appends the unsigned digits in the system's form. bigExp: the exponent from
// which the exponent form is used (15 for doubles, 7 for singles);
// leadingZero: "0.5" (plain form) instead of ".5".
void AppendDecimal(std::string& out, const Decimal& d, int bigExp, bool leadingZero) {
    const int e = d.exp10;
    if (e >= bigExp || e < -4) {
        out.push_back(d.digits[0]);
        if (d.ndigits > 1) {
            out.push_back('.');
            out.append(d.digits + 1, static_cast<std::size_t>(d.ndigits - 1));
        }
        out.push_back('E');
        out.push_back(e < 0 ? '-' : '+');
        int a = e < 0 ? -e : e;
        char eb[8];
        auto r = std::to_chars(eb, eb + sizeof eb, a);
        if (r.ptr - eb < 2) out.push_back('0');
        out.append(eb, static_cast<std::size_t>(r.ptr - eb));
        return;
    }
    if (e >= 0) {
        const int intDigits = e + 1;
        if (d.ndigits <= intDigits) {
            out.append(d.digits, static_cast<std::size_t>(d.ndigits));
            out.append(static_cast<std::size_t>(intDigits - d.ndigits), '0');
        } else {
            out.append(d.digits, static_cast<std::size_t>(intDigits));
            out.push_back('.');
            out.append(d.digits + intDigits, static_cast<std::size_t>(d.ndigits - intDigits));
        }
        return;
    }
    if (leadingZero) out.push_back('0');
    out.push_back('.');
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out.append(d.digits, static_cast<std::size_t>(d.ndigits));
}

// Whole numbers of moderate size are by far the most common (counts,
// percentages): print them without the general conversion.
bool AppendSmallWhole(std::string& out, double v, bool leadingBlank) {
    if (!(v > -1e15 && v < 1e15) || v != std::trunc(v)) return false;
    long long n = static_cast<long long>(v);
    if (n < 0) {
        out.push_back('-');
        n = -n;
    } else if (leadingBlank) {
        out.push_back(' ');
    }
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, n);
    out.append(b, static_cast<std::size_t>(r.ptr - b));
    return true;
}

bool AppendSpecial(std::string& out, double v, bool leadingBlank) {
    if (std::isnan(v)) {
        if (leadingBlank) out.push_back(' ');
        out += "NaN";
        return true;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-Inf" : (leadingBlank ? " Inf" : "Inf");
        return true;
    }
    if (v == 0) {
        out += leadingBlank ? " 0" : "0";
        return true;
    }
    return false;
}

void AppendDouble(std::string& out, double v, bool leadingBlank, bool leadingZero) {
    if (AppendSpecial(out, v, leadingBlank)) return;
    if (AppendSmallWhole(out, v, leadingBlank)) return;
    if (v < 0) {
        out.push_back('-');
        v = -v;
    } else if (leadingBlank) {
        out.push_back(' ');
    }
    Decimal d;
    if (!Decimal15(v, d)) d = ToDecimal(v, 15);
    // Doubles above 1.797693134862315E+308 round up to 15 digits beyond the
    // largest double, a text every reader takes for an overflow: such a value
    // is written as the 15-digit text just below, the nearest that reads back.
    if (d.exp10 == 308 && d.ndigits == 15 && std::memcmp(d.digits, "179769313486232", 15) >= 0)
        std::memcpy(d.digits, "179769313486231", 15);
    AppendDecimal(out, d, 15, leadingZero);
}

void AppendSingle(std::string& out, float f, bool leadingBlank, bool leadingZero) {
    double v = f;
    if (AppendSpecial(out, v, leadingBlank)) return;
    if (v > -1e7 && v < 1e7 && v == std::trunc(v)) {
        AppendSmallWhole(out, v, leadingBlank);
        return;
    }
    if (f < 0) {
        out.push_back('-');
        f = -f;
    } else if (leadingBlank) {
        out.push_back(' ');
    }
    AppendDecimal(out, ToDecimal(f, 7), 7, leadingZero);
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

using detail::kPow10;

// Converts a text that ScanNumber found whole. Overflow gives +-infinity,
// underflow 0 (with its sign).
double ConvertNumber(std::string_view s) {
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Tell overflow from underflow by the exponent's sign.
        std::size_t e = s.find_first_of("eE");
        const bool under = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
        v = under ? 0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        v = 0;
    }
    return neg ? -v : v;
}

// The number at the start of s: its length (0 when s does not begin with
// one) and its value. Grammar: [+-] (digits [. [digits]] | . digits)
// [(e|E) [+-] digits]. Decimals of up to 15 digits without an exponent, the
// usual case, are converted directly: the digits as a whole number divided
// by a power of ten are both exact doubles, so the one division rounds
// correctly.
std::size_t ScanNumber(std::string_view s, double& v) {
    std::size_t i = 0, n = s.size();
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    std::uint64_t m = 0;
    int digits = 0, frac = 0;
    while (i < n && IsDigit(s[i])) {
        m = m * 10 + static_cast<unsigned>(s[i] - '0');
        ++digits;
        ++i;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) {
            m = m * 10 + static_cast<unsigned>(s[i] - '0');
            ++digits;
            ++frac;
            ++i;
        }
    }
    if (digits == 0) return 0;
    bool exponent = false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < n && IsDigit(s[j])) {
            while (j < n && IsDigit(s[j])) ++j;
            i = j;
            exponent = true;
        }
    }
    if (!exponent && digits <= 15) {
        const double x = static_cast<double>(m) / kPow10[frac];
        v = neg ? -x : x;
    } else {
        v = ConvertNumber(s.substr(0, i));
    }
    return i;
}

}  // namespace

// ---------------------------------------------------------------- writing

std::string NumberText(double v) {
    std::string s;
    AppendDouble(s, v, true, false);
    return s;
}

std::string NumberPrint(double v) {
    std::string s;
    AppendDouble(s, v, true, false);
    s.push_back(' ');
    return s;
}

void AppendNumberPrint(std::string& out, double v) {
    AppendDouble(out, v, true, false);
    out.push_back(' ');
}

void AppendNumberText(std::string& out, double v) { AppendDouble(out, v, true, false); }

std::string NumberTextSingle(float v) {
    std::string s;
    AppendSingle(s, v, true, false);
    return s;
}

std::string NumberPrintSingle(float v) {
    std::string s = NumberTextSingle(v);
    s.push_back(' ');
    return s;
}

std::string PlainText(double v) {
    std::string s;
    AppendDouble(s, v, false, true);
    return s;
}

std::string PlainTextSingle(float v) {
    std::string s;
    AppendSingle(s, v, false, true);
    return s;
}

// ---------------------------------------------------------------- reading

bool detail::StrictNumberGeneral(std::string_view text, double& v) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    std::string_view t = text.substr(b, e - b);
    if (t.empty()) return false;
    double x = 0;
    std::size_t n = ScanNumber(t, x);
    if (n != t.size() || std::isinf(x)) return false;
    v = x;
    return true;
}

double LeadingNumber(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && IsBlank(text[b])) ++b;
    double x = 0;
    if (ScanNumber(text.substr(b), x) == 0 || std::isinf(x)) return 0;
    return x;
}

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether t begins with `lower` in any letter case.
bool StartsLower(std::string_view t, std::string_view lower) {
    if (t.size() < lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i)
        if (LowerAscii(t[i]) != lower[i]) return false;
    return true;
}

bool EqualsLower(std::string_view t, std::string_view lower) {
    return t.size() == lower.size() && StartsLower(t, lower);
}

// A text that holds no number at its start (blanks before it skipped): the
// words of a value that is not finite, a sign before them allowed.
bool NonFiniteWord(std::string_view t) {
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    return EqualsLower(t, "nan") || EqualsLower(t, "inf") || EqualsLower(t, "infinity") || StartsLower(t, "nan(");
}

// What follows the number of "1.#INF", "-1.#IND", "1.#QNAN", "1.#SNAN".
bool NonFiniteMark(std::string_view rest) {
    return StartsLower(rest, "#inf") || StartsLower(rest, "#ind") || StartsLower(rest, "#qnan") ||
           StartsLower(rest, "#snan");
}

// Whether a text can stand for a number that is not finite at all: only an
// exponent, a letter of the words, "#" or more digits than the double range
// holds make one. Most values are plain decimals and stop here.
bool MayBeNonFinite(std::string_view t) {
    if (t.size() >= 309) return true;
    for (const char c : t) switch (c) {
            case 'e':
            case 'E':
            case 'n':
            case 'N':
            case 'i':
            case 'I':
            case '#': return true;
            default: break;
        }
    return false;
}

}  // namespace

bool CoordinateNumber(std::string_view text, double& v) {
    std::size_t b = 0;
    while (b < text.size() && IsBlank(text[b])) ++b;
    std::string_view t = text.substr(b);
    double x = 0;
    const std::size_t n = ScanNumber(t, x);
    if (std::isinf(x) || (n < t.size() && t[n] == '#') || (n == 0 && NonFiniteWord(t))) return false;
    v = x;
    return true;
}

bool NonFiniteNumberText(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    const std::string_view t = text.substr(b, e - b);
    if (!MayBeNonFinite(t)) return false;
    double x = 0;
    const std::size_t n = ScanNumber(t, x);
    if (n == 0) return NonFiniteWord(t);
    if (n == t.size()) return std::isinf(x);
    return NonFiniteMark(t.substr(n));
}

double RoundHalfEven(double v) { return std::nearbyint(v); }

std::int64_t RoundHalfEvenInt(double v) {
    if (std::isnan(v)) return 0;
    double r = std::nearbyint(v);
    if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

double Int(double v) { return std::floor(v); }

int Percent(double i, double n) {
    if (!(n > 0)) return 0;
    double p = std::floor(i / n * 100);
    if (!(p > -2e9 && p < 2e9)) return 0;
    return static_cast<int>(p);
}

std::string PercentText(int pct) {
    std::string s;
    AppendNumberText(s, pct);
    s += " %";
    return s;
}

// ---------------------------------------------------------------- texts

bool IsTextVariable(std::string_view name) { return !name.empty() && name.back() == '$'; }

std::string AsciiLower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string NoNumberMessage(std::string_view what) {
    return "「" + std::string(what) + "」には半角の数値を入力してください";
}

bool BlankOnly(std::string_view text) {
    static constexpr std::string_view kWideBlank = "\xE3\x80\x80";  // U+3000
    for (std::size_t i = 0; i < text.size();) {
        if (IsBlank(text[i])) ++i;
        else if (text.substr(i, kWideBlank.size()) == kWideBlank) i += kWideBlank.size();
        else return false;
    }
    return true;
}

bool FieldTextNeedsQuotes(std::string_view text) {
    for (char c : text)
        if (c == ',' || c == '\r' || c == '\n') return true;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i < text.size() && text[i] == '"';
}

void AppendFieldText(std::string& out, std::string_view text) {
    if (!FieldTextNeedsQuotes(text)) {
        out.append(text);
        return;
    }
    out.push_back('"');
    for (char c : text) out.push_back(c == '"' ? '\'' : c);
    out.push_back('"');
}

std::string FieldText(std::string_view text) {
    std::string s;
    AppendFieldText(s, text);
    return s;
}

bool WholeNumberText(const std::string& text, long long& value) {
    double v = 0;
    if (!StrictNumber(text, v) || v != std::floor(v) || std::fabs(v) > 9e15) return false;
    value = static_cast<long long>(v);
    return true;
}

bool RoundedWholeNumber(const std::string& text, long long& value, double limit) {
    double v = 0;
    if (!StrictNumber(text, v) || std::fabs(v) > limit) return false;
    value = static_cast<long long>(RoundHalfEven(v));
    return true;
}

}  // namespace tv
