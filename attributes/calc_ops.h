// The operations of the vector and raster calculators: pure functions from the
// operand texts of one selected item to the text that is stored.
//
// Codes are the numbers of the operation option buttons: 1 to 19, 24, 25, 27
// in both calculators and 26 (absolute value) in the vector calculator only.
// Values are texts throughout; a value is missing when its lower-case form is
// "null". Computed numbers are stored as number text (" 12", "-.5"); random
// numbers as the general text of a single-precision number ("0.3333333").
// π is the 15-digit value 3.14159265358979 (kPi), not the double nearest to π.
#pragma once

#include <string>
#include <string_view>

namespace tv {

enum class CalcKind { Vector, Raster };

// Whether the code exists in that calculator.
bool CalcCodeValid(int code, CalcKind kind);
// v is used by every code but 27; w by codes 1 to 8 and 24.
bool CalcUsesV(int code);
bool CalcUsesW(int code);

// Caption of the operation's option button (the two calculators differ only
// in code 27's) and the short name that the vector calculator shows in Label27
// (OptionNote); empty for a code that the kind does not have.
const char* CalcOptionCaption(int code, CalcKind kind);
const char* CalcShortName(int code);

enum class CalcStatus {
    Ok,
    // v (or w) had to be read as a number and does not read as one; the run
    // stops with a message before anything is written.
    VNotNumber,
    WNotNumber,
};

// Computes the stored text of one selected item. Codes the kind does not have
// give "null" (the windows never pass them). Code 27 draws from the
// process-wide generator (tv::Rnd).
//
// Outcomes outside an operation's domain give "null": division by zero (the
// vector calculator: w equal to 0; the raster calculator: |w| below 1e-300),
// logarithms of v <= 0, square roots of v < 0, the direction of the zero
// vector, and every result that is not a finite number (v ^ w without a real
// value, overflow, arcsine and arccosine beyond -1..1).
CalcStatus CalcOperation(int code, CalcKind kind, std::string_view v, std::string_view w, std::string& out);

}  // namespace tv
