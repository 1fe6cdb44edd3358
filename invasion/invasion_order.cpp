/*
 * Turns the chosen species' first-record data into region scores and year forecasts.
 * PatternChoices and ReadPatternBoxes check the names and the numeric boxes first.
 * InvasionOrderRun then codes the values once into RunData, splitting a hold-out for the target,
 * and keeps only the regions whose valid count passes the exclusion. In search mode it scores a
 * grid of weight exponent pairs on worker threads, each borrowing a Workspace from a WorkPool, and
 * writes one line per pair through searchLine in grid order. Otherwise it makes a single
 * evaluation with the box exponents and writes the log, the forecasts and, on request, an extended
 * data copy.
 */
#include "invasion/invasion_order.h"

#include <cmath>
#include <exception>
#include <mutex>

#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/variables.h"
#include "invasion/forecast.h"
#include "invasion/order_codes.h"
#include "invasion/order_log.h"
#include "invasion/region_scores.h"
#include "platform/parallel.h"

namespace tv {

// Gives the 1-based position of the last name equal to box, or 0 when none matches; for species
// {A, B, A} and box A it returns 3.
int TargetOf(const std::vector<std::string>& species, const std::string& box) {
    int target = 0;
    for (std::size_t k = 0; k < species.size(); ++k)
        if (species[k] == box) target = static_cast<int>(k) + 1;
    return target;
}

namespace {

constexpr int kMaxTrials = 1000000;

}  // namespace

RunStatus PatternChoices(const VectorData& d, const InvasionOrderSettings& s, const PatternTexts& texts) {
    // The checks run in order: species chosen, each species read, then, only if a target is named,
    // the target read and the target among the species.
    if (s.species.empty()) return RunStatus::Stop(texts.noSpecies);
    for (const std::string& name : s.species)
        if (AttributeIndex(d, name) == 0) return RunStatus::Stop(Fill(texts.speciesNotRead, {name}));
    if (s.targetBox.empty()) return RunStatus::Done();
    if (AttributeIndex(d, s.targetBox) == 0) return RunStatus::Stop(Fill(texts.targetNotRead, {s.targetBox}));
    if (TargetOf(s.species, s.targetBox) == 0) return RunStatus::Stop(Fill(texts.targetNotChosen, {s.targetBox}));
    return RunStatus::Done();
}

RunStatus ReadPatternBoxes(const PatternBoxes& boxes, const PatternTexts& texts, InvasionOrderSettings& s) {
    auto refuse = [&](const std::string& box) { return RunStatus::Stop(Fill(texts.badNumberBox, {box})); };
    // In search mode the grid supplies the exponents, so the hit-ratio and sample boxes are not
    // read.
    if (!s.search) {
        if (!StrictNumber(boxes.hitRatio, s.x)) return refuse(texts.boxHitRatio);
        if (!StrictNumber(boxes.samples, s.y)) return refuse(texts.boxSamples);
    }
    if (TargetOf(s.species, s.targetBox) != 0) {
        // An empty training box counts as 1; the box is read only when a target is among the
        // species.
        const std::string training = boxes.training.empty() ? "1" : boxes.training;
        if (!StrictNumber(training, s.ratio)) return refuse(texts.boxTraining);
    }
    if (s.exclusion && !StrictNumber(boxes.threshold, s.threshold)) return refuse(texts.boxThreshold);
    if (s.reliability) {
        double t = 0;
        if (!StrictNumber(boxes.trials, t)) return refuse(texts.boxTrials);
        // Rounded half to even before the range check: 2.5 becomes 2, and 0.4 becomes 0 and is
        // refused with badTrials rather than badNumberBox.
        t = RoundHalfEven(t);
        if (t < 1 || t > kMaxTrials) return RunStatus::Stop(texts.badTrials);
        s.trials = static_cast<int>(t);
    }
    return RunStatus::Done();
}

std::string SearchTableName(const InvasionOrderSettings& s, const PatternTexts& texts) {
    return s.targetBox + texts.searchSuffix;
}

std::vector<double> SearchExponents() {
    std::vector<double> v;
    // Values run from 0 upwards in steps of 0.1 while not above 20; the grid is this list crossed
    // with itself.
    for (double x = 0; x <= 20; x += 0.1) v.push_back(x);
    return v;
}

namespace {

// What the run prepares once: it does not depend on the weight exponents.
struct RunData {
    const VectorData* d = nullptr;
    std::vector<std::string> names;  // the chosen species
    int target = 0;
    ValueTable values;
    PairCodes codes{ValueTable()};
    SpeciesAgreement agreement;
    std::vector<int> validCount;  // per region
    std::vector<int> kept;        // region numbers that the exclusion keeps
};

// The work space of one scoring, kept from one evaluation to the next: the
// pair sums and the kept regions' matrix.
struct Workspace {
    PairSums sums;
    RegionMatrix matrix;
};

// One scoring of the kept regions: false when they are not linked; the
// filled matrix stays in the work space.
bool ScoreRegions(const RunData& run, const std::vector<double>& weights, bool rowMeans, Workspace& work,
                  std::vector<double>& score, const std::string& connectivityText, const Feedback& feedback) {
    // Connectivity is tested on the built matrix before gaps are filled, and on failure no scores
    // are produced.
    BuildOrderMatrix(run.codes, weights, run.kept, work.matrix, work.sums);
    if (!RegionsLinked(work.matrix, connectivityText, feedback)) return false;
    FillGaps(work.matrix, rowMeans);
    score = ScoresOf(work.matrix, feedback);
    return true;
}

// Work spaces of the search's threads, handed out one per evaluation.
class WorkPool {
public:
    // Makes a new work space only when none is free, so the pool holds at most as many as
    // evaluations that ran at once. all_ owns them; free_ only lends pointers.
    Workspace* take() {
        std::lock_guard<std::mutex> lock(m_);
        if (free_.empty()) {
            all_.push_back(std::make_unique<Workspace>());
            return all_.back().get();
        }
        Workspace* w = free_.back();
        free_.pop_back();
        return w;
    }
    void give(Workspace* w) {
        std::lock_guard<std::mutex> lock(m_);
        free_.push_back(w);
    }

private:
    std::mutex m_;
    std::vector<std::unique_ptr<Workspace>> all_;
    std::vector<Workspace*> free_;
};

// The weights of one evaluation with their progress (species name on the
// status label, the share done on the progress label); the reproducibility
// weights are computed once and handed in.
std::vector<double> WeightsWithProgress(const RunData& run, const InvasionOrderSettings& s, const PatternTexts& texts,
                                        const Feedback& feedback) {
    const int n = static_cast<int>(run.names.size());
    // A species keeps weight 1 unless there is a target, which gives target weights, or
    // reproducibility is on without a target.
    std::vector<double> w(static_cast<std::size_t>(n), 1.0);
    for (int k = 1; k <= n; ++k) {
        feedback.on(1, texts.weightProgress + run.names[static_cast<std::size_t>(k - 1)]);
        feedback(WeightShareText(k, n));
        double& weight = w[static_cast<std::size_t>(k - 1)];
        if (run.target != 0) weight = TargetWeight(run.agreement, run.target, k, s.x, s.y);
        else if (s.reproducibility) weight = ReproducibilityWeight(run.agreement, k, feedback);
    }
    feedback.on(1, texts.weightDone);
    return w;
}

// The standard deviation with divisor n - 1 of values picked by index.
template <typename At>
double SampleSd(std::size_t n, At at) {
    // Callers need n of at least 2, or the divisor n - 1 is 0; the log path checks this before
    // calling.
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += at(i);
    const double mean = sum / static_cast<double>(n);
    double squares = 0;
    for (std::size_t i = 0; i < n; ++i) squares += (at(i) - mean) * (at(i) - mean);
    return std::sqrt(squares / static_cast<double>(n - 1));
}

// The extended copy of the data set: the count, the score and the forecast
// of every species after the attributes; a region the exclusion left out
// keeps its count and has no score or forecasts.
VectorData ExtendedCopy(const RunData& run, const std::vector<double>& score,
                        const std::vector<SpeciesForecast>& forecasts, const PatternTexts& texts,
                        const std::string& missvalue) {
    // Columns are added as count, score, then one forecast per species in species order. The count
    // is written for every region, indexed j - 1; score and forecasts only for kept regions.
    VectorData out = *run.d;
    const int count = out.addVariable(texts.countVariable, missvalue);
    const int scoreColumn = out.addVariable(texts.scoreVariable, missvalue);
    std::vector<int> forecast;
    for (const std::string& name : run.names)
        forecast.push_back(out.addVariable(texts.forecastPrefix + name, missvalue));
    for (int j = 1; j <= out.objn(); ++j)
        out.setVal(j, count, std::to_string(run.validCount[static_cast<std::size_t>(j - 1)]));
    for (std::size_t p = 0; p < run.kept.size(); ++p) {
        const int j = run.kept[p];
        out.setVal(j, scoreColumn, PlainText(score[p]));
        for (std::size_t k = 0; k < forecasts.size(); ++k)
            out.setVal(j, forecast[k],
                       forecasts[k].estimable ? NumberText(forecasts[k].yearAt(score[p])) : texts.unpredictable);
    }
    return out;
}

}  // namespace

InvasionOrderResult InvasionOrderRun(const VectorData& d, const InvasionOrderSettings& s, const PatternTexts& texts,
                                     const ReliabilityValues* previous, UniformSource& uniform,
                                     const std::function<void(const std::string&)>& searchLine,
                                     const Feedback& feedback) {
    InvasionOrderResult r;
    // Moves r out with ok false, so each early exit returns whatever log was written so far.
    auto stop = [&](const std::string& message, const std::string& title = "Tovelari") {
        r.ok = false;
        r.message = message;
        r.title = title;
        return std::move(r);
    };
    if (RunStatus c = PatternChoices(d, s, texts); !c) return stop(c.message);
    OrderLog log(texts, r.log);
    log.header(s.fileName, s.date);
    // Search mode writes none of the evaluation log; past the search branch s.search is false, so
    // logOn is always true there.
    const bool logOn = !s.search;

    RunData run;
    run.d = &d;
    run.names = s.species;
    std::vector<int> columns;
    for (const std::string& name : s.species) columns.push_back(AttributeIndex(d, name));
    run.target = TargetOf(s.species, s.targetBox);
    if (logOn) log.species(run.names, run.target != 0, s.targetBox, s.reproducibility);

    if (d.objn() == 0) return stop(texts.noRegions);
    if (RunStatus c = CodeValues(d, columns, run.names, run.target, texts, run.values, feedback); !c)
        return stop(c.message);
    if (run.target != 0) ValidationSplit(run.values, s.ratio);
    run.codes = PairCodes(run.values);
    run.agreement = AgreementOf(run.codes);
    run.validCount = ValidCounts(run.codes, run.target);
    for (int m = 1; m <= d.objn(); ++m)
        if (!s.exclusion || !(s.threshold >= run.validCount[static_cast<std::size_t>(m - 1)])) run.kept.push_back(m);

    Workspace work;
    std::vector<double> score;

    if (s.search) {
        searchLine(texts.searchFileLine + s.fileName + texts.searchDateLine + s.date);
        if (run.kept.empty()) return stop(texts.allExcluded);
        if (run.target == 0) {
            // Without a target every pair of exponents weighs the species
            // alike and the table takes no records: one scoring tells
            // whether the regions are linked.
            const std::vector<double> w = WeightsWithProgress(run, s, texts, feedback);
            if (!ScoreRegions(run, w, s.rowMeans, work, score, texts.connectivity, feedback))
                return stop(texts.connectivityFailed, texts.connectivityTitle);
            return r;
        }
        const std::vector<double> xs = SearchExponents();
        // Item i stands for x = xs[i / steps] and y = xs[i % steps]; with steps 3, item 5 is x
        // index 1 and y index 2.
        const int steps = static_cast<int>(xs.size());
        const int total = steps * steps;
        struct Point {
            bool linked = false;
            double rt = -10, rv = -10, rall = -10;
        };
        std::vector<Point> points(static_cast<std::size_t>(total));
        WorkPool pool;
        // The effort estimate, grid size × pairs × species, lets WorkerThreads decide how many
        // threads the search gets.
        const double effort =
            static_cast<double>(total) * static_cast<double>(run.codes.pairs()) * static_cast<double>(run.names.size());
        const std::string& name = run.names[static_cast<std::size_t>(run.target - 1)];
        ProgressTicker ticker(feedback, "", " %", total, true);
        bool failed = false;
        std::exception_ptr thrown;
        // Threads work at most a few hundred pairs of exponents ahead of the
        // table, so a run that stops early has not computed the rest.
        const unsigned threads = WorkerThreads(s.threads, effort);
        // The first function scores one item on any thread and writes only its own Point. The
        // second reads the Points in item order, writes the line and returns false to end the
        // search.
        ParallelOrdered(
            0, total - 1, threads,
            [&](int item) {
                const double x = xs[static_cast<std::size_t>(item / steps)];
                const double y = xs[static_cast<std::size_t>(item % steps)];
                Workspace* space = pool.take();
                std::vector<double> scores;
                Point& p = points[static_cast<std::size_t>(item)];
                // The search's exponents are never negative: no weight is infinite.
                std::vector<double> w = TargetWeights(run.agreement, run.target, x, y);
                ScaleTargetWeights(run.agreement, run.target, x, y, w);
                // An empty Feedback, so worker threads report neither progress nor connectivity.
                p.linked = ScoreRegions(run, w, s.rowMeans, *space, scores, texts.connectivity, Feedback());
                pool.give(space);
                if (!p.linked) return;
                const SpeciesForecast f =
                    ForecastSpecies(run.values, run.target, run.kept, scores, texts.combinedNeedsValidation);
                p.rt = f.rt;
                p.rv = f.rv;
                p.rall = f.rall;
            },
            [&](int item) {
                const Point& p = points[static_cast<std::size_t>(item)];
                // The first unlinked grid point, in item order, fails the whole search.
                if (!p.linked) {
                    failed = true;
                    return false;
                }
                const std::string x = NumberText(xs[static_cast<std::size_t>(item / steps)]);
                const std::string y = NumberText(xs[static_cast<std::size_t>(item % steps)]);
                searchLine(texts.searchRecordLabel + "," + name + "," + x + "," + y + "," + NumberText(p.rt) + "," +
                           NumberText(p.rv) + "," + NumberText(p.rall));
                try {
                    feedback.on(1, texts.searchStatusLabel + "," + name + "," + x + "," + y + "," + NumberText(p.rall));
                    ticker.at(item + 1);
                } catch (...) {
                    // The program is ending: the threads finish before it unwinds.
                    thrown = std::current_exception();
                    return false;
                }
                return !feedback.stopRequested();
            },
            threads > 1 ? 256 : 0);
        // An exception from the feedback is raised again first, then a connectivity failure, then
        // a stop with an empty message.
        if (thrown) std::rethrow_exception(thrown);
        if (failed) return stop(texts.connectivityFailed, texts.connectivityTitle);
        if (feedback.stopRequested()) return stop("");
        return r;
    }

    // One evaluation with the exponents of the boxes.
    std::vector<double> weights = WeightsWithProgress(run, s, texts, feedback);
    WeightScaling scaling;
    if (run.target != 0) {
        // Scaling may find a species whose weight is infinite; infinite holds that species'
        // 1-based number.
        scaling = ScaleTargetWeights(run.agreement, run.target, s.x, s.y, weights);
        if (scaling.infinite != 0)
            return stop(Fill(texts.infiniteWeight,
                             {texts.boxHitRatio, run.names[static_cast<std::size_t>(scaling.infinite - 1)]}));
    }
    if (logOn) {
        log.evaluationHeading(s.x, s.y);
        if (run.target != 0) {
            log.targetWeights(s.targetBox, run.names, weights);
            if (scaling.relative) log.relativeWeights(scaling.log10Largest);
        } else if (s.reproducibility) {
            log.reproducibilityWeights(run.names, weights);
        }
    }
    if (s.speciesMatrix != SpeciesMatrix::None)
        log.speciesMatrix(s.speciesMatrix == SpeciesMatrix::Distance, run.names, run.agreement);
    // Values of an earlier run count only when they are of this data set.
    const ReliabilityValues* trials =
        previous && previous->eigenmean.size() == static_cast<std::size_t>(d.objn()) ? previous : nullptr;
    if (s.reliability) {
        r.reliability = reliability(CountOrders(run.codes), s.trials, uniform, texts.reliabilityTrial, feedback);
        if (feedback.stopRequested()) return stop("");
        r.hasReliability = true;
        trials = &r.reliability;
    }
    if (logOn && s.exclusion) log.exclusion(d.objn(), static_cast<int>(run.kept.size()));
    // Checked after the exclusion is logged, so the log shows how many regions were dropped.
    if (run.kept.empty()) return stop(texts.allExcluded);
    if (!ScoreRegions(run, weights, s.rowMeans, work, score, texts.connectivity, feedback))
        return stop(texts.connectivityFailed, texts.connectivityTitle);

    std::vector<SpeciesForecast> forecasts;
    // Forecasts are made for every species, since the extended copy needs them all, though the log
    // shows only the target's when there is one.
    for (int k = 1; k <= static_cast<int>(run.names.size()); ++k)
        forecasts.push_back(ForecastSpecies(run.values, k, run.kept, score, texts.combinedNeedsValidation));

    if (logOn) {
        // The trials' spread in years needs the spread of the trial means
        // over the kept regions.
        const std::size_t kept = run.kept.size();
        TrialSpread spread;
        if (trials && trials->present()) {
            spread.values = trials;
            // With fewer than two kept regions, both spreads stay unset while spread.values still
            // points at the trials.
            if (kept >= 2) {
                spread.scoreSd = SampleSd(kept, [&](std::size_t p) { return score[p]; });
                spread.meanSd = SampleSd(
                    kept, [&](std::size_t p) { return trials->eigenmean[static_cast<std::size_t>(run.kept[p] - 1)]; });
            }
        }
        std::vector<std::string> keptNames;
        for (int j : run.kept) keptNames.emplace_back(d.objname(j));
        log.scores(keptNames, run.kept, score, RankOrder(score), spread.values);
        log.forecastHeading();
        for (int k = 1; k <= static_cast<int>(run.names.size()); ++k) {
            if (run.target != 0 && k != run.target) continue;
            log.forecast(run.names[static_cast<std::size_t>(k - 1)], k == run.target, run.values, k, keptNames,
                         run.kept, score, forecasts[static_cast<std::size_t>(k - 1)], spread);
        }
        log.closingRemark();
    }
    if (s.detailedMatrix) {
        std::vector<std::string> keptNames;
        for (int j : run.kept) keptNames.emplace_back(d.objname(j));
        // work.matrix still holds the matrix that ScoreRegions filled for this evaluation.
        log.detailedMatrix(keptNames, RankOrder(score), work.matrix);
    }
    if (s.vectorOutput) {
        r.output = ExtendedCopy(run, score, forecasts, texts, s.missvalue);
        r.hasOutput = true;
    }
    return r;
}

}  // namespace tv
