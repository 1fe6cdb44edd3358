// Number forms and field reading of the system's text files.
//
// Every number that a file writer prints, a label shows or a tool stores as a
// value goes through the functions here, never through the host's locale or
// iostreams. The forms:
//
//   NumberPrint    " 12 ", "-.5 ", " 1E+15 "   files: blank or minus, number, blank
//   NumberText     " 12", "-.5", " 1E+15"      labels, messages, stored values
//   PlainText      "12", "-0.5", "1E+15"       no blanks, 0 before the point
//   ...Single      the same with 7 significant digits of a float
//
// Doubles keep at most 15 significant digits, rounded; trailing zeros of the
// fraction and a trailing point are dropped. Magnitudes from 1E+15 on and below
// 1E-04 (zero apart) take the exponent form: mantissa, "E", sign, at least two
// exponent digits. A value written this way reads back (StrictNumber,
// FieldNumber) as the double nearest to its 15 digits, and that double writes
// again as the same text, so write-read-write is stable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// ---------------------------------------------------------------- writing

// Number text: a blank before zero and positive numbers, "-" before negative
// ones, no 0 before the point of a magnitude below 1 (" .5", "-.25").
std::string NumberText(double v);
// Print form of files: NumberText followed by one blank (" 3 ", "-5 ").
std::string NumberPrint(double v);
// Appends the print form (or the number text) to out without a temporary.
void AppendNumberPrint(std::string& out, double v);
void AppendNumberText(std::string& out, double v);

// A double first taken to single precision: 7 significant digits, exponent
// form from 1E+07 on and below 1E-04 (" 1.234568E+07", " .3333333").
std::string NumberTextSingle(float v);
std::string NumberPrintSingle(float v);

// Plain text form: no blanks, a 0 before the point ("0.5", "-2", "1E+300").
std::string PlainText(double v);
// General text of a single-precision number ("0.3333333", "1.234568E+07").
std::string PlainTextSingle(float v);

// ---------------------------------------------------------------- reading

// Whole-text number: blanks around it are ignored; a sign, digits, a decimal
// point and an exponent ("1E+300", "1.5e-3", ".5", "5.") are allowed. The
// empty text and anything that is not a number as a whole are rejected
// (returns false, v unchanged).
inline bool StrictNumber(std::string_view text, double& v);

// Number from text: the longest leading number after leading blanks; a text
// that does not begin with a number reads as 0 (" 12abc" gives 12).
double LeadingNumber(std::string_view text);

// A count or coordinate field of a vector or raster file: the field's leading
// number, 0 when it holds none.
inline double FieldNumber(std::string_view field) { return LeadingNumber(field); }

// A coordinate field: its value as FieldNumber reads it, or false for a field
// that stands for no finite number and must not become 0: a number beyond
// the double range ("1e400"), the words "NaN", "inf" and "Infinity" in any
// case and with a sign, and the "1.#INF", "1.#QNAN", "-1.#IND" forms.
bool CoordinateNumber(std::string_view field, double& v);

// Nearest whole number, a half to the even neighbour (2.5 gives 2, 3.5 gives
// 4, -2.5 gives -2).
double RoundHalfEven(double v);
// The same as a 64-bit integer, clamped to its range (NaN gives 0).
std::int64_t RoundHalfEvenInt(double v);
// Largest whole number not above v (2.7 gives 2, -2.3 gives -3).
double Int(double v);

// A whole percentage, Int(i / n * 100) computed in doubles as the windows do
// (29 of 100 gives 28 through rounding, and every window shows that same 28);
// n <= 0 gives 0.
int Percent(double i, double n);

// " 50 %": the read progress text (number text of the percentage, " %").
std::string PercentText(int pct);

namespace detail {
inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common form of a value text, inline: blanks, an optional minus, at most
// 15 digits with an optional point, blanks. The digits as a whole number and
// the power of ten are exact doubles, so the one division rounds correctly
// and gives what the general path gives. False: the general path decides.
inline bool ShortDecimal(std::string_view t, double& v) {
    const char* p = t.data();
    const char* e = p + t.size();
    while (p < e && *p == ' ') ++p;
    const bool neg = p < e && *p == '-';
    if (neg) ++p;
    std::uint64_t m = 0;
    int digits = 0, frac = -1;
    for (; p < e; ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (d < 10) {
            m = m * 10 + d;
            ++digits;
            if (frac >= 0) ++frac;
        } else if (*p == '.' && frac < 0) {
            frac = 0;
        } else {
            break;
        }
    }
    while (p < e && *p == ' ') ++p;
    if (p != e || digits == 0 || digits > 15) return false;
    const double x = static_cast<double>(m) / kPow10[frac < 0 ? 0 : frac];
    v = neg ? -x : x;
    return true;
}

bool StrictNumberGeneral(std::string_view text, double& v);
}  // namespace detail

inline bool StrictNumber(std::string_view text, double& v) {
    return detail::ShortDecimal(text, v) || detail::StrictNumberGeneral(text, v);
}

// ---------------------------------------------------------------- texts

// True when the name marks a text variable (its last character is "$").
bool IsTextVariable(std::string_view name);

// Lower-cases ASCII letters only (other bytes, Japanese included, unchanged).
std::string AsciiLower(std::string_view s);

// The form in which a writer puts a text into a comma-separated field so that
// the field reader gives it back as one field: unchanged, unless it holds a
// comma or a line end or begins (after blanks) with a double quote; such a
// text is enclosed in double quotes, and a double quote inside it, which the
// field rules cannot carry, becomes a single quote.
std::string FieldText(std::string_view text);
void AppendFieldText(std::string& out, std::string_view text);
bool FieldTextNeedsQuotes(std::string_view text);

// ---------------------------------------------------------------- field reader

// The fields of one line (given without its line end) by the rules of
// FieldReader, as if the line were read from a file: "a,b" gives a and b,
// "a,b," gives a, b and an empty field, "" gives one empty field.
std::vector<std::string> SplitLine(std::string_view line);

// Reads a text file of the system as a sequence of comma-separated fields:
//  - a field ends at a comma or a line end (CR LF, LF or a lone CR); the
//    separator is consumed;
//  - blanks (space, tab) around an unquoted field are dropped;
//  - a field that begins with a double quote runs to the next double quote;
//    the quotes are dropped, commas and line ends between them belong to the
//    field, and anything after the closing quote up to the separator is
//    skipped;
//  - two separators in a row give an empty field; a blank line is one empty
//    field; the file's end ends the last field.
// The file is read in chunks (memory stays small whatever its size). Fields
// come back as raw bytes (Shift_JIS) or converted to UTF-8.
namespace detail {
// 1 for the bytes that end an unquoted field: ',', CR, LF.
struct FieldSeparators {
    unsigned char is[256] = {};
    constexpr FieldSeparators() {
        is[static_cast<unsigned char>(',')] = 1;
        is[static_cast<unsigned char>('\r')] = 1;
        is[static_cast<unsigned char>('\n')] = 1;
    }
};
inline constexpr FieldSeparators kFieldSeparators{};
}  // namespace detail

class FieldReader {
public:
    FieldReader() = default;
    ~FieldReader();
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    // False when the file cannot be opened (missing, a folder, no permission).
    bool open(const std::string& path);
    bool isOpen() const { return f_ != nullptr; }
    void close();

    // True when no field is left: the position is at the end of the file.
    // (After "...200\r\n" nothing is left; after "...200\r\n\r\n" one empty
    // field is.)
    bool eof();

    // Next field as UTF-8 text. False (and an empty text) at the end.
    bool next(std::string& utf8);
    // Next field as raw file bytes; the view lives until the next call.
    inline bool nextRaw(std::string_view& raw);
    // Whether the field read last ended its line: its separator was a line
    // end, or the file ended after it (a quoted line end inside it does not
    // count). The raster reader holds each row to one line with this.
    bool endedLine() const { return lineEnd_; }
    // Skips one field; false at the end.
    bool skip() {
        std::string_view raw;
        return nextRaw(raw);
    }
    // Next field read as a number (FieldNumber); false at the end.
    bool nextNumber(double& v) {
        std::string_view raw;
        if (!nextRaw(raw)) {
            v = 0;
            return false;
        }
        v = FieldNumber(raw);
        return true;
    }

    // The raw bytes from the position up to the next line end, converted to
    // UTF-8; the line end is consumed. False when at the end of the file.
    bool restOfLine(std::string& utf8);

    // Bytes consumed so far and the file's size.
    long long position() const { return base_ + (cur_ - buf_.data()); }
    long long size() const { return size_; }

private:
    // Bytes kept ahead of the position, so that a field is nearly always
    // whole in the buffer and the scan needs no refill checks.
    static constexpr std::ptrdiff_t kLookahead = 1 << 16;

    bool refill();
    void settle();
    bool atEnd();
    const char* afterSeparator(const char* p);
    std::size_t findFrom(std::size_t from, bool quote);
    bool nextRawSlow(std::string_view& out);

    std::FILE* f_ = nullptr;
    std::vector<char> buf_;     // the data in [buf_.data(), lim_); *lim_ is a ',' sentinel
    const char* cur_ = nullptr;  // the position
    const char* lim_ = nullptr;
    long long base_ = 0;        // file offset of buf_[0]
    long long size_ = 0;
    bool fileDone_ = true;
    bool pendingLf_ = false;    // a CR ended the data: skip an LF that follows
    bool lineEnd_ = false;      // endedLine()
};

// The common case inline: an unquoted field whole in the buffer.
inline bool FieldReader::nextRaw(std::string_view& raw) {
    const char* p = cur_;
    if (lim_ - p >= kLookahead && !pendingLf_) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != '"') {
            const char* s = p;
            while (!detail::kFieldSeparators.is[static_cast<unsigned char>(*p)]) ++p;
            if (lim_ - p >= 2) {
                const char* t = p;
                while (t > s && (t[-1] == ' ' || t[-1] == '\t')) --t;
                raw = std::string_view(s, static_cast<std::size_t>(t - s));
                lineEnd_ = *p != ',';
                cur_ = (p[0] == '\r' && p[1] == '\n') ? p + 2 : p + 1;
                return true;
            }
        }
    }
    return nextRawSlow(raw);
}

}  // namespace tv
