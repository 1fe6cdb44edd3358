/*
 * Fits a dispersal kernel by maximum likelihood: each trap's count y is taken as Poisson with mean
 * Σ exp(a d + b) over its distances d to the mother trees. FitKernel minimises minus the
 * log-likelihood with MinimizeDFP from ten random starts and keeps the best finite fit.
 * DispKernelRun starts a resampled run, builds each repetition's data, fits it and writes one CSV
 * row per repetition. Under the Split scheme it also evaluates the fit on the held-out traps. Rows
 * go to the log sink when one is given, otherwise into the result's lines.
 */
#include "population/disp_kernel.h"

#include <algorithm>
#include <cmath>

#include "core/binomial.h"
#include "core/minimize_dfp.h"
#include "core/numform.h"

namespace tv {

// Copies the counts and distance matrix and precomputes, per trap, the ln y! term of the Poisson
// likelihood and the smallest distance for the underflow fallback in MinusLogLik.
KernelTraps KernelTrapsOf(const ModelData& m) {
    KernelTraps t;
    t.traps = m.rows;
    t.K = m.columns;
    t.y = m.y;
    t.D = m.X;
    t.lnFactorial.resize(static_cast<std::size_t>(m.rows));
    t.dmin.resize(static_cast<std::size_t>(m.rows));
    for (int j = 0; j < m.rows; ++j) {
        t.lnFactorial[static_cast<std::size_t>(j)] = LogFactorialSum(Int(m.y[static_cast<std::size_t>(j)]));
        double least = 1e300;
        for (int l = 0; l < m.columns; ++l) least = std::min(least, m.x(j, l));
        t.dmin[static_cast<std::size_t>(j)] = least;
    }
    return t;
}

namespace {

// Minus the log-likelihood with the exponents a d + b; a trap whose terms all
// underflow takes a0 d_min + b0, the point of the call.
double MinusLogLik(const KernelTraps& t, double a, double b, double a0, double b0) {
    double sum = 0;
    const double* d = t.D.data();
    // d steps through D one row of K distances per trap.
    for (int j = 0; j < t.traps; ++j, d += t.K) {
        const std::size_t jj = static_cast<std::size_t>(j);
        double lambda = 0;
        for (int l = 0; l < t.K; ++l) lambda += std::exp(a * d[l] + b);
        // When every exp underflows to 0, log λ is replaced by the exponent at the nearest tree,
        // a0 d_min + b0, and the vanished −λ term is dropped.
        if (lambda != 0) sum += t.y[jj] * std::log(lambda) - lambda - t.lnFactorial[jj];
        else sum += t.y[jj] * (a0 * t.dmin[jj] + b0) - t.lnFactorial[jj];
    }
    return -sum;
}

// A difference step of x/65536, floored at 1/65536; any negative x gets the floor. Example: x =
// 131072 gives 2, x = −2 gives 1/65536.
double Step(double x) {
    constexpr double kSmallest = 1.0 / 65536;
    return x / 65536 >= kSmallest ? x / 65536 : kSmallest;
}

}  // namespace

void DispKernelObjective(const KernelTraps& t, double& f, std::span<const double> x, std::span<double> g) {
    // A positive a is reflected and penalised by its square.
    const bool penalty = x[0] > 0;
    const double a = penalty ? -x[0] : x[0], b = x[1];
    const double extra = penalty ? x[0] * x[0] : 0;
    // The current point is passed as a0, b0, so the perturbed calls below use the same fallback
    // exponent as f.
    f = MinusLogLik(t, a, b, a, b) + extra;
    const double ha = Step(a), hb = Step(b);
    const double fa = MinusLogLik(t, a + ha, b, a, b) + extra, fa2 = MinusLogLik(t, a - ha, b, a, b) + extra;
    // The central difference (fa − fa2)/(2 ha) is further divided by 100; extra cancels in the
    // difference.
    g[0] = (fa - fa2) / 2 / ha / 100;
    const double fb = MinusLogLik(t, a, b + hb, a, b) + extra, fb2 = MinusLogLik(t, a, b - hb, a, b) + extra;
    g[1] = (fb - fb2) / 2 / hb / 100;
}

KernelFit FitKernel(const KernelTraps& t, UniformSource& uniform, const Feedback& progress, const std::string& shown) {
    KernelFit best;
    const ObjectiveGradient objective = [&t](int& status, double& f, int, std::span<const double> x,
                                             std::span<double> g) {
        status = 0;
        DispKernelObjective(t, f, x, g);
    };
    // Ten random starts; a starts at −u1, b at u2 − 0.5.
    for (int s = 1; s <= 10; ++s) {
        progress(shown + "初期値" + NumberText(s));
        const double u1 = uniform();
        const double u2 = uniform();
        std::vector<double> x = {-u1, u2 - .5};
        DfpResult r = MinimizeDFP(x, 10000, objective, progress);
        // The window closed: the caller asks the feedback again.
        if (r.stopped || progress.stopRequested()) return best;
        // A start whose result is not finite is skipped.
        if (!FiniteEstimate(r.f, x)) continue;
        // Keeps the start with the highest log-likelihood.
        if (!best.estimated || -r.f > best.loglik) {
            best.loglik = -r.f;
            best.a = x[0];
            best.b = x[1];
            best.status = r.status;
            best.estimated = true;
        }
    }
    return best;
}

DispKernelResult DispKernelRun(const VectorData& d, const DispKernelSettings& s, UniformSource& uniform,
                               const Feedback& progress, const KernelLogSink& log) {
    DispKernelResult out;
    ResampledRun run = StartResampledRun(d, s.count, s.distances, s.resampling, uniform, progress);
    // A run that could not start ends with its message and no rows.
    if (!run) {
        out.ok = false;
        out.message = run.message;
        return out;
    }
    const auto add = [&](std::string line) {
        if (log) log(line);
        else out.lines.push_back(std::move(line));
    };
    add("散布カーネル(最尤法)  ");
    add("ファイル： " + s.file);
    add("全トラップ数：　" + NumberText(d.objn()));
    add("トラップ面積：　" + NumberText(s.area));
    add("種子・幼樹数の変数：　" + s.countName);
    std::string names;
    for (std::size_t i = 0; i < s.distanceNames.size(); ++i) names += (i ? " " : "") + s.distanceNames[i];
    add("母樹距離：　" + names);
    add("パラメータ値：");
    add("繰返, 母樹距離項係数(a), 定数項(b), 尤度, サンプル数, 検証尤度, 検証サンプル数");
    // Only the Split scheme has held-out traps for a validation likelihood.
    const bool split = s.resampling.scheme == SampleScheme::Split;
    // b is reported less ln area, so exp of the shown constant is per unit of trap area.
    const double lnArea = std::log(s.area);
    RepetitionData data;
    for (int r = 1; r <= s.resampling.repetitions; ++r) {
        AssembleModelData(run.values, run.counts.counts, r, split, data);
        progress.yield();
        std::string row = NumberText(r);
        double test = 0;
        if (data.model.rows == 0) {
            // No usable trap: no fit, shown as a fit without a result.
            row += ",,,";
            // Columns a and b stay empty, and the likelihood is −1e300.
            AppendNumberText(row, -1e300);
            if (split) test = -1e300;
        } else {
            const std::string shown = "繰返：" + NumberText(r) + " /" + NumberText(s.resampling.repetitions) + "  ";
            const KernelFit best = FitKernel(KernelTrapsOf(data.model), uniform, progress, shown);
            // The window closed during the fit: the repetition in work is dropped.
            if (progress.stopRequested()) {
                out.ok = false;
                return out;
            }
            if (!best.estimated) {
                // A row would show a fit the run never had.
                out.ok = false;
                out.message = NoFiniteEstimateMessage("繰返" + NumberText(r), "種子・幼樹数や母樹距離");
                return out;
            }
            if (split) {
                test = -1e300;
                // A fit of status 2 is marked with '*' in its row and keeps −1e300 as its
                // validation likelihood.
                if (best.status != 2) {
                    double f = 0, g[2];
                    const double x[2] = {best.a, best.b};
                    // The held-out traps are scored at the fitted point; the gradient is computed
                    // but unused.
                    DispKernelObjective(KernelTrapsOf(data.test), f, x, g);
                    test = -f;
                }
            }
            row += ',';
            AppendNumberText(row, best.a);
            row += ',';
            AppendNumberText(row, best.b - lnArea);
            row += ',';
            AppendNumberText(row, best.loglik);
            if (best.status == 2) row += '*';
        }
        row += ',';
        AppendNumberText(row, data.model.rows);
        row += ',';
        AppendNumberText(row, test);
        row += ',';
        // Without Split the validation sample count is written as 0.
        AppendNumberText(row, split ? data.test.rows : 0);
        add(std::move(row));
        progress.yield();
        // Checked after each row, so a stop keeps the rows already added.
        if (progress.stopRequested()) {
            out.ok = false;
            return out;
        }
    }
    add("終了");
    add(" ");
    return out;
}

}  // namespace tv
