// Benchmark of the founder-number run of Settler with its defaults in mode A:
// founder numbers 1 to 200, 10,000 trials, one repetition, on a haploid
// locus of two alleles (54, 46 | 59, 41) and a diploid locus of five (29, 20,
// 10, 5, 1 | 9, 6, 3, 1, 1); every migrant genome is drawn from the
// generator in turn, 603 million numbers.
//   our run: seconds (the table read, the loci and 200 result lines), and
//            the peak memory after runs of 1,000 and of 10,000 trials;
//   the peer: numpy and scipy with the counts of each trial from one
//            multinomial draw, multinomial.logpmf and a log-mean-exp, run in
//            the same benchmark run (skipped when python3 lacks them).
// Target: within twice the peer's time.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_common.h"
#include "core/numform.h"
#include "platform/random.h"
#include "platform/textfile.h"
#include "population/founder_estimate.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

const char* const kPeer = R"(import sys, time
import numpy as np
from scipy.stats import multinomial
from scipy.special import logsumexp

trials = int(sys.argv[1])
loci = [(1, np.array([54, 46]), np.array([59, 41])),
        (2, np.array([29, 20, 10, 5, 1]), np.array([9, 6, 3, 1, 1]))]
rng = np.random.default_rng(1)
start, cpu = time.perf_counter(), time.process_time()
means = []
for F in range(1, 201):
    ll = 0.0
    for ploidy, a, b in loci:
        G = ploidy * F
        counts = rng.multinomial(G, a / a.sum(), size=trials)
        x = multinomial.logpmf(b, b.sum(), counts / G)
        lam = logsumexp(x) - np.log(trials)
        ll = ll + lam if np.isfinite(lam) else -1e300
    means.append(ll)
print(time.perf_counter() - start, time.process_time() - cpu)
print(" ".join(repr(v) for v in means[:6]))
)";

struct Run {
    double seconds = 0, cpu = 0;
    std::vector<std::string> results;
};

Run RunSettler(const std::string& table, int trials) {
    SettlerSettings s;
    s.path = table;
    s.fileName = "alleles.csv";
    s.estimate.modeA = true;
    s.estimate.enumerate = false;
    s.estimate.lower = 1;
    s.estimate.upper = 200;
    s.estimate.repetitions = 1;
    s.estimate.trials = trials;
    Run r;
    bool header = false;
    UniformSource uniform;
    const auto t = bench::Clock::now();
    const std::clock_t c0 = std::clock();
    const RunStatus st = SettlerRun(s, uniform, [&](const std::string& line) {
        if (header) r.results.push_back(line);
        header = header || line == kSettlerHeader;
    });
    r.seconds = bench::seconds(t);
    r.cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    if (!st) std::printf("the run stopped: %s\n", st.message.c_str());
    return r;
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("tovelari_settler_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string table = (dir / "alleles.csv").string();
    {
        std::ofstream f(table, std::ios::binary);
        f << Utf8ToSjis(
            "個体あたりゲノム数,遺伝子座名$,ハプロタイプ名$,母集団発見数,移住先発見数\r\n"
            "1,16S,A,54,59\r\n1,16S,B,46,41\r\n"
            "2,Aca14,a1,29,9\r\n2,Aca14,a2,20,6\r\n2,Aca14,a3,10,3\r\n2,Aca14,a4,5,1\r\n2,Aca14,a5,1,1\r\n");
    }

    SeedRandom(1);
    const Run small = RunSettler(table, 1000);
    const long peakSmall = bench::peakMB();
    SeedRandom(1);
    const Run full = RunSettler(table, 10000);
    const long peakFull = bench::peakMB();
    std::printf(
        "Settler mode A sampling, F = 1..200, S = 10000, T = 1 (603 million draws): %.3f s "
        "(processor time %.3f s)\n",
        full.seconds, full.cpu);
    std::printf("peak memory: %ld MB after S = 1000 (%.3f s), %ld MB after S = 10000\n", peakSmall, small.seconds,
                peakFull);
    std::printf("first result lines:\n");
    for (std::size_t i = 0; i < 4 && i < full.results.size(); ++i) std::printf("  %s\n", full.results[i].c_str());

    std::ofstream(dir / "peer.py") << kPeer;
    const std::string out = bench::runPython((dir / "peer.py").string() + " 10000");
    // On a loaded machine the processor times compare better than the
    // wall clocks; both are printed.
    double peer = 0, peerCpu = 0;
    if (std::sscanf(out.c_str(), "%lf %lf", &peer, &peerCpu) == 2 && peer > 0 && peerCpu > 0) {
        const std::size_t nl = out.find('\n');
        std::printf("numpy/scipy peer (multinomial counts): %.3f s (processor time %.3f s); its first means: %s", peer,
                    peerCpu, nl == std::string::npos ? "\n" : out.substr(nl + 1).c_str());
        std::printf("ours against the peer: %.2f of its time, %.2f of its processor time (target: within 2: %s)\n",
                    full.seconds / peer, full.cpu / peerCpu, full.cpu <= 2 * peerCpu ? "met" : "missed");
    } else {
        std::printf("numpy/scipy peer skipped: %s\n", out.c_str());
    }
    fs::remove_all(dir);
    return 0;
}
