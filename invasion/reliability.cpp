/*
 * Re-draws the region scores many times to measure how much they spread. A fixed grid of three-way
 * probabilities is built once, and each distinct triple of earlier, equal and later counts gets a
 * cumulative multinomial table over that grid. Each trial picks one grid point per ordered region
 * pair with a uniform number, and the principal eigenvector of the picked points' expected codes
 * is that trial's scores.
 */
#include "invasion/reliability.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "core/eigenvector.h"
#include "core/numform.h"

namespace tv {

namespace {

TrialGrid MakeGrid() {
    TrialGrid g;
    // Both probabilities step by repeated addition of 0.02, so they carry rounding; p3 only falls
    // as p2 grows, so once it drops below 0.02 no later p2 can bring it back.
    for (double p1 = 0.02; p1 <= 0.98; p1 += 0.02)
        for (double p2 = 0.02; p2 <= 0.98; p2 += 0.02) {
            const double p3 = (1 - p1) - p2;
            if (p3 < 0.02) break;
            g.p1.push_back(p1);
            g.p2.push_back(p2);
            g.p3.push_back(p3);
            g.code.push_back(p1 + 2 * p2 + 3 * p3);
            g.lnP1.push_back(std::log(p1));
            g.lnP2.push_back(std::log(p2));
            g.lnP3.push_back(std::log(p3));
        }
    return g;
}

// ln m! as the sum of ln i, i = 1..m.
class LogFactorials {
public:
    // Grows the table lazily: each push adds ln of the current size, so entry m is entry m - 1
    // plus ln m, and entry 0 is ln 0! = 0.
    double operator()(int m) {
        while (static_cast<int>(table_.size()) <= m)
            table_.push_back(table_.back() + std::log(static_cast<double>(table_.size())));
        return table_[static_cast<std::size_t>(m)];
    }

private:
    std::vector<double> table_{0.0};
};

}  // namespace

const TrialGrid& TheTrialGrid() {
    static const TrialGrid grid = MakeGrid();
    return grid;
}

void TrialTable(int h, int o, int l, double* cumulative) {
    // Kept per thread because a call may grow the table.
    static thread_local LogFactorials lnFact;
    const TrialGrid& g = TheTrialGrid();
    // Log of the multinomial coefficient (h+o+l)! / (h! o! l!); for example h = 2, o = 1, l = 0
    // gives ln 3.
    const double lnCoefficient = lnFact(h + o + l) - lnFact(h) - lnFact(o) - lnFact(l);
    double sum = 0;
    for (std::size_t i = 0; i < g.size(); ++i) {
        // Worked in logarithms so that large counts do not overflow the factorials; the result may
        // still underflow to 0.
        cumulative[i] = std::exp(lnCoefficient + h * g.lnP1[i] + o * g.lnP2[i] + l * g.lnP3[i]);
        sum += cumulative[i];
    }
    double running = 0;
    for (std::size_t i = 0; i < g.size(); ++i) {
        // When every probability underflowed, the sum is 0 and each point adds 1/size instead.
        running += sum > 0 ? cumulative[i] / sum : 1.0 / static_cast<double>(g.size());
        cumulative[i] = running;
    }
}

std::size_t TrialPick(const double* cumulative, double u) {
    const std::size_t n = TheTrialGrid().size();
    // The running sums never fall, so the first one at least u is found by
    // halving as a scan from the start would find it.
    const double* at = std::lower_bound(cumulative, cumulative + n, u);
    // Rounding can leave the last running sum below u; the last point is then taken.
    return at == cumulative + n ? n - 1 : static_cast<std::size_t>(at - cumulative);
}

ReliabilityValues reliability(const OrderCounts& counts, int trials, UniformSource& uniform,
                              const std::string& trialText, const Feedback& feedback) {
    const int n = counts.n;
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    const std::size_t points = TheTrialGrid().size();
    // One table per distinct triple of counts; each cell keeps the number of its table.
    std::unordered_map<std::uint64_t, std::uint32_t> tableOf;
    std::vector<std::uint32_t> cellTable(cells);
    std::vector<double> tables;
    for (std::size_t c = 0; c < cells; ++c) {
        // Each count takes 21 bits, so triples stay distinct while every count is below 2^21.
        const std::uint64_t key = (static_cast<std::uint64_t>(counts.hayai[c]) << 42) |
                                  (static_cast<std::uint64_t>(counts.onaji[c]) << 21) |
                                  static_cast<std::uint64_t>(counts.osoi[c]);
        // The new table's number is the map size before insertion, so numbers run 0, 1, 2, and
        // table m starts at m × points.
        auto [it, added] = tableOf.try_emplace(key, static_cast<std::uint32_t>(tableOf.size()));
        if (added) {
            tables.resize(tables.size() + points);
            TrialTable(counts.hayai[c], counts.onaji[c], counts.osoi[c], tables.data() + tables.size() - points);
        }
        cellTable[c] = it->second;
    }
    const TrialGrid& g = TheTrialGrid();
    ReliabilityValues r;
    if (n == 0 || trials < 1) return r;
    const std::size_t nn = static_cast<std::size_t>(n);
    std::vector<double> byColumns(cells);
    std::vector<double> scores(nn * static_cast<std::size_t>(trials));
    std::vector<double> v;
    for (int t = 1; t <= trials; ++t) {
        feedback(trialText + NumberText(t));
        // The window closed: no values (the caller asks the feedback again).
        if (feedback.stopRequested()) return ReliabilityValues{};
        // Drawn row by row; the eigenvector reads the matrix column by column.
        for (std::size_t j = 0; j < nn; ++j)
            for (std::size_t k = 0; k < nn; ++k) {
                const double* table = tables.data() + static_cast<std::size_t>(cellTable[j * nn + k]) * points;
                byColumns[k * nn + j] = g.code[TrialPick(table, uniform())];
            }
        PrincipalEigenvectorByColumns(n, byColumns, v, feedback);
        std::copy(v.begin(), v.end(),
                  scores.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(t - 1) * nn));
    }
    r.eigenmean.assign(nn, 0.0);
    r.eigensd.assign(nn, 0.0);
    for (std::size_t j = 0; j < nn; ++j) {
        double sum = 0;
        for (int t = 0; t < trials; ++t) sum += scores[static_cast<std::size_t>(t) * nn + j];
        const double mean = sum / trials;
        double squares = 0;
        for (int t = 0; t < trials; ++t) {
            const double d = scores[static_cast<std::size_t>(t) * nn + j] - mean;
            squares += d * d;
        }
        r.eigenmean[j] = mean;
        // Divisor is the number of trials, so a single trial gives a deviation of 0.
        r.eigensd[j] = std::sqrt(squares / trials);
    }
    double shift = 0;
    for (double sd : r.eigensd) shift += sd;
    r.vectorshift = shift / n;
    return r;
}

}  // namespace tv
