// The sums of the logistic objective over the rows of a model, eight rows at
// a time. The rows are taken in blocks of eight lanes, each lane with its own
// sums, added up at the end as ((1 + 2) + (3 + 4)) + ((5 + 6) + (7 + 8)); the
// exponential and the logarithm are this file's own, written with plain
// additions, multiplications and divisions. The four-lane AVX2 path and the
// plain path do the same operations in the same order, so they give the same
// doubles on any processor.
#pragma once

namespace tv {

struct LogitData;

// f = -sum of ln(share) and g = the gradient of f (n coefficients, then the
// constant) at beta, over the rows of d.
void LogitObjectiveSums(const LogitData& d, const double* beta, double& f, double* g);

// The same sums by the plain path whatever the processor offers: what the
// four-lane path must give bit for bit.
void LogitObjectiveSumsPlain(const LogitData& d, const double* beta, double& f, double* g);

// The exponential (|x| <= 708) and the natural logarithm (x a normal positive
// double) of the kernel, within two units in the last place.
double KernelExp(double x);
double KernelLog(double x);

}  // namespace tv
