// Similarity between samples: the Jaccard ratio of expected counts. Each
// chosen variable of a sample, divided by the sample's total, is the
// probability that the species occurs there; the similarity of two samples
// is the expected number of species in both over the expected number in
// either (or, asymmetric, over the first sample's own). The window is
// Similarity (likelihood/similarity_window.h).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/vector_data.h"

namespace tv {

// How the total of a sample is obtained (Frame1).
enum class SampleTotal {
    One,      // Option1: probabilities as given
    Hundred,  // Option2: percentages
    Variable  // Option3: a variable of test counts
};

struct SimilaritySettings {
    SampleTotal total = SampleTotal::One;
    std::string totalName;           // Text1, with SampleTotal::Variable
    std::vector<std::string> names;  // List2, in list order (a name twice counts twice)
    bool asymmetric = false;         // Check3: CC = (A and B) / A
    bool corrected = false;          // Check2: divided by the self-similarities
    bool append = false;             // Check1: the matrix joins the data set
    int threads = 0;                 // 0: as many as the work is worth
};

// The result matrix C of n samples from their probabilities P (n rows of m,
// sample after sample), n x n by rows: C[i * n + k] = C(i, k). Raw
// similarity S(i, k) = AND(i, k) / OR(i, k), or AND(i, k) / OWN(i) when
// asymmetric, with AND = sum of P(i, j) P(k, j), OR = sum of
// 1 - (1 - P(i, j))(1 - P(k, j)) and OWN = sum of P(i, j), each summed over
// j = 1..m in order; corrected, C(i, k) = S(i, k) / S(i, i) (asymmetric) or
// 2 S(i, k) / (S(i, i) + S(k, k)), else C = S. A cell that is 0/0 (a sample
// whose values are all 0) is NaN. `row(i)` is told as each sample i (from 1)
// is taken in order; it may throw, and the threads finish first.
std::vector<double> SimilarityMatrix(std::span<const double> P, int n, int m, bool asymmetric, bool corrected,
                                     const std::function<bool(int)>& row = {}, int threads = 0);

struct SimilarityResult : RunStatus {
    std::vector<std::string> log;  // the block the run appends to the log list
    VectorData extended;           // with append: the data set with the n new variables
};

// The run over a data set: totals, columns, probabilities, the matrix, the
// log lines (row r, column c holds C(c, r); "null" where a cell is
// undefined) and, with append, the data set extended by one variable per
// sample, named after its figure, sample r holding row r of the log.
// Refused with a message, before the matrix: no chosen variable, no total
// variable chosen for SampleTotal::Variable, a name not in the file, a value that is missing or not a number, a total that is not
// positive (" の合計値が正ではありません" after the figure's name), a matrix
// too large for memory.
SimilarityResult SimilarityRun(const VectorData& d, const SimilaritySettings& s, const Feedback& progress);

}  // namespace tv
