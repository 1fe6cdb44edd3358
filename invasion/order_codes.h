// The data of the invasion-order run: each chosen species' value in each
// region (a year or a status keyword), the hold-out of the target's latest
// records, and the comparisons of every pair of regions per species with the
// counts built from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/vector_data.h"
#include "invasion/pattern_texts.h"

namespace tv {

// What a value says of a species in a region.
enum class Presence : std::uint8_t {
    Arrived,  // "分布" or "Arrived": present, the date unknown
    NotYet,   // "未分布" or "NotYetArrived"
    Unknown,  // "不明" or "Unknown"
    Year,     // the year of the first record
};

struct RegionValue {
    Presence kind = Presence::Unknown;
    double year = 0;
};

// A keyword (compared exactly) or a finite number; false for any other text.
bool ReadRegionValue(std::string_view text, RegionValue& v);

// The comparison of a region holding `a` with a region holding `b`:
// 1 reached earlier, 2 in the same year, 3 later, 0 not comparable.
int OrderCode(const RegionValue& a, const RegionValue& b);

// Region i's value of species k, 1-based, as the run uses it: the coded
// text (a missing value reads "Unknown") and what it says; for the target
// also its value before the hold-out.
class ValueTable {
public:
    ValueTable() = default;
    ValueTable(int regions, int species);

    int regions() const { return n_; }
    int species() const { return s_; }
    const std::string& text(int i, int k) const { return text_[at(i, k)]; }
    const RegionValue& value(int i, int k) const { return value_[at(i, k)]; }
    void set(int i, int k, std::string text, const RegionValue& v);

    // The target species (0: none) and its values before the hold-out.
    int target = 0;
    const std::string& unmaskedText(int i) const { return unmaskedText_[static_cast<std::size_t>(i - 1)]; }
    const RegionValue& unmasked(int i) const { return unmasked_[static_cast<std::size_t>(i - 1)]; }
    // Keeps the target's column as it is now.
    void keepUnmasked();

private:
    std::size_t at(int i, int k) const {
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(s_) + static_cast<std::size_t>(k - 1);
    }
    int n_ = 0, s_ = 0;
    std::vector<std::string> text_;
    std::vector<RegionValue> value_;
    std::vector<std::string> unmaskedText_;
    std::vector<RegionValue> unmasked_;
};

// The coding of the values: for each region and, inside, each species
// (attribute `columns[k - 1]` of d, named names[k - 1]) the value is shown
// on channel 1 and read; a missing value becomes "Unknown" after a notice
// (texts.missingValue) for each such cell. A text that is neither a keyword
// nor a number stops the coding with texts.badValue naming the region, the
// species and the text. target: the target's species number, 0 for none.
RunStatus CodeValues(const VectorData& d, const std::vector<int>& columns, const std::vector<std::string>& names,
                     int target, const PatternTexts& texts, ValueTable& out, const Feedback& feedback);

// The hold-out of the target's records: round(ratio x n) regions (halves to
// even, below 0 taken as 1, above n as n) keep their values; the others are
// taken one at a time, the latest value first (every keyword counting as
// later than any year, the lower region first among equals): a year becomes
// "未分布", a presence of unknown date ("分布", "Arrived") "不明", and other
// keywords stay. Returns the number of regions taken.
int ValidationSplit(ValueTable& t, double ratio);

// The comparison codes of every pair of regions per species: for i < l the
// code of region i against region l (that of l against i mirrors it: 1 and
// 3 swap), and for a region against itself 2 where it holds a year.
class PairCodes {
public:
    explicit PairCodes(const ValueTable& t);

    int regions() const { return n_; }
    int species() const { return s_; }
    std::size_t pairs() const { return pairs_; }
    // The position of the pair i < l (1-based regions) among the pairs:
    // pairs of region 1 first, each row in order.
    std::size_t pairIndex(int i, int l) const {
        const std::size_t a = static_cast<std::size_t>(i - 1), b = static_cast<std::size_t>(l - 1);
        const std::size_t nn = static_cast<std::size_t>(n_);
        return a * nn - a * (a + 1) / 2 + (b - a - 1);
    }
    // The codes of species k (1-based) over the pairs in that order.
    const std::uint8_t* upper(int k) const { return upper_.data() + static_cast<std::size_t>(k - 1) * pairs_; }
    // Whether region i holds a year of species k (the code against itself).
    bool hasYear(int k, int i) const {
        return diagonal_[static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(n_) +
                         static_cast<std::size_t>(i - 1)] != 0;
    }
    // The code of region i against region l for species k, any i and l.
    int code(int k, int i, int l) const;

private:
    int n_ = 0, s_ = 0;
    std::size_t pairs_ = 0;
    std::vector<std::uint8_t> upper_;
    std::vector<std::uint8_t> diagonal_;
};

// hayai, onaji, osoi: per ordered pair of regions, the species whose code
// is 1, 2 and 3 (a region against itself included).
struct OrderCounts {
    int n = 0;
    std::vector<int> hayai, onaji, osoi;  // row by row, (i, l) at (i - 1) n + l - 1
    int at(const std::vector<int>& m, int i, int l) const {
        return m[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(l - 1)];
    }
};
OrderCounts CountOrders(const PairCodes& codes);

// ValidPairs and SameOrderPairs: for every ordered pair of species (a, b),
// a = b included, the region pairs i < l that both species compare, and
// those of them that they compare alike.
struct SpeciesAgreement {
    int s = 0;
    std::vector<int> valid, same;
    int validPairs(int a, int b) const { return valid[index(a, b)]; }
    int sameOrderPairs(int a, int b) const { return same[index(a, b)]; }
    std::size_t index(int a, int b) const {
        return static_cast<std::size_t>(a - 1) * static_cast<std::size_t>(s) + static_cast<std::size_t>(b - 1);
    }
};
SpeciesAgreement AgreementOf(const PairCodes& codes);

// ValidCount: per region (0-based vector, region i at i - 1), the
// comparisons of it with every region, itself included, that the species
// other than `target` (0: none) make.
std::vector<int> ValidCounts(const PairCodes& codes, int target);

}  // namespace tv
