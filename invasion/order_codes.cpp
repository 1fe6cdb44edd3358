/*
 * Turns each region's text for each chosen species into a year or a status, can hide the target's
 * latest records, and reduces every pair of regions to a small comparison code per species.
 * CodeValues fills a ValueTable and keeps a copy of the target column. ValidationSplit then
 * rewrites only the table's own target column. PairCodes reads the table once into per-species
 * blocks of pair codes plus a diagonal flag. CountOrders, AgreementOf and ValidCounts walk those
 * blocks in the row order that pairIndex gives, so a running position p stands for the pair (i,
 * l).
 */
#include "invasion/order_codes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "core/missing_value.h"
#include "core/numform.h"

namespace tv {

namespace {

// The text a missing cell is given before it is read; ReadRegionValue takes it as
// Presence::Unknown.
constexpr const char* kUnknown = "Unknown";
// The texts a held-out value takes; both are keywords that ReadRegionValue accepts, so a taken
// cell reads like any coded cell.
constexpr const char* kHiddenYear = "未分布";
constexpr const char* kHiddenPresence = "不明";

// The code of (a, b) from the table of the comparisons; rows a, columns b
// in the order Arrived, NotYet, Unknown, Year.
constexpr std::uint8_t kCodeTable[4][4] = {
    {0, 1, 0, 0},  // present, date unknown
    {3, 0, 0, 3},  // not yet
    {0, 0, 0, 0},  // unknown
    {0, 1, 0, 0},  // a year: against another year by the years
};

}  // namespace

// Keywords are matched before any number reading, so a text is tried as a year only when it is
// none of the six keywords; on false, v is left unassigned.
bool ReadRegionValue(std::string_view text, RegionValue& v) {
    if (text == "分布" || text == "Arrived") {
        v = {Presence::Arrived, 0};
        return true;
    }
    if (text == "未分布" || text == "NotYetArrived") {
        v = {Presence::NotYet, 0};
        return true;
    }
    if (text == "不明" || text == "Unknown") {
        v = {Presence::Unknown, 0};
        return true;
    }
    double year = 0;
    if (!StrictNumber(text, year)) return false;
    v = {Presence::Year, year};
    return true;
}

// Two years compare by value: 1950 against 1962 gives 1, and equal years give 2. Other pairs of
// kinds come from kCodeTable, whose year-against-year cell is never read. A year or a dateless
// presence against NotYet gives 1, and the reverse gives 3. Unknown on either side, and a presence
// against a year, give 0.
int OrderCode(const RegionValue& a, const RegionValue& b) {
    if (a.kind == Presence::Year && b.kind == Presence::Year) return a.year < b.year ? 1 : a.year == b.year ? 2 : 3;
    return kCodeTable[static_cast<int>(a.kind)][static_cast<int>(b.kind)];
}

// ---------------------------------------------------------------- ValueTable

ValueTable::ValueTable(int regions, int species)
    : n_(regions),
      s_(species),
      text_(static_cast<std::size_t>(regions) * static_cast<std::size_t>(species)),
      value_(text_.size()) {}

void ValueTable::set(int i, int k, std::string text, const RegionValue& v) {
    text_[at(i, k)] = std::move(text);
    value_[at(i, k)] = v;
}

// With no target, both copies stay empty, so unmasked and unmaskedText must not be called then.
void ValueTable::keepUnmasked() {
    unmaskedText_.clear();
    unmasked_.clear();
    if (target == 0) return;
    for (int i = 1; i <= n_; ++i) {
        unmaskedText_.push_back(text(i, target));
        unmasked_.push_back(value(i, target));
    }
}

// Regions form the outer loop, so channel 1 shows the cells row by row. The first unreadable cell
// stops the coding with the table partly filled and no unmasked copy. Channel 1 is cleared on both
// exits.
RunStatus CodeValues(const VectorData& d, const std::vector<int>& columns, const std::vector<std::string>& names,
                     int target, const PatternTexts& texts, ValueTable& out, const Feedback& feedback) {
    const int n = d.objn();
    const int s = static_cast<int>(columns.size());
    out = ValueTable(n, s);
    out.target = target;
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= s; ++k) {
            std::string text(d.val(i, columns[static_cast<std::size_t>(k - 1)]));
            feedback.on(1, text);
            if (IsMissingValue(text)) {
                feedback.notice(texts.missingValue);
                text = kUnknown;
            }
            RegionValue v;
            if (!ReadRegionValue(text, v)) {
                feedback.on(1, "");
                return RunStatus::Stop(
                    Fill(texts.badValue, {std::string(d.objname(i)), names[static_cast<std::size_t>(k - 1)], text}));
            }
            out.set(i, k, std::move(text), v);
        }
    // The copy is taken here, before any hold-out, so it holds the coded values, with missing
    // cells already read as Unknown.
    out.keepUnmasked();
    feedback.on(1, "");
    return RunStatus::Done();
}

int ValidationSplit(ValueTable& t, double ratio) {
    const int n = t.regions();
    const int k = t.target;
    if (k == 0) return 0;
    // With n = 10, a ratio of 0.25 gives 2.5, which rounds to 2, so 8 regions are taken. A ratio
    // of 0.75 gives 7.5, which rounds to 8, so 2 are taken. A result of exactly 0 stays 0, which
    // takes every region.
    double c = RoundHalfEven(ratio * n);
    if (c < 0) c = 1;
    if (c > n) c = n;
    const int hide = n - static_cast<int>(c);
    // The ranking of the picks: a year by itself, a keyword above every year;
    // the largest first and, among equals, the lower region.
    auto rank = [&](int i) { return t.value(i, k).kind == Presence::Year ? t.value(i, k).year : 1E+200; };
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    // Example: regions 1 to 4 hold 1990, Arrived, 2001 and NotYet, and two are to be taken. The
    // picks are region 2, then region 4. Region 2 becomes the Unknown keyword, region 4 stays as
    // it is, and both years survive.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) > rank(b); });
    for (int p = 0; p < hide; ++p) {
        const int i = order[static_cast<std::size_t>(p)];
        const RegionValue v = t.value(i, k);
        if (v.kind == Presence::Year) t.set(i, k, kHiddenYear, {Presence::NotYet, 0});
        else if (v.kind == Presence::Arrived) t.set(i, k, kHiddenPresence, {Presence::Unknown, 0});
    }
    // Taken regions whose keyword stayed unchanged are counted too.
    return hide;
}

// ---------------------------------------------------------------- PairCodes

PairCodes::PairCodes(const ValueTable& t) : n_(t.regions()), s_(t.species()) {
    const std::size_t n = static_cast<std::size_t>(n_);
    // The n > 0 test keeps n - 1 from wrapping for an empty table.
    pairs_ = n * (n > 0 ? n - 1 : 0) / 2;
    upper_.resize(pairs_ * static_cast<std::size_t>(s_));
    diagonal_.resize(n * static_cast<std::size_t>(s_));
    std::vector<RegionValue> column(n);
    for (int k = 1; k <= s_; ++k) {
        for (int i = 1; i <= n_; ++i) column[static_cast<std::size_t>(i - 1)] = t.value(i, k);
        std::uint8_t* codes = upper_.data() + static_cast<std::size_t>(k - 1) * pairs_;
        std::size_t p = 0;
        for (std::size_t i = 0; i < n; ++i) {
            diagonal_[static_cast<std::size_t>(k - 1) * n + i] = column[i].kind == Presence::Year ? 2 : 0;
            // p follows pairIndex's order: with n = 4, pair (2, 3) lands at 3, after the three
            // pairs of region 1.
            for (std::size_t l = i + 1; l < n; ++l)
                codes[p++] = static_cast<std::uint8_t>(OrderCode(column[i], column[l]));
        }
    }
}

// Below the diagonal, the stored code of (l, i) is mirrored as 4 - c, so 1 and 3 swap and 2 stays
// the same. A stored 0 is returned as 0.
int PairCodes::code(int k, int i, int l) const {
    if (i == l) return hasYear(k, i) ? 2 : 0;
    if (i < l) return upper(k)[pairIndex(i, l)];
    const int c = upper(k)[pairIndex(l, i)];
    return c == 0 ? 0 : 4 - c;
}

// A code 1 for (i, l) adds to hayai at (i, l) and to osoi at (l, i), so osoi is the transpose of
// hayai. onaji is symmetric, and its diagonal counts the species holding a year in that region.
OrderCounts CountOrders(const PairCodes& codes) {
    OrderCounts c;
    const int n = codes.regions();
    c.n = n;
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    c.hayai.assign(cells, 0);
    c.onaji.assign(cells, 0);
    c.osoi.assign(cells, 0);
    auto cell = [n](int i, int l) {
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(l - 1);
    };
    for (int k = 1; k <= codes.species(); ++k) {
        const std::uint8_t* up = codes.upper(k);
        std::size_t p = 0;
        for (int i = 1; i <= n; ++i) {
            if (codes.hasYear(k, i)) ++c.onaji[cell(i, i)];
            for (int l = i + 1; l <= n; ++l, ++p) {
                switch (up[p]) {
                    case 1:
                        ++c.hayai[cell(i, l)];
                        ++c.osoi[cell(l, i)];
                        break;
                    case 2:
                        ++c.onaji[cell(i, l)];
                        ++c.onaji[cell(l, i)];
                        break;
                    case 3:
                        ++c.osoi[cell(i, l)];
                        ++c.hayai[cell(l, i)];
                        break;
                    default: break;
                }
            }
        }
    }
    return c;
}

SpeciesAgreement AgreementOf(const PairCodes& codes) {
    // Per species a bit set of the pairs with each code: two species compare
    // a pair alike where both sets of one code hold it.
    const int s = codes.species();
    // Example: 100 pairs need 2 words; bits past the last pair are never set.
    const std::size_t words = (codes.pairs() + 63) / 64;
    std::vector<std::uint64_t> bits(static_cast<std::size_t>(s) * 3 * words, 0);
    auto set = [&](int k, int c) {
        return bits.data() + (static_cast<std::size_t>(k - 1) * 3 + static_cast<std::size_t>(c - 1)) * words;
    };
    for (int k = 1; k <= s; ++k) {
        const std::uint8_t* up = codes.upper(k);
        for (std::size_t p = 0; p < codes.pairs(); ++p)
            if (up[p] != 0) set(k, up[p])[p / 64] |= std::uint64_t{1} << (p % 64);
    }
    SpeciesAgreement a;
    a.s = s;
    a.valid.assign(static_cast<std::size_t>(s) * static_cast<std::size_t>(s), 0);
    a.same = a.valid;
    // Both counts are symmetric, so only y >= x is computed and then mirrored. For x = y, same
    // equals valid.
    for (int x = 1; x <= s; ++x)
        for (int y = x; y <= s; ++y) {
            const std::uint64_t *x1 = set(x, 1), *x2 = set(x, 2), *x3 = set(x, 3);
            const std::uint64_t *y1 = set(y, 1), *y2 = set(y, 2), *y3 = set(y, 3);
            int valid = 0, same = 0;
            for (std::size_t w = 0; w < words; ++w) {
                // A pair is valid when both species give it a nonzero code, and same only when
                // those codes are equal.
                valid += std::popcount((x1[w] | x2[w] | x3[w]) & (y1[w] | y2[w] | y3[w]));
                same += std::popcount(x1[w] & y1[w]) + std::popcount(x2[w] & y2[w]) + std::popcount(x3[w] & y3[w]);
            }
            a.valid[a.index(x, y)] = a.valid[a.index(y, x)] = valid;
            a.same[a.index(x, y)] = a.same[a.index(y, x)] = same;
        }
    return a;
}

// Each species except the target adds 1 to a region holding its year, and adds 1 to both regions
// of every comparable pair. A target of 0 skips no species.
std::vector<int> ValidCounts(const PairCodes& codes, int target) {
    const int n = codes.regions();
    std::vector<int> count(static_cast<std::size_t>(n), 0);
    for (int k = 1; k <= codes.species(); ++k) {
        if (k == target) continue;
        const std::uint8_t* up = codes.upper(k);
        std::size_t p = 0;
        for (int i = 1; i <= n; ++i) {
            if (codes.hasYear(k, i)) ++count[static_cast<std::size_t>(i - 1)];
            for (int l = i + 1; l <= n; ++l, ++p)
                if (up[p] != 0) {
                    ++count[static_cast<std::size_t>(i - 1)];
                    ++count[static_cast<std::size_t>(l - 1)];
                }
        }
    }
    return count;
}

}  // namespace tv
