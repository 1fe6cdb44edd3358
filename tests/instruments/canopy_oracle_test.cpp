// A synthetic canopy of known foliage: two blocks of leaves in a turbid
// medium of densities 0.2 and 0.6 m^-1 on a 20 x 20 x 10 grid of 1 m
// voxels. Beams from one position toward random points of the area stop
// where a Beer-Lambert draw of optical depth runs out (the sky otherwise)
// and are written as raw data; the densities read back from the file alone
// match the truth, block by block.
//
// With TV_CANOPY_ORACLE_DIR set, the raw data and the counters are left in
// that folder for tests/instruments/canopy_oracle.py, which traces the same
// records with NumPy (bench/canopy_trace_peer.py) and compares the counters;
// the sums below are that tracer's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "instruments/canopy_density.h"
#include "instruments/canopy_trace.h"
#include "instruments/instrument_link.h"
#include "core/numform.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

// A small generator whose numbers are the same everywhere (splitmix64).
class Draws {
public:
    explicit Draws(std::uint64_t seed) : s_(seed) {}
    double operator()() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t s_;
};

struct Block {
    Vec3 lo, hi;
    double density;
};

const Block kBlocks[2] = {{{3, 3, 3}, {7, 7, 7}, 0.2}, {{13, 13, 3}, {17, 17, 7}, 0.6}};

// The stopping distance of a beam in the blocks, or 1E+25.
double StopDistance(const Vec3& o, const Vec3& u, double depth) {
    struct Piece {
        double t0, t1, density;
    };
    std::vector<Piece> pieces;
    for (const Block& b : kBlocks) {
        const BeamSpan s = SpanOf({o, u, 0}, b.lo, b.hi);
        if (s.crossed) pieces.push_back({s.enter, s.exit, b.density});
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.t0 < b.t0; });
    for (const Piece& p : pieces) {
        const double tau = (p.t1 - p.t0) * p.density;
        if (depth < tau) return p.t0 + depth / p.density;
        depth -= tau;
    }
    return 1E+25;
}

class CanopyOracle : public testing::FileTest {};

TEST_F(CanopyOracle, DensitiesOfATurbidMediumCanopy) {
    const Vec3 o{10.3, 9.7, 0.2};
    Draws rnd(56);
    {
        RawDataAppender out;
        ASSERT_TRUE(out.open("RawData.csv"));
        for (int i = 0; i < 120000; ++i) {
            const Vec3 p{20 * rnd(), 20 * rnd(), 1 + 9 * rnd()};
            const ScanAim aim = AimAt({p[0] - o[0], p[1] - o[1], p[2] - o[2]}, CanopyFrame{});
            if (!aim.aimed) continue;
            RawRecord r;
            r.date = "2026-12-15";
            r.time = "10:00:00";
            r.origin = {static_cast<float>(o[0]), static_cast<float>(o[1]), static_cast<float>(o[2])};
            r.Azmset = "0";
            r.E = aim.E;
            r.A = FoldAzimuth(aim.A);
            // The direction the record gives back, rounded as it is written.
            double E = 0, A = 0;
            StrictNumber(RecordNumber(r.E), E);
            StrictNumber(RecordNumber(r.A), A);
            const Vec3 origin{r.origin[0], r.origin[1], r.origin[2]};
            const double d = StopDistance(origin, RecordDirection(E, A), -std::log(1 - rnd()));
            double rounded = 0;
            StrictNumber(RecordNumber(d), rounded);
            r.d = rounded;
            ASSERT_TRUE(out.append(r));
        }
    }
    CanopyTrace t(MakeCanopyGrid({0, 20, 0, 20, 0, 10, 20, 20, 10}), 1000, 0);
    CanopyChecks only;
    only.fileDataOnly = true;
    const RawDataRead read = FileRead(t, "RawData.csv", CanopyFrame{}.tmuv, [&] { return only; }, {}, {});
    ASSERT_TRUE(read) << read.message;
    const CanopyGrid& g = t.grid;
    const CanopyDensities f = FoliageDensities(g, t.counters);
    for (int b = 0; b < 2; ++b) {
        double sum = 0;
        int n = 0;
        for (int ix = 1; ix <= g.Xno; ++ix)
            for (int iy = 1; iy <= g.Yno; ++iy)
                for (int iz = 1; iz <= g.Zno; ++iz) {
                    const Block& k = kBlocks[b];
                    if (g.xLow(ix) < k.lo[0] || g.xHigh(ix) > k.hi[0] || g.yLow(iy) < k.lo[1] ||
                        g.yHigh(iy) > k.hi[1] || g.zLow(iz) < k.lo[2] - 1e-9 || g.zHigh(iz) > k.hi[2] + 1e-9)
                        continue;
                    const long long v = g.voxel(ix, iy, iz);
                    if (t.counters.sum(v, 2) < 50) continue;
                    sum += f.FolDen[v];
                    ++n;
                }
        ASSERT_GT(n, 10) << b;
        // The estimator reads about a tenth high here (0.2225 and 0.651 with
        // these draws): a beam that stops in the short last tenth of its path
        // in a voxel counts as a stop of a tenth that only longer paths pass.
        EXPECT_NEAR(sum / n, kBlocks[b].density, 0.12 * kBlocks[b].density) << "block " << b << ", " << n << " voxels";
    }
    // Outside the blocks nothing stops a beam.
    double outside = 0;
    for (long long v = 1; v <= g.SubNo; ++v) outside += f.FolDen[v] > 0 && t.counters.sum(v, 3) == 0;
    EXPECT_EQ(outside, 0);

    double sums[6] = {};
    for (long long v = 1; v <= g.SubNo; ++v) {
        for (int c = 1; c <= 3; ++c) sums[c - 1] += t.counters.sum(v, c);
        for (int i = 1; i <= 10; ++i) {
            sums[3] += t.counters.reach(v, i);
            sums[4] += t.counters.pass(v, i);
            sums[5] += t.counters.stop(v, i);
        }
    }
    // The NumPy tracer's sums over the same records (its counters equal
    // ours value for value).
    EXPECT_NEAR(sums[0], 1456936.69, 0.01);
    EXPECT_EQ(sums[1], 2318686);
    EXPECT_EQ(sums[2], 12072);
    EXPECT_EQ(sums[3], 7684044);
    EXPECT_EQ(sums[4], 7282929);
    EXPECT_EQ(sums[5], 11725);
    if (const char* dir = std::getenv("TV_CANOPY_ORACLE_DIR")) {
        std::filesystem::copy_file("RawData.csv", std::string(dir) + "/RawData.csv",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream out(std::string(dir) + "/counters.txt");
        out.precision(9);
        for (long long v = 1; v <= g.SubNo; ++v) {
            for (int c = 1; c <= 3; ++c) out << t.counters.sum(v, c) << " ";
            for (int i = 1; i <= 10; ++i) out << t.counters.reach(v, i) << " ";
            for (int i = 1; i <= 10; ++i) out << t.counters.pass(v, i) << " ";
            for (int i = 1; i <= 10; ++i) out << t.counters.stop(v, i) << (i == 10 ? "\n" : " ");
        }
        std::printf("sums %.9g %.9g %.9g %.9g %.9g %.9g\n", sums[0], sums[1], sums[2], sums[3], sums[4], sums[5]);
    }
}

}  // namespace
}  // namespace tv
