/*
 * Turns collected values into result texts for new variables. The summary functions work directly
 * on a span of numbers. OrderStatistics and TextMode read two things together: a CategoryList,
 * which maps each category text to its position and number, and a Tally, which counts the
 * positions met. A Tally sorts its met list lazily, so both order functions go through met() to
 * walk categories in list order.
 */
#include "spatial/statistics.h"

#include <algorithm>
#include <cmath>

#include "core/numform.h"

namespace tv {

std::string DistanceText(double d) {
    std::string t = NumberText(d);
    // substr(1) on an empty string would throw, so an empty number text is passed back unchanged.
    return t.empty() ? t : t.substr(1);
}

// ---------------------------------------------------------------- summary

double SampleDeviation(std::span<const double> values) {
    const std::size_t n = values.size();
    // The deviation divides by n - 1, so zero or one value gives 0 here.
    if (n < 2) return 0;
    double s = 0;
    for (double x : values) s += x;
    const double mean = s / static_cast<double>(n);
    double q = 0;
    for (double x : values) {
        const double d = x - mean;
        q += d * d;
    }
    // Example: {2, 4} has mean 3 and q = 2, giving sqrt(2 / 1) ≈ 1.414. Equal values leave q at 0
    // and skip the root.
    return q > 0 ? std::sqrt(q / static_cast<double>(n - 1)) : 0;
}

std::string SummaryText(std::span<const double> values, int which, const std::string& missvalue) {
    const std::size_t n = values.size();
    switch (which) {
        case 0: {
            if (n == 0) return missvalue;
            double s = 0;
            for (double x : values) s += x;
            return NumberText(s / static_cast<double>(n));
        }
        case 1: {
            // An empty span leaves this sentinel untouched, and the check below turns that into
            // the missing text.
            double mx = -1e300;
            for (double x : values)
                if (x > mx) mx = x;
            return mx > -1e299 ? NumberText(mx) : missvalue;
        }
        case 2: {
            double mn = 1e300;
            for (double x : values)
                if (x < mn) mn = x;
            return mn < 1e299 ? NumberText(mn) : missvalue;
        }
        case 3: return n > 1 ? NumberText(SampleDeviation(values)) : missvalue;
        default: return NumberText(static_cast<double>(n));
    }
}

std::array<std::string, 5> SummaryTexts(std::span<const double> values, const std::string& missvalue) {
    std::array<std::string, 5> r;
    for (int i = 0; i < 5; ++i) r[static_cast<std::size_t>(i)] = SummaryText(values, i, missvalue);
    return r;
}

// ---------------------------------------------------------------- categories

CategoryList::CategoryList(const Categories& c, bool numeric, const std::string& missvalue) : numeric_(numeric) {
    texts_ = c.types;
    // Resizing to categnum cuts off extra texts or pads with empty ones, and values_ and index_
    // follow that length.
    texts_.resize(static_cast<std::size_t>(c.categnum));
    values_.assign(texts_.size(), 0.0);
    index_.reserve(texts_.size());
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        // emplace keeps the first position when a text repeats. missing_ ends at the last position
        // equal to missvalue.
        index_.emplace(texts_[i], static_cast<int>(i));
        if (texts_[i] == missvalue) missing_ = static_cast<int>(i);
        else if (numeric_) StrictNumber(texts_[i], values_[i]);
    }
}

int CategoryList::find(std::string_view text) const {
    auto it = index_.find(text);
    return it == index_.end() ? -1 : it->second;
}

const std::vector<int>& Tally::met() {
    if (!sorted_) {
        std::sort(met_.begin(), met_.end());
        sorted_ = true;
    }
    return met_;
}

void Tally::clear() {
    // Only the met counts are reset, so clearing costs the categories met, not the list length.
    for (int c : met_) counts_[static_cast<std::size_t>(c)] = 0;
    met_.clear();
    sorted_ = true;
}

OrderStats OrderStatistics(const CategoryList& list, Tally& tally, int skip, const std::string& missvalue) {
    OrderStats r{missvalue, missvalue, missvalue, missvalue, 0};
    // The categories met, in list order (ascending numbers), without `skip`.
    std::vector<int> cats;
    // met() sorts first, so cats runs in list order, which the running counts below rely on.
    cats.reserve(tally.met().size());
    for (int c : tally.met())
        if (c != skip) cats.push_back(c);
    long long n = 0;
    int best = 0;
    for (int c : cats) {
        n += tally.count(c);
        best = std::max(best, tally.count(c));
    }
    r.n = static_cast<int>(n);
    // Returning here keeps cats.back() and the mode's division away from an empty set.
    if (n == 0) return r;
    // value(k): the first category at which the running count reaches k.
    auto value = [&](long long k) {
        long long run = 0;
        for (int c : cats) {
            run += tally.count(c);
            if (run >= k) return list.value(c);
        }
        return list.value(cats.back());
    };
    std::string* out[3] = {&r.q1, &r.median, &r.q3};
    for (int k = 1; k <= 3; ++k) {
        // p = k·n/4. With n = 4 and k = 1, p = 1 is whole, so q1 averages the 1st and 2nd values.
        // With n = 5 and k = 2, p = 2.5, so the median is the 3rd value.
        const double p = static_cast<double>(k) * static_cast<double>(n) / 4.0;
        const double a = std::floor(p);
        const auto ai = static_cast<long long>(a);
        const double v = p == a ? (value(ai) + value(ai + 1)) / 2 : value(ai + 1);
        *out[k - 1] = NumberText(v);
    }
    double sum = 0;
    int ties = 0;
    for (int c : cats) {
        // n > 0 makes best at least 1 and matched by some category, so ties is never 0 at the
        // division.
        if (tally.count(c) == best) {
            sum += list.value(c);
            ++ties;
        }
    }
    r.mode = NumberText(sum / ties);
    return r;
}

std::string TextMode(const CategoryList& list, Tally& tally, const std::string& missvalue) {
    int best = 0, at = -1;
    // The strict > keeps the earliest sorted category on a tie. No category is skipped, so the
    // missing value's text can be the mode.
    for (int c : tally.met()) {
        if (tally.count(c) > best) {
            best = tally.count(c);
            at = c;
        }
    }
    return at < 0 ? missvalue : list.text(at);
}

// ---------------------------------------------------------------- names

std::string StatColumnName(const std::string& v, StatColumn c, const std::string& t) {
    switch (c) {
        case StatColumn::Mean: return v + "_avr_" + t;
        case StatColumn::Max: return v + "_max_" + t;
        case StatColumn::Min: return v + "_min_" + t;
        case StatColumn::Sd: return v + "_std_" + t;
        case StatColumn::Count: return v + "_n_" + t;
        case StatColumn::Q1: return v + "_1qtr_" + t;
        case StatColumn::Median: return v + "_med_" + t;
        case StatColumn::Q2: return v + "_2qtr_" + t;
        case StatColumn::Q3: return v + "_3qtr_" + t;
        case StatColumn::Mode: return v + "_mode_" + t;
        case StatColumn::TextMode: return v + "_mode_" + t + "$";
    }
    return v;
}

std::string FrequencyColumnName(const std::string& v, std::string_view c, bool numeric, const std::string& t) {
    // Example: numeric category " 5" of v with t "100" gives "v_5_100".
    if (numeric && !c.empty() && c.front() == ' ') c.remove_prefix(1);
    std::string name = v;
    name += '_';
    name += c;
    name += '_';
    name += t;
    return name;
}

}  // namespace tv
