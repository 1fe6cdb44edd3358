// The allele count table of the founder-number estimate and its loci.
//
// A plain comma-separated file: a header of five names, of which only the
// second (the locus column, "遺伝子座名$") means anything, then one allele of
// one locus per line:
//
//   個体あたりゲノム数, 遺伝子座名$, ハプロタイプ名$, 母集団発見数, 移住先発見数
//   1, 16SrRNA, タイプA, 54, 59
//   2, Aca14, Aca14_203, 29, 9
//
// genomes per individual (1 haploid, 2 diploid), locus, allele, copies found
// in the source population (a) and at the destination (b).
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"

namespace tv {

struct AlleleLine {
    long long ploidy = 1;
    std::string locus, allele;
    long long a = 0, b = 0;
};

struct AlleleTable {
    std::string locusColumn;        // the header's second name
    std::vector<AlleleLine> lines;  // the data lines in file order
};

// The largest count a line may hold, and the largest ploidy.
inline constexpr long long kMaxAlleleCount = 1000000000;
inline constexpr long long kMaxPloidy = 1000000;

// Reads the table at path; the messages name the file as shownName. Refused,
// naming the line (the header is line 1): a file that cannot be opened, a
// file without data lines, an empty line, a line without exactly five
// fields, a ploidy that is not a whole number from 1 to kMaxPloidy, a count
// that is not a whole number from 0 to kMaxAlleleCount.
RunStatus ReadAlleleTable(const std::string& path, const std::string& shownName, AlleleTable& out);

// One locus: its allele lines in file order and their sums.
struct Locus {
    std::string name;
    std::vector<int> lines;   // 0-based indices into AlleleTable::lines
    long long n = 0;          // Σ a: source sample in genomes
    long long m = 0;          // Σ b: destination sample in genomes
    long long ploidy = 1;     // field 1 of the locus's last line
    std::string alleleNames;  // each allele name after one blank
};

inline constexpr int kMaxLoci = 1000;

// The loci in the order category() gives the locus names (first appearance
// for a "$" column, ascending numbers otherwise), with category's progress
// texts on the feedback, which shows again what it showed before (or
// "カテゴリ過多" after more than kMaxLoci loci). Refused: more than kMaxLoci
// loci (category's message), a locus whose source counts are all 0 or sum
// beyond the range of an int.
RunStatus FormLoci(const AlleleTable& table, std::vector<Locus>& loci, const Feedback& feedback);

}  // namespace tv
