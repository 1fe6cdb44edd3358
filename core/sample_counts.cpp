/*
 * Draws how many copies of each unit every repetition uses, then turns those counts into
 * per-repetition model data. SampleCounts draws over the figures directly, or over the distinct
 * values of a key variable (from category), and then SpreadGroupCounts hands each group's row to
 * its figures. StartResampledRun reads every figure's values once through ReadFigureValues before
 * drawing. AssembleModelData then builds one repetition's model and test rows from those values
 * and counts. Unusable figures are skipped.
 */
#include "core/sample_counts.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "core/category.h"
#include "core/missing_value.h"
#include "core/numform.h"
#include "core/variables.h"

namespace tv {

// Every count starts at 0: Bootstrap increments and Split sets only its chosen units, both relying
// on that.
SampleTable::SampleTable(int rows_, int repetitions_)
    : rows(rows_),
      repetitions(repetitions_),
      counts(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(repetitions_), 0) {}

SampleTable DrawUnitCounts(SampleScheme scheme, int units, int repetitions, double rate, UniformSource& uniform) {
    SampleTable out(units, repetitions);
    // The split takes the same number of units in every repetition.
    const int m = static_cast<int>(std::clamp(RoundHalfEven(units * rate), 0.0, static_cast<double>(units)));
    std::vector<double> keys(static_cast<std::size_t>(units));
    std::vector<int> order(static_cast<std::size_t>(units));
    for (int r = 1; r <= repetitions; ++r) {
        switch (scheme) {
            case SampleScheme::Bootstrap:
                for (int i = 0; i < units; ++i) {
                    const double u = uniform();
                    // Each of the `units` picks adds one copy, so a repetition's counts sum to
                    // units; the min keeps a pick at or below units.
                    ++out(std::min(units, static_cast<int>(Int(units * u + 1))), r);
                }
                break;
            case SampleScheme::Probability:
                // A draw equal to the rate still keeps the unit.
                for (int k = 1; k <= units; ++k) out(k, r) = uniform() <= rate ? 1 : 0;
                break;
            case SampleScheme::Split:
                for (double& key : keys) key = uniform();
                // Taking the largest remaining draw m times, the first of equal
                // ones, takes the first m of a stable descending order.
                std::iota(order.begin(), order.end(), 1);
                // A stable sort by descending key keeps equal keys in unit order, so ties go to
                // the lower unit; order holds 1-based unit numbers, hence a - 1.
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    return keys[static_cast<std::size_t>(a - 1)] > keys[static_cast<std::size_t>(b - 1)];
                });
                // Only the first m units of that order get 1; the rest keep their starting 0.
                for (int t = 0; t < m; ++t) out(order[static_cast<std::size_t>(t)], r) = 1;
                break;
            case SampleScheme::All:
                for (int k = 1; k <= units; ++k) out(k, r) = 1;
                break;
        }
    }
    return out;
}

std::string ResampleTexts(const std::string& repetitionsText, const std::string& rateText, SampleScheme scheme,
                          int figures, int& repetitions, double& rate) {
    double rv = 0;
    // Checks run in box order; the first failure returns its message with repetitions and rate
    // untouched.
    if (!StrictNumber(repetitionsText, rv) || RoundHalfEven(rv) < 1)
        return "くりかえし回数は１以上の半角の整数で指定してください";
    const double R = RoundHalfEven(rv);
    // Example: 2.5 rounds to 2; R x figures caps the total at 1e9, a figure count below 1 taken as
    // 1.
    if (R * std::max(1, figures) > 1e9) return "くりかえし回数が大きすぎます";
    double b = 0;
    // Bootstrap and All leave rate at 0 without reading rateText.
    if (scheme == SampleScheme::Probability || scheme == SampleScheme::Split) {
        if (!StrictNumber(rateText, b)) return "確率・比率は半角の数値で指定してください";
        b /= 100;
        // Probability takes any number; only Split is held to 0..1 after the per-cent division, so
        // 150 becomes 1.5 and is refused.
        if (scheme == SampleScheme::Split && (b < 0 || b > 1)) return "比率は０～１００％の範囲で指定してください";
    }
    repetitions = static_cast<int>(R);
    rate = b;
    return "";
}

SampleTable SpreadGroupCounts(const SampleTable& groups, const std::vector<int>& groupOf) {
    const int figures = static_cast<int>(groupOf.size());
    SampleTable out(figures, groups.repetitions);
    const auto R = static_cast<std::ptrdiff_t>(groups.repetitions);
    for (int f = 0; f < figures; ++f)
        std::copy_n(groups.counts.begin() + groupOf[static_cast<std::size_t>(f)] * R, R, out.counts.begin() + f * R);
    return out;
}

SampleCountsResult SampleCounts(const VectorData& d, const ResampleChoice& c, UniformSource& uniform,
                                const Feedback& progress, const std::string& missvalue) {
    SampleCountsResult out;
    const int n = d.objn();
    if (!c.byGroup) {
        // Figure mode: each figure is its own unit.
        out.counts = DrawUnitCounts(c.scheme, n, c.repetitions, c.ratio, uniform);
        return out;
    }
    const int key = AttributeIndex(d, c.key);
    // An index of 0 means no attribute has that name.
    if (key == 0) {
        out.ok = false;
        out.message = "変数名が正しくありません";
        return out;
    }
    Categories groups;
    if (CategoryResult r = category(d, key, groups, n, progress, missvalue); !r) {
        out.ok = false;
        out.message = r.message;
        return out;
    }
    out.groups = groups.categnum;
    std::unordered_map<std::string_view, int> index;
    // Keys view the strings in groups.types, which outlive the map; each maps to its 0-based row.
    for (int g = 0; g < groups.categnum; ++g) index.emplace(groups.types[static_cast<std::size_t>(g)], g);
    std::vector<int> groupOf(static_cast<std::size_t>(n));
    // index.at throws std::out_of_range for a value missing from the categories, so category must
    // list every value of the key.
    for (int f = 1; f <= n; ++f) groupOf[static_cast<std::size_t>(f - 1)] = index.at(d.val(f, key));
    // The draw runs over groups, then every figure takes its group's count, so a bootstrap picks
    // whole groups.
    out.counts = SpreadGroupCounts(DrawUnitCounts(c.scheme, out.groups, c.repetitions, c.ratio, uniform), groupOf);
    return out;
}

RunStatus ReadFigureValues(const VectorData& d, int response, const std::vector<int>& explanatory, FigureValues& out) {
    const int n = d.objn(), K = static_cast<int>(explanatory.size());
    out.figures = n;
    out.columns = K;
    // Each figure's row holds K + 1 doubles: the response at 0, explanatory c at c.
    out.values.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(K + 1), 0);
    out.usable.assign(static_cast<std::size_t>(n), 1);
    for (int f = 1; f <= n; ++f) {
        double* row = out.values.data() + static_cast<std::size_t>(f - 1) * static_cast<std::size_t>(K + 1);
        for (int c = 0; c <= K; ++c) {
            const int k = c == 0 ? response : explanatory[static_cast<std::size_t>(c - 1)];
            std::string_view text = d.val(f, k);
            if (IsMissingValue(text)) {
                out.usable[static_cast<std::size_t>(f - 1)] = 0;
                // The other columns of an unusable figure are still checked, so a non-number later
                // in its row still stops the run.
                continue;
            }
            // A value that is not a finite number stops at once, leaving out only partly filled.
            if (!FiniteValue(d, f, k, row[c])) return RunStatus::Stop(ValueNotNumberMessage(d, f, k));
        }
    }
    return RunStatus::Done();
}

ResampledRun StartResampledRun(const VectorData& d, int response, const std::vector<int>& explanatory,
                               const ResampleChoice& choice, UniformSource& uniform, const Feedback& progress) {
    ResampledRun run;
    if (RunStatus r = ReadFigureValues(d, response, explanatory, run.values); !r) {
        run.ok = false;
        run.message = r.message;
        return run;
    }
    run.counts = SampleCounts(d, choice, uniform, progress);
    if (!run.counts) {
        run.ok = false;
        run.message = run.counts.message;
        return run;
    }
    // The group count is sent only after both steps succeeded.
    if (choice.byGroup) progress.on(1, "カテゴリ数： " + NumberText(run.counts.groups));
    return run;
}

namespace {

// m.columns must already be set by Reset, since it decides how many values are copied.
void AddRow(ModelData& m, const double* row) {
    m.y.push_back(row[0]);
    m.X.insert(m.X.end(), row + 1, row + 1 + m.columns);
    ++m.rows;
}

// clear keeps the vectors' capacity, so a ModelData reused for each repetition does not
// reallocate.
void Reset(ModelData& m, int columns) {
    m.rows = 0;
    m.columns = columns;
    m.y.clear();
    m.X.clear();
}

}  // namespace

void AssembleModelData(const FigureValues& values, const SampleTable& counts, int r, bool split, RepetitionData& out) {
    Reset(out.model, values.columns);
    Reset(out.test, values.columns);
    for (int f = 1; f <= values.figures; ++f) {
        if (!values.usable[static_cast<std::size_t>(f - 1)]) continue;
        const int copies = counts(f, r);
        // A figure counted 3 times is appended 3 times in a row: model rows follow file order,
        // with repeats next to each other.
        for (int c = 0; c < copies; ++c) AddRow(out.model, values.row(f));
        // Only figures of count 0 go to the test data; unusable figures are in neither part.
        if (split && copies == 0) AddRow(out.test, values.row(f));
    }
}

}  // namespace tv
