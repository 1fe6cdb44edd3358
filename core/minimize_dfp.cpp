#include "core/minimize_dfp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace tv {

namespace {

// The tolerance of every test; the first convergence test uses its square.
constexpr double kEps = 1e-5;

// A point of the line search: its step along d, its value and its slope d·g.
struct LinePoint {
    double t = 0, f = 0, s = 0;
};

void SetIdentity(std::vector<double>& h, std::size_t n) {
    std::fill(h.begin(), h.end(), 0.0);
    for (std::size_t k = 0; k < n; ++k) h[k * n + k] = 1;
}

// The minimum of the cubic through a and b (values and slopes), as a step.
double CubicStep(const LinePoint& a, const LinePoint& b) {
    const double delta = b.t - a.t;
    const double A = ((a.s + b.s) * delta - 2 * (b.f - a.f)) / (delta * delta * delta);
    const double B = (3 * (b.f - a.f) - (2 * a.s + b.s) * delta) / (delta * delta);
    double t;
    if (std::fabs(a.s * A) <= kEps * B * B) t = a.t - a.s / (2 * B);
    else t = a.t + (-B + std::sqrt(B * B - 3 * A * a.s)) / (3 * A);
    if (t >= a.t && t <= b.t) return t;
    // The same root without the cancellation of -B + sqrt(...).
    t = a.t - a.s / (B + std::sqrt(B * B - 3 * A * a.s));
    if (t >= a.t && t <= b.t) return t;
    return (a.t + b.t) / 2;
}

}  // namespace

DfpResult MinimizeDFP(std::vector<double>& x, int cap, const ObjectiveGradient& objective, const Feedback& feedback) {
    const std::size_t n = x.size();
    const int ni = static_cast<int>(n);
    DfpResult r;
    std::vector<double> h(n * n), g(n), d(n), xt(n), gt(n), gnew(n), u(n);
    SetIdentity(h, n);
    double fcur = 0;
    auto evaluate = [&](const std::vector<double>& at, double& f, std::vector<double>& grad) {
        ++r.evaluations;
        objective(r.status, f, ni, at, grad);
    };
    auto stepTo = [&](double t) {
        for (std::size_t k = 0; k < n; ++k) xt[k] = x[k] + t * d[k];
    };
    auto slope = [&](const std::vector<double>& grad) {
        double s = 0;
        for (std::size_t k = 0; k < n; ++k) s += d[k] * grad[k];
        return s;
    };
    evaluate(x, fcur, g);
    for (int i = 1; i <= cap; ++i) {
        r.iterations = i;
        if (i % 100 == 0) {
            feedback.yield();
            if (feedback.stopRequested()) {
                r.f = fcur;
                r.stopped = true;
                return r;
            }
        }
        // Direction d = -H^T g, its size S and q = g^T H g.
        double S = 0, q = 0;
        for (std::size_t k = 0; k < n; ++k) {
            double p = 0;
            for (std::size_t j = 0; j < n; ++j) p += h[j * n + k] * g[j];
            d[k] = -p;
            S += std::fabs(p);
            q += p * g[k];
        }
        if (S < kEps * kEps) {
            r.f = fcur;
            return r;
        }
        // Not a descent direction: start again from steepest descent.
        if (!(q >= 0)) {
            SetIdentity(h, n);
            S = q = 0;
            for (std::size_t k = 0; k < n; ++k) {
                d[k] = -g[k];
                S += std::fabs(g[k]);
                q += g[k] * g[k];
            }
        }

        // Line search along d. xt, gnew and (t, fnew) end as the new point.
        LinePoint a{0, fcur, -q}, b;
        double t = 1, fnew = 0;
        bool bracketed = false;
        for (int trial = 1; trial <= 10; ++trial) {
            double ft;
            stepTo(t);
            evaluate(xt, ft, gt);
            const double st = slope(gt);
            if (st > 0 || ft > a.f) {
                b = {t, ft, st};
                bracketed = true;
                break;
            }
            a = {t, ft, st};
            gnew.swap(gt);
            fnew = ft;
            t *= 2;
        }
        if (!bracketed) {
            // Ten doublings without a bracket: the last trial is the new point.
            t = a.t;
        } else {
            for (int pass = 1; pass <= 5; ++pass) {
                t = CubicStep(a, b);
                stepTo(t);
                evaluate(xt, fnew, gnew);
                const double sn = slope(gnew);
                double G = 0;
                for (std::size_t k = 0; k < n; ++k) G += std::fabs(gnew[k]);
                if (std::fabs(sn) <= kEps * S * G) break;
                if (fnew <= fcur && ((t - a.t) * S < kEps || (b.t - t) * S < kEps)) break;
                if (sn >= 0 || fnew >= a.f) b = {t, fnew, sn};
                else a = {t, fnew, sn};
            }
        }

        // Second convergence test: a short direction and a short move.
        if (S < kEps && S * t < kEps) {
            x.swap(xt);
            r.f = fnew;
            return r;
        }

        // The DFP correction of H; its first term is divided by g^T H g (q).
        double Q = 0, R = 0;
        for (std::size_t k = 0; k < n; ++k) {
            double uk = 0;
            for (std::size_t j = 0; j < n; ++j) uk += h[j * n + k] * (gnew[j] - g[j]);
            u[k] = uk;
        }
        for (std::size_t k = 0; k < n; ++k) {
            Q += u[k] * (gnew[k] - g[k]);
            R += std::fabs(u[k]);
        }
        if (Q <= kEps * R) {
            SetIdentity(h, n);
        } else {
            for (std::size_t j = 0; j < n; ++j)
                for (std::size_t k = 0; k < n; ++k) h[j * n + k] += t * d[j] * d[k] / q - u[j] * u[k] / Q;
        }
        x.swap(xt);
        g.swap(gnew);
        fcur = fnew;
    }
    r.status = 2;
    r.f = fcur;
    return r;
}

bool FiniteEstimate(double f, std::span<const double> params) {
    return std::isfinite(f) && std::all_of(params.begin(), params.end(), [](double p) { return std::isfinite(p); });
}

std::string NoFiniteEstimateMessage(std::string_view model, std::string_view values) {
    std::string m(model);
    m += " のモデルは有限の推定値が得られませんでした（";
    m += values;
    m += "の値の桁が極端です）．単位を変えるなどして値の大きさを変えてから実行してください";
    return m;
}

}  // namespace tv
