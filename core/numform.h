// Number forms of the system's text files (their field reader is in
// core/field_reader.h).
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
// empty text, anything that is not a number as a whole and a number beyond the
// range of a double ("1E+400") are rejected (returns false, v unchanged), so a
// value read is always finite.
inline bool StrictNumber(std::string_view text, double& v);

// The refusal of a box that holds no number, by the words of its label:
// "「what」には半角の数値を入力してください". It asks for half-width digits, as
// full-width ones ("－１０００") look like a number in the box and are not one.
std::string NoNumberMessage(std::string_view what);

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

// Whether a value text, blanks around it aside, stands for a number that is
// not finite, which no number reader of the system takes: a number beyond
// the double range ("1e999", "-1E+400"), the words "nan", "inf" and
// "infinity" in any case, with a sign or without (" Inf", "-Inf", " NaN" as
// NumberText writes the values that are not finite), "nan(...)", and the
// "1.#INF", "-1.#IND" forms. CoordinateNumber refuses each of them as a
// field and StrictNumber takes none; a text that is no number at all ("abc")
// and a number below the double range ("1E-400", which reads as 0) are not
// among them.
bool NonFiniteNumberText(std::string_view text);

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
// A text that reads as a whole number (blanks around it allowed) of at most
// 9e15 in magnitude.
bool WholeNumberText(const std::string& text, long long& value);
// A box's number taken as a whole number: the nearest one, a half to the
// even neighbour; false for a text that is not a number or one beyond
// `limit` in magnitude.
bool RoundedWholeNumber(const std::string& text, long long& value, double limit = 9e15);

// Lower-cases ASCII letters only (other bytes, Japanese included, unchanged).
std::string AsciiLower(std::string_view s);
// Whether a text shows nothing: it is empty or holds only blanks (spaces,
// tabs and the full-width blank U+3000).
bool BlankOnly(std::string_view text);

// The form in which a writer puts a text into a comma-separated field so that
// the field reader gives it back as one field: unchanged, unless it holds a
// comma or a line end or begins (after blanks) with a double quote; such a
// text is enclosed in double quotes, and a double quote inside it, which the
// field rules cannot carry, becomes a single quote.
std::string FieldText(std::string_view text);
void AppendFieldText(std::string& out, std::string_view text);
bool FieldTextNeedsQuotes(std::string_view text);

}  // namespace tv
