#include "likelihood/occurrence_likelihood.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/missing_value.h"
#include "core/numform.h"
#include "core/memory_fit.h"
#include "core/progress_ticker.h"
#include "core/variables.h"
#include "core/vector_file.h"
#include "likelihood/binomial_terms.h"
#include "platform/parallel.h"

namespace tv {

namespace {

constexpr long long kLargestGrid = std::numeric_limits<std::int32_t>::max();

// One distinct pair of counts and the figures that have it.
struct CountPair {
    long long trials = 0, occurrences = 0;
    std::vector<int> figures;
};

struct PairKeyHash {
    std::size_t operator()(const std::pair<long long, long long>& k) const {
        const auto a = static_cast<std::uint64_t>(k.first) * 0x9e3779b97f4a7c15ull;
        return static_cast<std::size_t>(a ^ (static_cast<std::uint64_t>(k.second) + 0x632be59bd9b4e019ull + (a << 6)));
    }
};

// The figures' counts read once, before anything is computed: the pairs
// that allow a distribution in order of first appearance, and the expected
// value of each figure (NaN where it is missing).
struct FigureCounts {
    std::vector<CountPair> pairs;
    std::vector<double> expected;
    int computed = 0;  // figures in some pair
};

RunStatus ReadCounts(const VectorData& d, const LikeliDistSettings& s, FigureCounts& out) {
    const int n = d.objn();
    std::unordered_map<std::pair<long long, long long>, int, PairKeyHash> pairOf;
    if (s.expected != 0) out.expected.assign(static_cast<std::size_t>(n), std::numeric_limits<double>::quiet_NaN());
    for (int j = 1; j <= n; ++j) {
        double o = 1, u = 0;
        if (s.trials != 0 && !FiniteValue(d, j, s.trials, o))
            return RunStatus::Stop(ValueNotNumberMessage(d, j, s.trials));
        if (!FiniteValue(d, j, s.occurrences, u)) return RunStatus::Stop(ValueNotNumberMessage(d, j, s.occurrences));
        if (s.expected != 0 && !IsMissingValue(d.val(j, s.expected)) &&
            !FiniteValue(d, j, s.expected, out.expected[static_cast<std::size_t>(j - 1)]))
            return RunStatus::Stop(ValueNotNumberMessage(d, j, s.expected));
        const long long trials = RoundHalfEvenInt(o), occurrences = RoundHalfEvenInt(u);
        if (!(occurrences >= 0 && trials > 0 && occurrences <= trials)) continue;
        auto [it, added] = pairOf.try_emplace({trials, occurrences}, static_cast<int>(out.pairs.size()));
        if (added) out.pairs.push_back({trials, occurrences, {}});
        out.pairs[static_cast<std::size_t>(it->second)].figures.push_back(j);
        ++out.computed;
    }
    return RunStatus::Done();
}

// What one pair of counts gives: the interval masses and the above-expected
// mass of each of its figures.
struct PairResult {
    std::vector<double> masses;
    std::vector<double> above;  // by the pair's figures; NaN: no expected value
};

// The mass at or above the expected value of each figure of the pair: the
// normalised likelihood summed in grid order from the first midpoint that is
// not below it.
void AboveExpected(const std::vector<double>& L, const std::vector<double>& grid, const CountPair& pair,
                   const std::vector<double>& expected, std::vector<double>& above) {
    above.resize(pair.figures.size());
    for (std::size_t f = 0; f < pair.figures.size(); ++f) {
        const double e = expected[static_cast<std::size_t>(pair.figures[f] - 1)];
        if (std::isnan(e)) {
            above[f] = e;
            continue;
        }
        double sum = 0;
        for (auto h = static_cast<std::size_t>(std::lower_bound(grid.begin(), grid.end(), e) - grid.begin());
             h < L.size(); ++h)
            sum += L[h];
        above[f] = sum;
    }
}

// Grid buffers of the threads, taken for one pair and given back.
class BufferPool {
public:
    std::unique_ptr<std::vector<double>> take() {
        std::lock_guard<std::mutex> lock(m_);
        if (free_.empty()) return std::make_unique<std::vector<double>>();
        auto b = std::move(free_.back());
        free_.pop_back();
        return b;
    }
    void give(std::unique_ptr<std::vector<double>> b) {
        std::lock_guard<std::mutex> lock(m_);
        free_.push_back(std::move(b));
    }

private:
    std::mutex m_;
    std::vector<std::unique_ptr<std::vector<double>>> free_;
};

}  // namespace

long long LikeliDistGrid(long long intervals) { return std::max(10 * intervals, 1000LL); }

namespace {

// The name of interval m of n: its midpoint as a number text.
std::string IntervalName(long long m, long long n) {
    return NumberText(static_cast<double>(m - 1) / static_cast<double>(n) + 1.0 / (2.0 * static_cast<double>(n)));
}

// The interval name, as the file holds it (blanks at its ends dropped), that
// `name` equals; "" when none does. Only the intervals whose midpoint lies
// next to the number the name reads as can match.
std::string IntervalNameEqualTo(const std::string& name, long long n) {
    double x = 0;
    if (n <= 0 || !StrictNumber(name, x) || !std::isfinite(x)) return {};
    const double near = std::floor(x * static_cast<double>(n)) + 1;
    for (double m = near - 1; m <= near + 1; ++m) {
        if (m < 1 || m > static_cast<double>(n)) continue;
        const NewVariableName held = CheckNewVariableName(IntervalName(static_cast<long long>(m), n), NameFile::Vector);
        if (held.name == name) return held.name;
    }
    return {};
}

}  // namespace

RunStatus ReadLikeliDistBoxes(const VectorData& d, const LikeliDistBoxes& b, LikeliDistSettings& s, bool& aboveNamed) {
    aboveNamed = false;
    if (b.occurrences.empty()) return RunStatus::Stop(kNoOccurrencesMessage);
    s.trials = 0;
    if (!b.oneTrial) {
        if (IsTextVariable(b.trials)) return RunStatus::Stop("調査回数は数値です");
        s.trials = AttributeIndex(d, b.trials);
        if (s.trials == 0) return RunStatus::Stop("総調査回数の変数名が正しくありません");
    }
    if (IsTextVariable(b.occurrences)) return RunStatus::Stop("出現回数は数値です");
    s.occurrences = AttributeIndex(d, b.occurrences);
    if (s.occurrences == 0) return RunStatus::Stop("出現回数の変数名が正しくありません");
    s.expected = 0;
    if (b.aboveExpected) {
        // A name of nothing but blanks is taken as an empty box.
        const NewVariableName above = CheckNewVariableName(b.aboveName, NameFile::Vector);
        s.aboveName = above.fault == NewNameFault::Empty ? kAboveExpectedName : above.name;
        aboveNamed = true;
        if (b.expected.empty() || IsTextVariable(b.expected))
            return RunStatus::Stop("期待確率の変数名が正しくありません");
        s.expected = AttributeIndex(d, b.expected);
        if (s.expected == 0) return RunStatus::Stop("期待出現確率の変数名が正しくありません");
        if (above.fault == NewNameFault::Structure) return RunStatus::Stop(StructureNameMessage(s.aboveName));
        if (above.fault == NewNameFault::Unreadable)
            return RunStatus::Stop(NewVariableNameMessage("新変数名", above, NameFile::Vector));
        // A typed name the file holds would make a second variable of that
        // name, and a later run would read the new one in its place; the
        // window's own name is added again, as its interval names are.
        if (s.aboveName != kAboveExpectedName)
            if (const NewVariableName held = CheckNewVariableName(s.aboveName, NameFile::Vector, AttributeNames(d));
                !held.ok())
                return RunStatus::Stop(NewVariableNameMessage("新変数名", held, NameFile::Vector));
    }
    s.intervals = 0;
    if (b.intervals) {
        double n = 0;
        if (!StrictNumber(b.intervalCount, n) || RoundHalfEven(n) < 1)
            return RunStatus::Stop("区間数は1以上の半角の整数で指定してください");
        if (RoundHalfEven(n) > static_cast<double>(kLargestGrid / 10)) return RunStatus::Stop("区間数が多すぎます");
        s.intervals = RoundHalfEvenInt(n);
    }
    if (s.expected == 0 && s.intervals == 0) return RunStatus::Stop(kNoNewVariableMessage);
    // The above-expected variable beside the interval variables of the run.
    if (std::string same = s.expected ? IntervalNameEqualTo(s.aboveName, s.intervals) : std::string(); !same.empty()) {
        const std::string others[] = {same};
        return RunStatus::Stop(NewVariableNameMessage(
            "新変数名", CheckNewVariableName(s.aboveName, NameFile::Vector, others), NameFile::Vector));
    }
    return RunStatus::Done();
}

RunStatus LikeliDistRun(const VectorData& in, const LikeliDistSettings& s, VectorData& out, const Feedback& progress) {
    const int objn = in.objn();
    const long long n = s.intervals;
    const bool above = s.expected != 0;
    const long long G = LikeliDistGrid(n);
    // The copy with its new values, the grid and one grid buffer a thread.
    const double added = static_cast<double>(n) + (above ? 1 : 0);
    const double fixed =
        static_cast<double>(in.memoryBytes()) * 2 + 32.0 * objn * added + 12.0 * static_cast<double>(G);
    if (G > kLargestGrid || !FitsInMemory(fixed + 8.0 * static_cast<double>(G)))
        return RunStatus::Stop("区間数が多すぎて計算できません");

    FigureCounts counts;
    if (RunStatus r = ReadCounts(in, s, counts); !r) return r;

    // The grid midpoints p(h) = (h - 1) / G + 1 / (2G) and the interval of each.
    std::vector<double> grid(static_cast<std::size_t>(G));
    std::vector<std::int32_t> intervalOf(n > 0 ? grid.size() : 0);
    for (long long h = 1; h <= G; ++h) {
        const double p = static_cast<double>(h - 1) / static_cast<double>(G) + 1.0 / (2.0 * static_cast<double>(G));
        grid[static_cast<std::size_t>(h - 1)] = p;
        if (n > 0)
            intervalOf[static_cast<std::size_t>(h - 1)] = static_cast<std::int32_t>(
                std::min<long long>(static_cast<long long>(Int(static_cast<double>(n) * p)), n - 1));
    }

    out = in;
    const int aboveColumn = above ? out.addVariable(s.aboveName, s.missvalue) : 0;
    const int firstInterval = out.valn() + 1;
    for (long long m = 1; m <= n; ++m) out.addVariable(IntervalName(m, n), s.missvalue);

    const int pairs = static_cast<int>(counts.pairs.size());
    std::vector<PairResult> results(static_cast<std::size_t>(pairs));
    ProgressTicker ticker(progress, "", " %", objn);
    int done = objn - counts.computed;
    ticker.at(done);
    std::exception_ptr thrown;
    unsigned threads = WorkerThreads(s.threads, static_cast<double>(G) * 50 * pairs);
    while (threads > 1 && !FitsInMemory(fixed + 8.0 * static_cast<double>(G) * threads)) --threads;
    BufferPool buffers;
    ParallelOrdered(
        0, pairs - 1, threads,
        [&](int k) {
            std::unique_ptr<std::vector<double>> buffer = buffers.take();
            std::vector<double>& L = *buffer;
            const CountPair& pair = counts.pairs[static_cast<std::size_t>(k)];
            PairResult& r = results[static_cast<std::size_t>(k)];
            const BinomialTerms t = BinomialGridTerms(pair.trials, pair.occurrences, grid, 0, grid.size(), L);
            for (double& v : L) v /= t.sum;
            if (n > 0) {
                r.masses.assign(static_cast<std::size_t>(n), 0.0);
                for (std::size_t h = 0; h < L.size(); ++h) r.masses[static_cast<std::size_t>(intervalOf[h])] += L[h];
            }
            if (above) AboveExpected(L, grid, pair, counts.expected, r.above);
            buffers.give(std::move(buffer));
        },
        [&](int k) {
            const CountPair& pair = counts.pairs[static_cast<std::size_t>(k)];
            PairResult& r = results[static_cast<std::size_t>(k)];
            for (std::size_t m = 0; m < r.masses.size(); ++m) {
                const std::string text = NumberText(r.masses[m]);
                const int column = firstInterval + static_cast<int>(m);
                for (int j : pair.figures) out.setVal(j, column, text);
            }
            for (std::size_t f = 0; f < r.above.size(); ++f)
                if (!std::isnan(r.above[f])) out.setVal(pair.figures[f], aboveColumn, NumberText(r.above[f]));
            done += static_cast<int>(pair.figures.size());
            r = PairResult();
            try {
                ticker.at(done);
            } catch (...) {
                // The program is ending: the threads finish before it unwinds.
                thrown = std::current_exception();
                return false;
            }
            return !progress.stopRequested();
        },
        threads > 1 ? 256 : 0);
    if (thrown) std::rethrow_exception(thrown);
    if (progress.stopRequested()) return RunStatus::Stop({});
    return RunStatus::Done();
}

}  // namespace tv
