// The calculation log of the invasion-order run, in its fixed layout: each
// block's lines, their order and their numbers in number text. The words
// come from the window's text table.
#pragma once

#include <string>
#include <vector>

#include "invasion/forecast.h"
#include "invasion/order_codes.h"
#include "invasion/pattern_texts.h"
#include "invasion/region_scores.h"
#include "invasion/reliability.h"

namespace tv {

// The trial values a run shows, and the spreads that turn the trial
// deviations into years: f = slope x scoreSd / meanSd, with the standard
// deviations (divisor n - 1) of the kept regions' scores and trial means.
struct TrialSpread {
    const ReliabilityValues* values = nullptr;  // none: the trial columns stay empty
    double scoreSd = 0, meanSd = 0;
    // Whether deviations can be given in years (the trial means vary).
    bool inYears() const { return values && meanSd > 0; }
};

class OrderLog {
public:
    OrderLog(const PatternTexts& texts, std::vector<std::string>& lines) : t_(texts), lines_(lines) {}

    // Title, file and date.
    void header(const std::string& fileName, const std::string& date);
    // The species analysed and the weighting.
    void species(const std::vector<std::string>& names, bool hasTarget, const std::string& targetBox,
                 bool reproducibility);
    // The exponents of one evaluation.
    void evaluationHeading(double x, double y);
    void targetWeights(const std::string& targetBox, const std::vector<std::string>& names,
                       const std::vector<double>& weights);
    // The note that the weights above are relative to the largest.
    void relativeWeights(double log10Largest);
    // The natural logarithms of the weights; a weight 0 shows -1E+300.
    void reproducibilityWeights(const std::vector<std::string>& names, const std::vector<double>& weights);
    // Species distances (or similarities) and the region pairs behind them.
    void speciesMatrix(bool distance, const std::vector<std::string>& names, const SpeciesAgreement& a);
    void exclusion(int regions, int kept);
    // The kept regions by descending score with their trial mean and spread
    // (region numbers `kept` index the trial values).
    void scores(const std::vector<std::string>& keptNames, const std::vector<int>& kept,
                const std::vector<double>& score, const std::vector<int>& rank, const ReliabilityValues* trials);
    void forecastHeading();
    // The block of species k: correlations, the line and its table.
    void forecast(const std::string& name, bool target, const ValueTable& values, int k,
                  const std::vector<std::string>& keptNames, const std::vector<int>& kept,
                  const std::vector<double>& score, const SpeciesForecast& f, const TrialSpread& spread);
    void closingRemark();
    // The filled matrix, rows and columns by descending score.
    void detailedMatrix(const std::vector<std::string>& keptNames, const std::vector<int>& rank, const RegionMatrix& m);

private:
    void add(std::string line) { lines_.push_back(std::move(line)); }
    const PatternTexts& t_;
    std::vector<std::string>& lines_;
};

}  // namespace tv
