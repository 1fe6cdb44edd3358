/*
 * Builds the padded column-major model data, gives the logistic objective a start point, fits it
 * with MinimizeDFP, and searches the subsets of the explanatory variables by size for the highest
 * likelihood. LogiRegRun drives the search. For each repetition it assembles the resampled data
 * once, then calls BestOfSize for each size from 1 to the capped maximum. BestOfSize lists every
 * combination with NextColex, fits them in parallel and keeps the best in combination order.
 * Results are kept per size and repetition and turned into comma-separated log lines only after
 * every repetition has finished; a stop request or a size with no finite estimate returns early
 * with no lines.
 */
#include "stats/logi_reg.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/minimize_dfp.h"
#include "core/numform.h"
#include "stats/logit_kernel.h"
#include "platform/parallel.h"

namespace tv {

namespace {

// Sizes the padded columns and flags of d for `rows` rows of n columns.
void Shape(LogitData& d, int rows, int n) {
    d.rows = rows;
    d.n = n;
    // Example: 13 rows give padded 16, so the kernel always reads whole blocks of eight rows, and
    // the padding rows keep X, presence and live at 0.
    d.padded = (rows + 7) / 8 * 8;
    // assign both resizes and zeroes, so a reused LogitData keeps nothing of its previous model.
    d.X.assign(static_cast<std::size_t>(d.padded) * static_cast<std::size_t>(n), 0.0);
    d.presence.assign(static_cast<std::size_t>(d.padded), 0.0);
    d.live.assign(static_cast<std::size_t>(d.padded), 0.0);
}

void SetResponses(LogitData& d, const std::vector<double>& y) {
    // The whole of y is copied, but presence and live are set only for the first rows entries, so
    // y must hold at least rows values.
    d.y = y;
    for (int j = 0; j < d.rows; ++j) {
        // Any nonzero response, 2 or -1 as well as 1, counts as a presence; live marks real rows
        // so that padding adds a share of 1 and a weight of 0 in the kernel.
        d.presence[static_cast<std::size_t>(j)] = y[static_cast<std::size_t>(j)] != 0 ? 1 : 0;
        d.live[static_cast<std::size_t>(j)] = 1;
    }
}

}  // namespace

LogitData MakeLogitData(int rows, int n, const std::vector<double>& rowMajorX, const std::vector<double>& y) {
    LogitData d;
    Shape(d, rows, n);
    // Element (j, i) of the row-major input goes to X[i * padded + j]; with rows 3, n 2 and padded
    // 8, row 1 column 1 comes from rowMajorX[3] and lands at X[9].
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < n; ++i)
            d.X[static_cast<std::size_t>(i) * static_cast<std::size_t>(d.padded) + static_cast<std::size_t>(j)] =
                rowMajorX[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)];
    SetResponses(d, y);
    return d;
}

void SelectColumns(const ModelData& m, const std::vector<int>& columns, LogitData& out) {
    const int n = static_cast<int>(columns.size());
    Shape(out, m.rows, n);
    // Column i of out is column columns[i] of m, so the coefficients of out follow the order of
    // columns.
    for (int i = 0; i < n; ++i) {
        double* to = out.X.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(out.padded);
        for (int j = 0; j < m.rows; ++j) to[j] = m.x(j, columns[static_cast<std::size_t>(i)]);
    }
    SetResponses(out, m.y);
}

void LogiRegObjective(const LogitData& d, double& f, std::span<const double> beta, std::span<double> g) {
    // beta and g must each hold n + 1 entries with the constant last; the kernel writes every
    // entry of g.
    LogitObjectiveSums(d, beta.data(), f, g.data());
}

namespace {

// Mean and standard deviation (divisor count - 1) of count values.
void MeanSd(const double* v, int count, double& mean, double& sd) {
    double s = 0;
    for (int j = 0; j < count; ++j) s += v[j];
    mean = s / count;
    double ss = 0;
    for (int j = 0; j < count; ++j) {
        const double e = v[j] - mean;
        ss += e * e;
    }
    // With count 1 this is 0 / 0, a NaN, and a NaN fails the si > 0 and sy > 0 tests in
    // LogiRegStart.
    sd = std::sqrt(ss / (count - 1));
}

}  // namespace

std::vector<double> LogiRegStart(const LogitData& d) {
    const int n = d.n, N = d.rows;
    std::vector<double> start(static_cast<std::size_t>(n) + 1, 0.0);
    // With no rows every coefficient and the constant stay 0.
    if (N == 0) return start;
    double my, sy;
    MeanSd(d.y.data(), N, my, sy);
    double constant = 0;
    for (int i = 0; i < n; ++i) {
        double mi, si;
        const double* column = d.X.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(d.padded);
        MeanSd(column, N, mi, si);
        double coefficient = 0;
        // A variable or a response without spread (or with fewer than two
        // rows) starts at 0, where the rule would divide by zero.
        if (si > 0 && sy > 0) {
            double r = 0;
            // r sums products of standardised deviations; only its sign is used, to choose the
            // direction of the coefficient.
            for (int j = 0; j < N; ++j) r += (column[j] - mi) * (d.y[static_cast<std::size_t>(j)] - my) / si / sy;
            // Example: SD_y 0.5, SD_i 2 and r > 0 give 0.25; with mean_i 3 this variable takes
            // 0.75 off the constant.
            coefficient = r > 0 ? sy / si : -sy / si;
        }
        start[static_cast<std::size_t>(i)] = coefficient;
        // Offsetting each variable at its mean makes z equal 0 at the column means, so the start
        // predicts a presence share of one half there.
        constant -= mi * coefficient;
    }
    start[static_cast<std::size_t>(n)] = constant;
    return start;
}

LogitFit FitLogistic(const LogitData& d, const Feedback& feedback) {
    LogitFit fit;
    fit.params = LogiRegStart(d);
    // The callback never reports a failed evaluation (status 0) and ignores the iteration
    // argument; 1000 is the iteration cap.
    DfpResult r = MinimizeDFP(
        fit.params, 1000,
        [&d](int& status, double& f, int, std::span<const double> x, std::span<double> g) {
            status = 0;
            LogiRegObjective(d, f, x, g);
        },
        feedback);
    // r.f is the minimised negative log-likelihood, so loglik is its negation; BestOfSize reads a
    // status of 2 as the cap reached.
    fit.loglik = -r.f;
    fit.status = r.status;
    fit.iterations = r.iterations;
    fit.evaluations = r.evaluations;
    return fit;
}

bool NextColex(std::vector<int>& c, int K) {
    const int n = static_cast<int>(c.size());
    // Finds the lowest position that can move up by one without meeting the next position (or K),
    // raises it and resets every lower position to 0, 1, and so on. Example with K 4 and n 2:
    // {0,1}, {0,2}, {1,2}, {0,3}, {1,3}, {2,3}, then false.
    for (int j = 0; j < n; ++j) {
        const int limit = j + 1 < n ? c[static_cast<std::size_t>(j) + 1] : K;
        if (c[static_cast<std::size_t>(j)] + 1 < limit) {
            ++c[static_cast<std::size_t>(j)];
            for (int i = 0; i < j; ++i) c[static_cast<std::size_t>(i)] = i;
            return true;
        }
    }
    // Reached when every position sits at its highest place, K - n to K - 1, or when c is empty.
    return false;
}

namespace {

// The best model of one size in one repetition.
struct SizeResult {
    std::vector<int> columns;    // its variables; empty: no usable best model
    std::vector<double> params;  // coefficients, then the constant
    // BestOfSize sets test to -1e300 under a split and replaces fit and test only for a usable
    // best model.
    double fit = -1e300, test = 0;
    bool noEstimate = false;  // fits ran and none gave a finite estimate
};

// Searches every subset of size n on the repetition's data.
SizeResult BestOfSize(const RepetitionData& data, int K, int n, bool split, const Feedback& progress) {
    SizeResult out;
    if (split) out.test = -1e300;
    // With no rows no fit runs and noEstimate stays false, so the run goes on and the size shows
    // blank cells.
    if (data.model.rows == 0) return out;
    std::vector<std::vector<int>> combinations;
    std::vector<int> c(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) c[static_cast<std::size_t>(i)] = i;
    // All C(K, n) combinations are listed before fitting so each fit can be addressed by its
    // index; the caller keeps n no larger than K.
    do combinations.push_back(c);
    while (NextColex(c, K));
    // The fits are independent: they run side by side, and the best is
    // chosen on this thread in the order of the combinations, so the result
    // does not depend on the number of threads. The window yields between
    // fits instead of inside them.
    const int count = static_cast<int>(combinations.size());
    std::vector<LogitFit> fits(static_cast<std::size_t>(count));
    LogitFit best;
    // 2 marks a fit that stopped at the iteration cap; while no finite fit has been kept,
    // bestColumns stays empty and this value is not read.
    int bestStatus = 2;
    std::vector<int> bestColumns;
    bool estimated = false;
    std::exception_ptr stopped;
    // A rough cost of combinations times rows times parameters sets how many worker threads
    // ParallelOrdered uses.
    const double work = 100.0 * count * data.model.rows * (n + 1);
    ParallelOrdered(
        0, count - 1, WorkerThreads(work),
        [&](int k) {
            LogitData model;
            SelectColumns(data.model, combinations[static_cast<std::size_t>(k)], model);
            fits[static_cast<std::size_t>(k)] = FitLogistic(model);
        },
        [&](int k) {
            LogitFit& fit = fits[static_cast<std::size_t>(k)];
            const bool finite = FiniteEstimate(fit.loglik, fit.params);
            estimated = estimated || finite;
            // The strict > keeps the earliest combination when likelihoods tie; best.loglik starts
            // at -1e300, so the first finite fit above that becomes the best.
            if (finite && fit.loglik > best.loglik) {
                best = std::move(fit);
                bestStatus = best.status;
                bestColumns = combinations[static_cast<std::size_t>(k)];
            }
            try {
                progress.yield();
            } catch (...) {
                // An exception from yield is not let out of the ordered callback; it is kept and
                // rethrown once ParallelOrdered has returned.
                stopped = std::current_exception();
                return false;
            }
            // The window closed: the fits still to come are not started.
            return !progress.stopRequested();
        });
    if (stopped) std::rethrow_exception(stopped);
    out.noEstimate = !estimated;
    // A best fit that reached the cap is shown without coefficients.
    if (bestColumns.empty() || bestStatus == 2) return out;
    out.columns = bestColumns;
    out.params = best.params;
    // Per-row averages make the columns of the log comparable; for example, a loglik of -30 over
    // 60 rows gives -0.5.
    out.fit = best.loglik / data.model.rows;
    if (split) {
        out.test = 0;
        if (data.test.rows > 0) {
            LogitData test;
            SelectColumns(data.test, bestColumns, test);
            // g is only scratch: the test rows are evaluated at the training parameters, not
            // refitted.
            std::vector<double> g(best.params.size());
            double f = 0;
            LogiRegObjective(test, f, best.params, g);
            // -f is the test log-likelihood, and a split without test rows leaves 0.
            out.test = -f / data.test.rows;
        }
    } else {
        out.test = 0;
    }
    return out;
}

std::string JoinNames(const std::vector<std::string>& names, const char* between) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) s += between;
        s += names[i];
    }
    return s;
}

}  // namespace

LogiRegResult LogiRegRun(const VectorData& d, const LogiRegSettings& s, UniformSource& uniform,
                         const Feedback& progress) {
    LogiRegResult out;
    ResampledRun run = StartResampledRun(d, s.response, s.explanatory, s.resampling, uniform, progress);
    if (!run) {
        out.ok = false;
        out.message = run.message;
        return out;
    }
    const int K = static_cast<int>(s.explanatory.size());
    // Sizes run from 1 to min(maxVars, K); a maxVars of 0 or below leaves no sizes, and max(0,
    // ...) keeps the vector from a negative size.
    const int sizes = std::min(s.maxVars, K);
    const int R = s.resampling.repetitions;
    const bool split = s.resampling.scheme == SampleScheme::Split;
    std::vector<SizeResult> results(static_cast<std::size_t>(std::max(0, sizes)) * static_cast<std::size_t>(R));
    auto result = [&](int n, int r) -> SizeResult& {
        // Size-major storage, so (n, r) sits at (n - 1) * R + (r - 1), which is also the row order
        // of the log.
        return results[static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(R) + static_cast<std::size_t>(r - 1)];
    };
    RepetitionData data;
    for (int r = 1; r <= R; ++r) {
        // data is rebuilt once per repetition and shared by every model size of it.
        AssembleModelData(run.values, run.counts.counts, r, split, data);
        for (int n = 1; n <= sizes; ++n) {
            progress("繰返：" + NumberText(r) + "  変数：" + NumberText(n));
            result(n, r) = BestOfSize(data, K, n, split, progress);
            if (progress.stopRequested()) {
                out.ok = false;
                return out;
            }
            if (result(n, r).noEstimate) {
                // The log is given no rows: they would show blanks and a
                // likelihood the fit never had.
                out.ok = false;
                out.message =
                    NoFiniteEstimateMessage("変数の数" + NumberText(n) + "，繰返" + NumberText(r), "説明変数");
                return out;
            }
        }
    }

    std::vector<std::string>& L = out.lines;
    L.push_back("Logistic回帰");
    L.push_back("ファイル： " + s.file);
    L.push_back("全資料数：　" + NumberText(d.objn()));
    L.push_back("従属変数（目的変数）：　" + s.responseName);
    L.push_back("独立変数（説明変数）：　" + JoinNames(s.explanatoryNames, ", "));
    L.push_back("パラメータ値：");
    std::string head = "変数の数, 繰返";
    for (const std::string& name : s.explanatoryNames) head += ", " + name;
    L.push_back(head + ", 定数項, 尤度/資料数, 検証尤度/資料数");
    for (int n = 1; n <= sizes; ++n) {
        for (int r = 1; r <= R; ++r) {
            const SizeResult& m = result(n, r);
            std::string row = NumberText(n) + ", " + NumberText(r);
            // Cells 1..K, then the constant; a variable outside the model
            // (or every cell of a model without a result) is blank.
            std::vector<const double*> cell(static_cast<std::size_t>(K) + 1, nullptr);
            if (!m.columns.empty()) {
                // columns holds positions in the explanatory list, so params[i] fills that
                // variable's cell; the constant is the last parameter.
                for (std::size_t i = 0; i < m.columns.size(); ++i)
                    cell[static_cast<std::size_t>(m.columns[i])] = &m.params[i];
                cell[static_cast<std::size_t>(K)] = &m.params.back();
            }
            for (const double* v : cell) {
                if (v) {
                    row += ',';
                    AppendNumberText(row, *v);
                } else {
                    // A blank cell keeps the same number of columns in every row.
                    row += ",     ";
                }
            }
            row += ',';
            // For a size without a usable model, fit and test are still written, with the starting
            // values SizeResult gives them.
            AppendNumberText(row, m.fit);
            row += ',';
            AppendNumberText(row, m.test);
            L.push_back(std::move(row));
        }
    }
    L.push_back(" ");
    L.push_back(" ");
    return out;
}

}  // namespace tv
