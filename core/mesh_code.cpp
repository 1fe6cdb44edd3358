#include "core/mesh_code.h"

#include <cmath>
#include <cstdint>

namespace tv {

namespace {

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

int digit(std::string_view s, std::size_t i) { return s[i] - '0'; }

// A code of 1, 2, 3, 5 or 7 digits stops in the middle of a level pair.
bool readableLength(std::size_t n) { return n == 4 || n == 6 || (n >= 8 && n <= kMeshMaxDigits); }

// Cell of the given parent cut into n rows and n columns, row q and column v
// counted from the south-west (either may lie outside 0..n-1).
MeshBounds subdivide(const MeshBounds& b, int n, int q, int v) {
    MeshBounds c;
    c.south = b.south + (b.north - b.south) / n * q;
    c.north = b.south + (q + 1) * ((b.north - b.south) / n);
    c.west = b.west + (b.east - b.west) / n * v;
    c.east = b.west + (v + 1) * ((b.east - b.west) / n);
    return c;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Whole cells counted from the origin of the count: the floor of v, except
// that a value within 1e-9 of a whole number is that number, so that a point
// meant to lie on a boundary falls north or east of it whatever rounding the
// degrees carried.
bool cellIndex(double v, std::int64_t& out) {
    if (!std::isfinite(v) || std::fabs(v) > 1e15) return false;
    double r = std::nearbyint(v);
    out = static_cast<std::int64_t>(std::fabs(v - r) <= 1e-9 ? r : std::floor(v));
    return true;
}

// Digits of the cell holding (lat, lon) down to `levels` (at least 3).
struct CellDigits {
    std::int64_t p = 0, m = 0;
    int q = 0, v = 0, r = 0, w = 0;
    std::array<int, kMeshMaxLevels> halving{};  // the digit 1 to 4 of levels 4 and on
};

bool cellDigits(double lat, double lon, int levels, CellDigits& d) {
    const int extra = levels > 3 ? levels - 3 : 0;
    const double scale = static_cast<double>(std::int64_t{1} << extra);
    std::int64_t iy = 0, ix = 0;
    if (!cellIndex(lat * 120.0 * scale, iy) || !cellIndex((lon - 100.0) * 80.0 * scale, ix)) return false;
    for (int k = 0; k < extra; ++k) {
        const int shift = extra - 1 - k;
        const int a = static_cast<int>((iy >> shift) & 1);
        const int b = static_cast<int>((ix >> shift) & 1);
        d.halving[static_cast<std::size_t>(k)] = 2 * a + b + 1;
    }
    const std::int64_t y3 = iy >> extra, x3 = ix >> extra;  // floor division by 2^extra
    d.p = floorDiv(y3, 80);
    d.m = floorDiv(x3, 80);
    d.q = static_cast<int>(floorMod(y3, 80) / 10);
    d.r = static_cast<int>(floorMod(y3, 10));
    d.v = static_cast<int>(floorMod(x3, 80) / 10);
    d.w = static_cast<int>(floorMod(x3, 10));
    return true;
}

std::string lastChars(std::int64_t n, std::size_t count) {
    std::string s = std::to_string(n);
    return s.size() > count ? s.substr(s.size() - count) : s;
}

}  // namespace

MeshCell MeshCodeToCell(std::string_view code) {
    MeshCell cell;
    if (!readableLength(code.size()) || !allDigits(code)) return cell;
    const int p = digit(code, 0) * 10 + digit(code, 1);
    const int m = digit(code, 2) * 10 + digit(code, 3);
    cell.level[0] = {p, m, {p / 1.5, (p + 1) / 1.5, m + 100.0, m + 101.0}};
    int levels = 1;
    std::size_t pos = 4;
    if (pos < code.size()) {
        const int q = digit(code, pos), v = digit(code, pos + 1);
        cell.level[1] = {q, v, subdivide(cell.level[0].bounds, 8, q, v)};
        levels = 2;
        pos += 2;
    }
    if (pos < code.size()) {
        const int r = digit(code, pos), w = digit(code, pos + 1);
        cell.level[2] = {r, w, subdivide(cell.level[1].bounds, 10, r, w)};
        levels = 3;
        pos += 2;
    }
    for (; pos < code.size(); ++pos) {
        const int d = digit(code, pos);
        // d = 0 gives a = b = -1: a cell south-west of the parent.
        const int a = d - 1 < 0 ? -1 : (d - 1) / 2;
        const int b = (d - 1) % 2;
        const auto k = static_cast<std::size_t>(levels);
        cell.level[k] = {a, b, subdivide(cell.level[k - 1].bounds, 2, a, b)};
        ++levels;
    }
    cell.levels = levels;
    return cell;
}

std::optional<MeshBounds> MeshSecondLevelBounds(std::string_view code) {
    if (code.size() != 6 || !allDigits(code)) return std::nullopt;
    const int p = digit(code, 0) * 10 + digit(code, 1), m = digit(code, 2) * 10 + digit(code, 3);
    const int q = digit(code, 4), v = digit(code, 5);
    MeshBounds b;
    b.south = p / 1.5 + q * 40.0 / 60.0 / 8.0;
    b.west = 100.0 + m + v * 0.125;
    b.north = b.south + 5.0 / 60.0;
    b.east = b.west + 7.5 / 60.0;
    return b;
}

std::optional<MeshBounds> MeshThirdLevelBounds(std::string_view code) {
    if (code.size() != 8 || !allDigits(code)) return std::nullopt;
    const int p = digit(code, 0) * 10 + digit(code, 1), m = digit(code, 2) * 10 + digit(code, 3);
    const int q = digit(code, 4), v = digit(code, 5), r = digit(code, 6), w = digit(code, 7);
    MeshBounds b;
    b.south = p / 1.5 + q * 40.0 / 60.0 / 8.0 + r * 5.0 / 60.0 / 10.0;
    b.west = 100.0 + m + v * 0.125 + w * 0.0125;
    b.north = b.south + 30.0 / 3600.0;
    b.east = b.west + 45.0 / 3600.0;
    return b;
}

std::string MeshCodeFromLatLong(double lat, double lon, int levels) {
    if (levels < 1 || levels > kMeshMaxLevels) return {};
    CellDigits d;
    if (!cellDigits(lat, lon, levels, d)) return {};
    if (d.p < 0 || d.p > 99 || d.m < 0 || d.m > 99) return {};
    std::string s = lastChars(d.p * 100 + d.m + 10000, 4);
    if (levels >= 2) s += static_cast<char>('0' + d.q), s += static_cast<char>('0' + d.v);
    if (levels >= 3) s += static_cast<char>('0' + d.r), s += static_cast<char>('0' + d.w);
    for (int k = 0; k + 3 < levels; ++k) s += static_cast<char>('0' + d.halving[static_cast<std::size_t>(k)]);
    return s;
}

std::string MeshCode3FromLatLong(double lat, double lon) {
    CellDigits d;
    if (!cellDigits(lat, lon, 3, d)) return {};
    return lastChars(d.p * 100 + d.m + 10000, 4) + "-" + lastChars(d.q * 10 + d.v + 100, 2) + "-" +
           lastChars(d.r * 10 + d.w + 100, 2);
}

}  // namespace tv
