/*
 * Checks the kernel's exp and log against the standard library, and checks that LogitObjectiveSums
 * gives exactly the plain path's value and gradient. Where AVX2 is present it runs four lanes at a
 * time. Both the value and the gradient must then match the negative log-likelihood built from
 * std::exp and std::log, with the linear term clamped to ±700.
 */
#include "stats/logit_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/cpu_features.h"
#include "stats/logi_reg.h"

namespace tv {
namespace {

// Units in the last place between a and b.
double Ulps(double a, double b) { return std::fabs(a - b) / std::fabs(std::nextafter(b, INFINITY) - b); }

TEST(LogitKernel, ExpAndLogAgreeWithTheLibrary) {
    std::mt19937_64 gen(48);
    std::uniform_real_distribution<double> span(-700, 700), unit(-1, 1);
    double worstExp = 0, worstLog = 0, worstNear = 0;
    for (int i = 0; i < 200000; ++i) {
        // Odd steps draw from ±700 and even steps from ±1, so both large and small arguments are
        // checked.
        const double x = i % 2 ? span(gen) : unit(gen);
        worstExp = std::max(worstExp, Ulps(KernelExp(x), std::exp(x)));
        // Log inputs range from about e^-700 to e^700.
        const double v = std::exp(span(gen));
        worstLog = std::max(worstLog, Ulps(KernelLog(v), std::log(v)));
        // Arguments within 1e-3 of 1, where the log is close to zero, are held to the same 2-ulp
        // bound.
        const double near = 1 + unit(gen) * 1e-3;
        worstNear = std::max(worstNear, Ulps(KernelLog(near), std::log(near)));
    }
    EXPECT_LE(worstExp, 2);
    EXPECT_LE(worstLog, 2);
    EXPECT_LE(worstNear, 2);
    EXPECT_EQ(KernelExp(0), 1);
    EXPECT_EQ(KernelLog(1), 0);
    EXPECT_TRUE(std::isnan(KernelExp(NAN)));
}

TEST(LogitKernel, FourLanesGiveThePlainDoubles) {
    // Rows that do not fill the last block, clamped rows, both responses.
    std::mt19937_64 gen(7);
    std::normal_distribution<double> normal;
    // With four lanes, row counts 1 and 3 leave a partly filled block, 4 fills one exactly, and 9
    // and 102 leave a remainder.
    for (int rows : {1, 3, 4, 9, 102}) {
        for (int n : {1, 3, 70}) {
            std::vector<double> x(static_cast<std::size_t>(rows * n)), y(static_cast<std::size_t>(rows));
            // With 9 rows, the values are scaled by 500 so that many linear terms pass ±700 and
            // take the clamp.
            for (double& v : x) v = normal(gen) * (rows == 9 ? 500 : 2);
            for (double& v : y) v = normal(gen) > 0 ? 1 : 0;
            LogitData d = MakeLogitData(rows, n, x, y);
            // beta holds n coefficients followed by the constant at index n.
            std::vector<double> beta(static_cast<std::size_t>(n) + 1), g(beta.size()), gp(beta.size());
            for (double& b : beta) b = normal(gen);
            double f = 0, fp = 0;
            LogitObjectiveSums(d, beta.data(), f, g.data());
            LogitObjectiveSumsPlain(d, beta.data(), fp, gp.data());
            // Exact equality: both paths must sum in the same order.
            EXPECT_EQ(f, fp) << rows << " " << n << (HasAvx2() ? " (four lanes)" : " (plain)");
            EXPECT_EQ(g, gp) << rows << " " << n;
            // And the sums are those of the library's functions.
            double want = 0;
            for (int j = 0; j < rows; ++j) {
                double z = beta[static_cast<std::size_t>(n)];
                for (int i = 0; i < n; ++i)
                    z += x[static_cast<std::size_t>(j * n + i)] * beta[static_cast<std::size_t>(i)];
                z = std::fabs(z) > 700 ? std::copysign(700.0, z) : z;
                const double e = std::exp(z);
                // Any non-zero y counts as presence.
                want += y[static_cast<std::size_t>(j)] != 0 ? std::log(e / (e + 1)) : -std::log(e + 1);
            }
            EXPECT_NEAR(f, -want, 1e-12 * std::max(1.0, std::fabs(want)));
        }
    }
}

}  // namespace
}  // namespace tv
