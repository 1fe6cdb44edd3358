/*
 * Appends the calculation log's lines, block by block, to a vector that the caller owns. Every
 * fixed word comes from the text table and every number goes through NumberText. The methods keep
 * no state besides the two references, so the order of the calls sets the order of the blocks.
 * Trial columns read the reliability values by region number, while names and scores are read by
 * position among the kept regions.
 */
#include "invasion/order_log.h"

#include <cmath>

#include "core/numform.h"

namespace tv {

namespace {

const char* const kEmpty = "";
const char* const kBlank = " ";

// A number of the trial values, or `none` where there are none.
std::string TrialText(const ReliabilityValues* trials, const std::vector<double> ReliabilityValues::*values, int region,
                      const std::string& none) {
    // The member pointer lets one helper read either the trial means or the deviations. region is
    // a region number, not a position.
    if (!trials || !trials->present()) return none;
    return NumberText((trials->*values)[static_cast<std::size_t>(region - 1)]);
}

}  // namespace

void OrderLog::header(const std::string& fileName, const std::string& date) {
    add(t_.title);
    add(kEmpty);
    add(t_.fileLine + fileName);
    add(t_.dateLine + date);
    add(kEmpty);
}

void OrderLog::species(const std::vector<std::string>& names, bool hasTarget, const std::string& targetBox,
                       bool reproducibility) {
    add(t_.speciesHeading);
    for (const std::string& n : names) add(n);
    // Only one weighting line is written, and the last kind is left out when the text table has
    // none.
    if (hasTarget) add(t_.targetLine + targetBox);
    else if (reproducibility) add(t_.reproducibilityLine);
    else if (t_.noWeightLine) add(*t_.noWeightLine);
}

void OrderLog::evaluationHeading(double x, double y) {
    add(kEmpty);
    add(t_.exponentsX + NumberText(x) + t_.exponentsY + NumberText(y));
    add(kEmpty);
}

void OrderLog::targetWeights(const std::string& targetBox, const std::vector<std::string>& names,
                             const std::vector<double>& weights) {
    add(kBlank);
    add(t_.targetWeightHeading + targetBox);
    add(t_.targetWeightColumns);
    for (std::size_t k = 0; k < names.size(); ++k) add(names[k] + ", " + NumberText(weights[k]));
}

void OrderLog::relativeWeights(double log10Largest) { add(Fill(t_.relativeWeights, {NumberText(log10Largest)})); }

void OrderLog::reproducibilityWeights(const std::vector<std::string>& names, const std::vector<double>& weights) {
    add(kBlank);
    add(t_.reproducibilityColumns);
    for (std::size_t k = 0; k < names.size(); ++k)
        add(names[k] + ", " + NumberText(weights[k] > 0 ? std::log(weights[k]) : -1E+300));
}

void OrderLog::speciesMatrix(bool distance, const std::vector<std::string>& names, const SpeciesAgreement& a) {
    std::string heading = "  ";
    for (const std::string& n : names) heading += ", " + n;
    const int s = static_cast<int>(names.size());
    add(kBlank);
    add(distance ? t_.distanceHeading : t_.similarityHeading);
    add(heading);
    for (int x = 1; x <= s; ++x) {
        std::string line = names[static_cast<std::size_t>(x - 1)];
        for (int y = 1; y <= s; ++y) {
            line += ", ";
            const int o = a.validPairs(x, y);
            // Example: 30 alike out of 40 pairs give a similarity of 0.75, or a distance of 0.25.
            // When both species are the same, the similarity is 1.
            if (o < 1) {
                line += "-1";
                continue;
            }
            const double similarity = static_cast<double>(a.sameOrderPairs(x, y)) / o;
            line += NumberText(distance ? 1 - similarity : similarity);
        }
        add(line);
    }
    add(kBlank);
    add(t_.validPairsHeading);
    add(heading);
    for (int x = 1; x <= s; ++x) {
        std::string line = names[static_cast<std::size_t>(x - 1)];
        for (int y = 1; y <= s; ++y) line += ", " + NumberText(a.validPairs(x, y));
        add(line);
    }
}

void OrderLog::exclusion(int regions, int kept) {
    add(kEmpty);
    add(t_.regionsBefore + NumberText(regions));
    add(t_.regionsKept + NumberText(kept));
}

void OrderLog::scores(const std::vector<std::string>& keptNames, const std::vector<int>& kept,
                      const std::vector<double>& score, const std::vector<int>& rank, const ReliabilityValues* trials) {
    add(kBlank);
    add(t_.scoreHeading);
    add(t_.scoreColumns);
    // rank holds 1-based positions into keptNames and score; kept maps each position to its region
    // number.
    for (int p : rank) {
        const std::size_t i = static_cast<std::size_t>(p - 1);
        add(keptNames[i] + ", " + NumberText(score[i]) + ", " +
            TrialText(trials, &ReliabilityValues::eigenmean, kept[i], t_.noTrialValue) + ", " +
            TrialText(trials, &ReliabilityValues::eigensd, kept[i], t_.noTrialValue));
    }
}

void OrderLog::forecastHeading() {
    add(kBlank);
    add(kBlank);
    add(t_.forecastHeading);
}

void OrderLog::forecast(const std::string& name, bool target, const ValueTable& values, int k,
                        const std::vector<std::string>& keptNames, const std::vector<int>& kept,
                        const std::vector<double>& score, const SpeciesForecast& f, const TrialSpread& spread) {
    // Example: a slope of 2, a scoreSd of 3 and a meanSd of 1.5 give a factor of 4, so a deviation
    // of 0.5 shows as 2 years.
    const double factor = spread.inYears() ? f.b * spread.scoreSd / spread.meanSd : 0;
    const bool hasTrials = spread.values && spread.values->present();
    add(t_.speciesName + name);
    // When trials exist but their means do not vary, this cell stays empty.
    add(t_.meanSpread + (spread.inYears() ? NumberText(factor * spread.values->vectorshift)
                         : hasTrials      ? std::string()
                                          : t_.noTrialValue));
    add(t_.trainingR + NumberText(f.rt) + t_.regionCount + NumberText(f.nt));
    if (target) {
        add(t_.validationR + NumberText(f.rv) + t_.regionCount + NumberText(f.nv));
        add(t_.combinedR + NumberText(f.rall) + t_.regionCount + NumberText(f.nt + f.nv));
    }
    // linePlus comes before a only when a > 0.
    add(t_.lineStart + NumberText(f.b) + t_.lineScore + (f.a > 0 ? t_.linePlus : std::string()) + NumberText(f.a));
    add(target ? (f.estimable ? t_.targetColumnsFitted : t_.targetColumnsUnfitted) : t_.otherColumns);
    for (std::size_t p = 0; p < kept.size(); ++p) {
        const int j = kept[p];
        const double e = f.estimable ? f.yearAt(score[p]) : score[p];
        std::string line = keptNames[p] + ", " + values.text(j, k) + ", " + NumberText(e);
        if (target) {
            // The deviation cell shows the no-trial text without trials and the raw deviation when
            // no year is estimable. It shows the deviation in years when the trial means vary, and
            // stays empty otherwise.
            std::string sd = hasTrials ? std::string() : t_.noTrialValue;
            if (hasTrials) {
                const double dev = spread.values->eigensd[static_cast<std::size_t>(j - 1)];
                if (!f.estimable) sd = NumberText(dev);
                else if (spread.inYears()) sd = NumberText(factor * dev);
            }
            // Reading unmaskedText needs the table to hold an unmasked copy made with a target
            // set.
            line += ", " + values.unmaskedText(j) + ", " + sd;
        }
        add(line);
    }
    if (!f.estimable && t_.notEstimableLine) add(*t_.notEstimableLine);
    add(kEmpty);
}

void OrderLog::closingRemark() { add(t_.closingRemark); }

void OrderLog::detailedMatrix(const std::vector<std::string>& keptNames, const std::vector<int>& rank,
                              const RegionMatrix& m) {
    add(kEmpty);
    add(kEmpty);
    add(t_.matrixHeading);
    std::string heading = t_.matrixCorner;
    for (int p : rank) heading += "," + keptNames[static_cast<std::size_t>(p - 1)];
    add(heading);
    for (int row : rank) {
        std::string line = keptNames[static_cast<std::size_t>(row - 1)];
        // Rows and columns both follow rank, and the values here are separated by a bare comma.
        for (int col : rank) line += "," + NumberText(m.at(row, col));
        add(line);
    }
}

}  // namespace tv
