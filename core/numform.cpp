#include "core/numform.h"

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

// Rounds |v| (finite, non-zero) to at most `sig` significant digits.
Decimal ToDecimal(double v, int sig) {
    Decimal d;
    char buf[64];
    // The shortest text that reads back as v; when it is short enough it is
    // also v rounded to `sig` digits, and it is much cheaper than a fixed
    // precision conversion.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    char* end = r.ptr;
    char* e = static_cast<char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
    int count = 0;
    for (char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') ++count;
    if (count > sig) {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, sig - 1);
        end = r.ptr;
        e = static_cast<char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
    }
    for (char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') d.digits[d.ndigits++] = *p;
    while (d.ndigits > 1 && d.digits[d.ndigits - 1] == '0') --d.ndigits;
    int ex = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, ex);
    d.exp10 = ex;
    return d;
}

Decimal ToDecimalSingle(float v) {
    Decimal d;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    char* end = r.ptr;
    char* e = static_cast<char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
    int count = 0;
    for (char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') ++count;
    if (count > 7) {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
        end = r.ptr;
        e = static_cast<char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
    }
    for (char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') d.digits[d.ndigits++] = *p;
    while (d.ndigits > 1 && d.digits[d.ndigits - 1] == '0') --d.ndigits;
    int ex = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, ex);
    d.exp10 = ex;
    return d;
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
        out.append(eb, r.ptr);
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
    out.append(b, r.ptr);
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
    AppendDecimal(out, ToDecimal(v, 15), 15, leadingZero);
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
    AppendDecimal(out, ToDecimalSingle(f), 7, leadingZero);
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the number at the start of s (after which s[len] is not part of
// it), 0 when s does not begin with one. Grammar: [+-] (digits [. [digits]] |
// . digits) [(e|E) [+-] digits].
std::size_t NumberPrefix(std::string_view s) {
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mant = 0;
    while (i < n && IsDigit(s[i])) {
        ++i;
        ++mant;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) {
            ++i;
            ++mant;
        }
    }
    if (mant == 0) return 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < n && IsDigit(s[j])) {
            while (j < n && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

// Converts a text that NumberPrefix accepted whole. Overflow gives +-infinity,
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
        // Tell overflow from underflow by the exponent's sign and size.
        const char* e = static_cast<const char*>(std::memchr(s.data(), 'e', s.size()));
        if (!e) e = static_cast<const char*>(std::memchr(s.data(), 'E', s.size()));
        bool under = false;
        if (e) {
            std::string_view ex(e + 1, static_cast<std::size_t>(s.data() + s.size() - e - 1));
            under = !ex.empty() && ex[0] == '-';
        }
        if (!under) {
            // A long mantissa below 1 with a huge negative exponent is
            // caught above; anything else out of range is an overflow.
            v = std::numeric_limits<double>::infinity();
        } else {
            v = 0;
        }
    } else if (r.ec != std::errc()) {
        v = 0;
    }
    return neg ? -v : v;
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

bool StrictNumber(std::string_view text, double& v) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    std::string_view t = text.substr(b, e - b);
    if (t.empty()) return false;
    std::size_t n = NumberPrefix(t);
    if (n != t.size()) return false;
    double x = ConvertNumber(t);
    if (std::isinf(x)) return false;
    v = x;
    return true;
}

double LeadingNumber(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && IsBlank(text[b])) ++b;
    std::string_view t = text.substr(b);
    std::size_t n = NumberPrefix(t);
    if (n == 0) return 0;
    double x = ConvertNumber(t.substr(0, n));
    if (std::isinf(x)) return 0;
    return x;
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

// ---------------------------------------------------------------- field reader

std::vector<std::string> SplitLine(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto isSep = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
    for (;;) {
        std::size_t b = i;
        while (b < n && IsBlank(line[b])) ++b;
        std::size_t next;
        if (b < n && line[b] == '"') {
            std::size_t close = line.find('"', b + 1);
            if (close == std::string_view::npos) close = n;
            out.emplace_back(line.substr(b + 1, close - b - 1));
            next = close < n ? close + 1 : n;
            while (next < n && !isSep(line[next])) ++next;
        } else {
            std::size_t e = b;
            while (e < n && !isSep(line[e])) ++e;
            next = e;
            while (e > b && IsBlank(line[e - 1])) --e;
            out.emplace_back(line.substr(b, e - b));
        }
        if (next >= n) break;  // the line end ends the last field
        // A separator: a comma, or a line end inside the text.
        if (line[next] == '\r' && next + 1 < n && line[next + 1] == '\n') ++next;
        i = next + 1;
        if (i >= n) {
            // A separator right before the line end: one more, empty field,
            // unless it was itself a line end.
            if (line[next] == ',') out.emplace_back();
            break;
        }
    }
    return out;
}

struct FieldReader::Impl {
    std::FILE* f = nullptr;
    std::vector<char> buf;
    std::size_t beg = 0, end = 0;
    bool fileDone = true;
    long long consumed = 0;  // file offset of buf[beg]
    long long size = 0;

    // Reads more of the file; false when nothing more came.
    bool refill() {
        if (!f || fileDone) return false;
        if (beg > 0) {
            std::memmove(buf.data(), buf.data() + beg, end - beg);
            end -= beg;
            beg = 0;
        }
        if (end == buf.size()) buf.resize(buf.size() * 2);
        std::size_t n = std::fread(buf.data() + end, 1, buf.size() - end, f);
        if (n == 0) {
            fileDone = true;
            return false;
        }
        end += n;
        return true;
    }

    void advance(std::size_t n) {
        beg += n;
        consumed += static_cast<long long>(n);
    }

    bool atEnd() {
        if (beg < end) return false;
        return !refill();
    }

    // Consumes the separator at beg (',' or a line end), if any.
    void consumeSeparator() {
        if (beg >= end && !refill()) return;
        char c = buf[beg];
        if (c == ',' || c == '\n') {
            advance(1);
        } else if (c == '\r') {
            advance(1);
            if (beg >= end) refill();
            if (beg < end && buf[beg] == '\n') advance(1);
        }
    }

    // Finds the first byte at or after position `from` (relative to beg) that
    // is one of the separators; refills as needed. Returns the offset from
    // beg, or the number of bytes left (end of file).
    std::size_t findSeparator(std::size_t from) {
        for (;;) {
            const char* p = buf.data() + beg + from;
            const char* e = buf.data() + end;
            while (p < e) {
                char c = *p;
                if (c == ',' || c == '\n' || c == '\r') return static_cast<std::size_t>(p - (buf.data() + beg));
                ++p;
            }
            from = end - beg;
            if (!refill()) return from;
        }
    }

    std::size_t findQuote(std::size_t from) {
        for (;;) {
            const char* p = static_cast<const char*>(std::memchr(buf.data() + beg + from, '"', end - beg - from));
            if (p) return static_cast<std::size_t>(p - (buf.data() + beg));
            from = end - beg;
            if (!refill()) return from;
        }
    }

    // The next field's raw bytes; false at the end of the file. The view
    // points into buf and lives until the next call.
    bool nextRaw(std::string_view& out) {
        if (atEnd()) {
            out = {};
            return false;
        }
        // Leading blanks.
        std::size_t i = 0;
        for (;;) {
            while (beg + i < end && IsBlank(buf[beg + i])) ++i;
            if (beg + i < end || !refill()) break;
        }
        if (beg + i < end && buf[beg + i] == '"') {
            std::size_t open = i + 1;
            std::size_t close = findQuote(open);
            // The data may have moved during refills; offsets are from beg.
            std::size_t after = close < end - beg ? close + 1 : close;
            std::size_t sep = findSeparator(after);
            out = std::string_view(buf.data() + beg + open, close - open);
            advance(sep);
            // out stays valid: advance only moves beg, the bytes stay put
            // until the next refill, which happens in a later call.
            consumeSeparatorKeeping(out);
            return true;
        }
        std::size_t sep = findSeparator(i);
        std::size_t e = sep;
        while (e > i && IsBlank(buf[beg + e - 1])) --e;
        out = std::string_view(buf.data() + beg + i, e - i);
        advance(sep);
        consumeSeparatorKeeping(out);
        return true;
    }

    // Consumes the separator without invalidating `out` (a refill would move
    // the buffer): a lone CR at the very end of the buffer leaves its LF to be
    // skipped at the start of the next call.
    void consumeSeparatorKeeping(std::string_view&) {
        if (beg >= end) {
            // The field ended at the end of the buffer: either the file ends
            // here or the separator is in the next chunk.
            pendingSeparator = true;
            return;
        }
        char c = buf[beg];
        if (c == ',' || c == '\n') {
            advance(1);
        } else if (c == '\r') {
            advance(1);
            if (beg < end) {
                if (buf[beg] == '\n') advance(1);
            } else {
                pendingLf = true;
            }
        }
    }

    // Settles what the last field left undone; called at the start of every
    // operation.
    void settle() {
        if (pendingSeparator) {
            pendingSeparator = false;
            // The field ended exactly at the end of the buffer. If the file
            // goes on, the next byte is its separator.
            if (beg >= end) refill();
            if (beg < end) consumeSeparator();
        }
        if (pendingLf) {
            pendingLf = false;
            if (beg >= end) refill();
            if (beg < end && buf[beg] == '\n') advance(1);
        }
    }

    bool pendingSeparator = false;
    bool pendingLf = false;
};

FieldReader::FieldReader() : p_(std::make_unique<Impl>()) {}
FieldReader::~FieldReader() { close(); }

bool FieldReader::open(const std::string& path) {
    close();
    if (!FileExists(path)) return false;
    p_->f = std::fopen(path.c_str(), "rb");
    if (!p_->f) return false;
    std::fseek(p_->f, 0, SEEK_END);
    long sz = std::ftell(p_->f);
    std::fseek(p_->f, 0, SEEK_SET);
    p_->size = sz < 0 ? 0 : sz;
    p_->buf.assign(1 << 20, '\0');
    p_->beg = p_->end = 0;
    p_->fileDone = false;
    p_->consumed = 0;
    p_->pendingSeparator = p_->pendingLf = false;
    return true;
}

bool FieldReader::isOpen() const { return p_->f != nullptr; }

void FieldReader::close() {
    if (p_->f) std::fclose(p_->f);
    p_->f = nullptr;
    p_->buf.clear();
    p_->buf.shrink_to_fit();
    p_->beg = p_->end = 0;
    p_->fileDone = true;
}

bool FieldReader::eof() {
    p_->settle();
    return p_->atEnd();
}

bool FieldReader::nextRaw(std::string_view& raw) {
    p_->settle();
    return p_->nextRaw(raw);
}

bool FieldReader::next(std::string& utf8) {
    std::string_view raw;
    if (!nextRaw(raw)) {
        utf8.clear();
        return false;
    }
    utf8 = SjisToUtf8(raw);
    return true;
}

bool FieldReader::skip() {
    std::string_view raw;
    return nextRaw(raw);
}

bool FieldReader::nextNumber(double& v) {
    std::string_view raw;
    if (!nextRaw(raw)) {
        v = 0;
        return false;
    }
    v = FieldNumber(raw);
    return true;
}

bool FieldReader::restOfLine(std::string& utf8) {
    p_->settle();
    utf8.clear();
    if (p_->atEnd()) return false;
    std::string raw;
    for (;;) {
        const char* b = p_->buf.data() + p_->beg;
        const char* e = p_->buf.data() + p_->end;
        const char* q = b;
        while (q < e && *q != '\r' && *q != '\n') ++q;
        raw.append(b, q);
        p_->advance(static_cast<std::size_t>(q - b));
        if (q < e) {
            p_->consumeSeparator();
            break;
        }
        if (!p_->refill()) break;
    }
    utf8 = SjisToUtf8(raw);
    return true;
}

long long FieldReader::position() const { return p_->consumed; }
long long FieldReader::size() const { return p_->size; }

}  // namespace tv
