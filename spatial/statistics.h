// The statistics of collected values that the aggregation windows store as
// new variables: the numeric summary, frequencies over a category list, the
// order statistics of numbers and the mode of texts, with the names of the
// result columns. Every result is a text: numbers in number text, a result
// that does not exist the missing-value text.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/category.h"

namespace tv {

// The distance text of the new column names: the number text of D without
// its first character ("100" for 100, ".5" for 0.5, "5" for -5).
std::string DistanceText(double d);

// ---------------------------------------------------------------- summary

// Mean, maximum, minimum, sample standard deviation and count of the
// collection, in this order. The deviation is taken from the mean in a second
// pass, so large values close together keep their digits; it is missing
// below two values and 0 when the values are all equal.
std::array<std::string, 5> SummaryTexts(std::span<const double> values, const std::string& missvalue);
// One of the five (0 mean ... 4 count), without formatting the others.
std::string SummaryText(std::span<const double> values, int which, const std::string& missvalue);

// The sample standard deviation of at least two values (two passes over the
// deviations from the mean); 0 when they do not spread.
double SampleDeviation(std::span<const double> values);

// ---------------------------------------------------------------- categories

// The category list of one variable over a source: its texts in list order
// (numbers ascending, the missing value last; texts in order of first
// appearance), their numbers when the variable is numeric, and a hash from
// text to position.
class CategoryList {
public:
    CategoryList() = default;
    // From the texts of category(); numeric lists keep StrictNumber of every
    // text that is one (the missing value has none).
    CategoryList(const Categories& c, bool numeric, const std::string& missvalue);

    int size() const { return static_cast<int>(texts_.size()); }
    bool numeric() const { return numeric_; }
    const std::string& text(int i) const { return texts_[static_cast<std::size_t>(i)]; }
    double value(int i) const { return values_[static_cast<std::size_t>(i)]; }
    // Position (0-based) of a text, -1 when it is not listed.
    int find(std::string_view text) const;
    // Position of the missing value, -1 when the list has none.
    int missing() const { return missing_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    bool numeric_ = false;
    std::vector<std::string> texts_;
    std::vector<double> values_;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> index_;
    int missing_ = -1;
};

// Counts of one target over a category list, kept sparsely: only the
// categories that were met are stored, so a list of millions of categories
// costs nothing per target beyond the values collected.
class Tally {
public:
    explicit Tally(int categories = 0) : counts_(static_cast<std::size_t>(categories), 0) {}
    void resize(int categories) { counts_.assign(static_cast<std::size_t>(categories), 0), met_.clear(); }
    void add(int category) {
        int& c = counts_[static_cast<std::size_t>(category)];
        if (c++ == 0) {
            if (!met_.empty() && met_.back() > category) sorted_ = false;
            met_.push_back(category);
        }
    }
    // The categories met, in list order (sorts them once).
    const std::vector<int>& met();
    int count(int category) const { return counts_[static_cast<std::size_t>(category)]; }
    void clear();

private:
    std::vector<int> counts_;
    std::vector<int> met_;
    bool sorted_ = true;
};

// First quartile, median, third quartile and mode of the numbers counted;
// `skip` is a category left out (the missing value), -1 for none. All four
// are missing when nothing was counted. The mode averages every value that
// shares the highest count.
struct OrderStats {
    std::string q1, median, q3, mode;
    int n = 0;
};
OrderStats OrderStatistics(const CategoryList& list, Tally& tally, int skip, const std::string& missvalue);

// The text of the category counted most often, the first in list order on a
// tie; missing when nothing was counted.
std::string TextMode(const CategoryList& list, Tally& tally, const std::string& missvalue);

// ---------------------------------------------------------------- names

enum class StatColumn { Mean, Max, Min, Sd, Count, Q1, Median, Q2, Q3, Mode, TextMode };

// The name of a result column of variable v with distance text t.
std::string StatColumnName(const std::string& v, StatColumn c, const std::string& t);
// The name of the frequency column of category text c of variable v: a
// numeric variable's category loses one leading blank.
std::string FrequencyColumnName(const std::string& v, std::string_view c, bool numeric, const std::string& t);

}  // namespace tv
