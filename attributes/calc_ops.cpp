/*
 * Maps operation codes to option captions and short names, and computes the stored text of one
 * item from its operand texts v and w. CalcOperation first turns codes the kind lacks into "null".
 * One switch handles the two-operand, copy and random codes. The rest fall through to a second
 * switch of functions of v alone, which share one missing-value check and one parse. Every
 * computed number passes through the number lambda, so non-finite results are stored as "null".
 */
#include "attributes/calc_ops.h"

#include <cmath>

#include "core/missing_value.h"
#include "core/attribute_condition.h"
#include "core/category.h"
#include "core/numform.h"
#include "platform/random.h"

namespace tv {

namespace {

struct OptionInfo {
    int code;
    const char* caption;
    const char* shortName;
};

// Captions and Label27 texts of the operation options.
constexpr OptionInfo kOptions[] = {
    {1, "統合(ｖ優先)", "統合(v優先)"},
    {2, "統合（平均）", "統合(平均)"},
    {3, "ｖ　＋　ｗ", "v + w"},
    {4, "ｖ　－　ｗ", "v - w"},
    {5, "ｖ　＊　ｗ", "v * w"},
    {6, "ｖ　／　ｗ", "v / w"},
    {7, "ｖ　＾　ｗ", "v ^ w"},
    {8, "データ有無(0,1,2)", "データ有無"},
    {9, "Ln(ｖ)", "Ln(v)"},
    {10, "Log10(v)", "Log10(v)"},
    {11, "Exp(v)", "Exp(v)"},
    {12, "Sqr(v)", "Sqr(v)"},
    {13, "Int(v)", "Int(v)"},
    {14, "Sin(v度)", "Sin(v)"},
    {15, "Cos(v度)", "Cos(v)"},
    {16, "Tan(v度)", "Tan(v)"},
    {17, "Asin(v) 度", "Asin(v)"},
    {18, "Acos(v) 度", "Acos(v)"},
    {19, "Atan(v) 度", "Atan(v)"},
    {24, "Atan2(v/w)度", "Atan2(v/w)"},
    {25, "ｖ", "v代入"},
    {26, "Abs(v)", "Abs(v)"},
    {27, "一様乱数　0-1", "乱数"},
};

// Linear search of kOptions; unlisted codes such as 20 to 23 give nullptr, which callers check.
const OptionInfo* findOption(int code) {
    for (const auto& o : kOptions)
        if (o.code == code) return &o;
    return nullptr;
}

// Angles of the inverse functions lie in [0, 360).
double wrapDegrees(double a) {
    // Callers pass angles within (-90, 180), so one step of 360 is enough; for example -30 becomes
    // 330.
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;
    return a;
}

}  // namespace

bool CalcCodeValid(int code, CalcKind kind) {
    // Code 26 is in kOptions but exists only in the vector calculator; every other listed code is
    // valid in both kinds.
    if (code == 26) return kind == CalcKind::Vector;
    return findOption(code) != nullptr;
}

bool CalcUsesV(int code) { return code != 27; }
bool CalcUsesW(int code) { return (code >= 1 && code <= 8) || code == 24; }

const char* CalcOptionCaption(int code, CalcKind kind) {
    if (!CalcCodeValid(code, kind)) return "";
    // The raster calculator has its own caption for code 27; every other caption comes from the
    // table.
    if (code == 27 && kind == CalcKind::Raster) return "一様乱数0-1";
    return findOption(code)->caption;
}

const char* CalcShortName(int code) {
    const OptionInfo* o = findOption(code);
    return o ? o->shortName : "";
}

CalcStatus CalcOperation(int code, CalcKind kind, std::string_view v, std::string_view w, std::string& out) {
    static const std::string kNull = "null";
    const bool vMissing = IsMissingValue(v);
    const bool wMissing = IsMissingValue(w);
    double a = 0, b = 0;
    // Stores a computed number; anything not finite is stored as missing.
    auto number = [&out](double x) {
        if (std::isfinite(x)) {
            out = NumberText(x);
        } else {
            out = kNull;
        }
        return CalcStatus::Ok;
    };
    // Each reader parses into a or b and returns false when the text does not read as a decimal.
    auto readV = [&] { return ReadDecimal(v, a); };
    auto readW = [&] { return ReadDecimal(w, b); };
    auto readBoth = [&]() -> CalcStatus {
        if (!readV()) return CalcStatus::VNotNumber;
        if (!readW()) return CalcStatus::WNotNumber;
        return CalcStatus::Ok;
    };
    // A code the kind lacks gives "null" with Ok, not an error status.
    if (!CalcCodeValid(code, kind)) {
        out = kNull;
        return CalcStatus::Ok;
    }

    switch (code) {
        // Texts are copied without parsing, so non-numeric values pass through. When both operands
        // are missing, w's missing text is stored.
        case 1: out = vMissing ? std::string(w) : std::string(v); return CalcStatus::Ok;
        case 2:
            if (vMissing) {
                out = std::string(w);
                return CalcStatus::Ok;
            }
            if (wMissing) {
                // The vector calculator copies v's text; the raster calculator
                // stores v as a computed number.
                if (kind == CalcKind::Vector) {
                    out = std::string(v);
                    return CalcStatus::Ok;
                }
                if (!readV()) return CalcStatus::VNotNumber;
                return number(a);
            }
            // When both operands fail to parse, v is reported first.
            if (auto s = readBoth(); s != CalcStatus::Ok) return s;
            // For example, v = 3 and w = 4 store 3.5.
            return number((a + b) / 2);
        case 3:
        case 4:
        case 5:
        case 6:
        case 7: {
            // A missing operand yields "null" before any parse, so a missing value never produces
            // a NotNumber status.
            if (vMissing || wMissing) {
                out = kNull;
                return CalcStatus::Ok;
            }
            if (auto s = readBoth(); s != CalcStatus::Ok) return s;
            switch (code) {
                case 3: return number(a + b);
                case 4: return number(a - b);
                case 5: return number(a * b);
                case 6: {
                    // The raster calculator treats a tiny divisor such as 1e-301 as zero; the
                    // vector calculator divides by it.
                    bool zero = kind == CalcKind::Vector ? b == 0 : std::fabs(b) < 1e-300;
                    if (zero) {
                        out = kNull;
                        return CalcStatus::Ok;
                    }
                    return number(a / b);
                }
                // A negative base with a fractional exponent gives NaN, which number stores as
                // "null".
                default: return number(std::pow(a, b));
            }
        }
        // Counts the operands that are present: v present and w missing gives 1.
        case 8: return number(static_cast<double>((vMissing ? 0 : 1) + (wMissing ? 0 : 1)));
        case 24:
            if (vMissing || wMissing) {
                out = kNull;
                return CalcStatus::Ok;
            }
            if (auto s = readBoth(); s != CalcStatus::Ok) return s;
            // Only the zero vector has no direction: v² + w² also vanishes
            // for a vector of 1E-200.
            if (a == 0 && b == 0) {
                out = kNull;
                return CalcStatus::Ok;
            }
            // Converts the angle from radians to degrees using kPi.
            return number(atn2(a, b) / kPi * 180);
        case 25: out = std::string(v); return CalcStatus::Ok;
        // Ignores both operands and stores the draw from Rnd as single-precision text.
        case 27: out = PlainTextSingle(Rnd()); return CalcStatus::Ok;
        default: break;
    }

    // Codes of v alone.
    if (vMissing) {
        out = kNull;
        return CalcStatus::Ok;
    }
    // Reached only by codes of v alone, so only v is parsed here.
    if (!readV()) return CalcStatus::VNotNumber;
    switch (code) {
        case 9:
            // Each domain break falls through to the final "null".
            if (a <= 0) break;
            return number(std::log(a));
        case 10:
            if (a <= 0) break;
            return number(std::log(a) / std::log(10.0));
        case 11: return number(std::exp(a));
        case 12:
            if (a < 0) break;
            return number(std::sqrt(a));
        // floor rounds downward, so Int(-2.5) gives -3.
        case 13: return number(std::floor(a));
        case 14: return number(std::sin(a / 180 * kPi));
        case 15: return number(std::cos(a / 180 * kPi));
        case 16: return number(std::tan(a / 180 * kPi));
        case 17:
            // At v = 1 the denominator is 0, so this case is answered directly. For |v| > 1 the
            // square root is NaN and the result becomes "null". v = -0.5 gives -30, which wraps to
            // 330.
            if (a == 1) {
                out = "90.0";
                return CalcStatus::Ok;
            }
            return number(wrapDegrees(std::atan(a / std::sqrt(1 - a * a)) / kPi * 180));
        case 18:
            if (a == 1) {
                out = "0.0";
                return CalcStatus::Ok;
            }
            // Computed as 90° minus the arcsine: v = 0 gives 90, and v = -1 gives 180.
            return number(wrapDegrees((std::atan(-a / std::sqrt(1 - a * a)) + 2 * std::atan(1.0)) / kPi * 180));
        // v = -1 gives -45, which wraps to 315.
        case 19: return number(wrapDegrees(std::atan(a) / kPi * 180));
        case 26: return number(std::fabs(a));
        default: break;
    }
    // Reached after a domain break in the switch above.
    out = kNull;
    return CalcStatus::Ok;
}

}  // namespace tv
