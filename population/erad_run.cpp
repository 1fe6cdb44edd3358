/*
 * Turns the eradication window's box texts into numbers and runs the eradication search on a read
 * habitat. EradPrepare checks the settings, fills empty boxes with defaults and reads the initial
 * occupancy and the extinction per patch from the first data set into an EradPlan. EradRun takes
 * that plan and builds the distance table. It then groups the occupied patches into populations,
 * numbers them through category and has SearchPatterns rank the removal patterns. Finally it turns
 * the recorded groupings and ranked slots into result lines and into columns added to the second
 * data set. EradRun reads *habitat.first and *habitat.second directly and relies on the plan
 * EradPrepare filled.
 */
#include "population/erad_run.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/category.h"
#include "core/file_common.h"
#include "core/memory_fit.h"
#include "core/numform.h"
#include "core/variables.h"
#include "population/erad_model.h"

namespace tv {

namespace {

std::size_t Z(long long i) { return static_cast<std::size_t>(i); }

std::string NotNumber(const std::string& box) { return "「" + box + "」が半角の数値ではありません"; }

// A count box: its number rounded half to even, within what a run can count.
bool Count(const std::string& text, long long& v) {
    double x = 0;
    // Magnitudes above 9e15 are refused, which keeps the value below 2^53, where every integer is
    // exact in a double; the sign is left to the callers.
    if (!StrictNumber(text, x) || std::fabs(x) > 9e15) return false;
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    v = RoundHalfEvenInt(x);
    return true;
}

// The values of attribute k of every figure; a missing value or a text that
// is not a number stops with a message naming the variable and the figure.
RunStatus FigureNumbers(const VectorData& d, int k, const std::string& what, std::vector<double>& out) {
    // Figure j (1-based) goes to out[j - 1]; the vector is zero-filled first so its size always
    // matches the figure count.
    out.assign(Z(d.objn()), 0);
    for (int j = 1; j <= d.objn(); ++j) {
        const std::string_view text = d.val(j, k);
        double v = 0;
        // A NaN is refused separately, in case the parse accepts it as a number.
        if (!StrictNumber(text, v) || std::isnan(v)) {
            std::string m = what + "の変数 " + d.valname(k) + " の";
            // The message names the variable, the ordinal of the figure, its name and the
            // offending text.
            AppendNumberText(m, j);
            m += "番目の図形 " + std::string(d.objname(j)) + " の値が数値ではありません：" + std::string(text);
            return RunStatus::Stop(m);
        }
        out[Z(j - 1)] = v;
    }
    return RunStatus::Done();
}

// exp(b x) / (1 + exp(b x)) at distance 0, 1 where the exponential overflows.
double OwnPatchStay(double b) {
    // With b = 0, x = 1 and the stay is 0.5; with b = 800, x overflows to infinity, and returning
    // 1 avoids the NaN of inf / inf.
    const double x = std::exp(b);
    return std::isinf(x) ? 1 : x / (1 + x);
}

// A number in a variable name: number text without its leading blank.
std::string NameNumber(double v) {
    std::string t = NumberText(v);
    // Only one leading blank is dropped, so the column name starts with the digit or sign.
    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
    return t;
}

struct Column {
    std::string name;
    std::vector<int> values;  // per figure, 0-based
};

// The second data set with the columns after its attributes, built at once.
VectorData Extended(const VectorData& second, const std::vector<Column>& columns) {
    VectorData e;
    VectorSize size = second.size();
    const int base = second.valn();
    // Each column gets its own attribute, numbered after the existing ones.
    size.valn = base + static_cast<int>(columns.size());
    e.dimension(size);
    e.filetype = second.filetype;
    e.comment = second.comment;
    for (int j = 1; j <= second.objn(); ++j) {
        e.addFigureFrom(second, j, true);
        int k = base;
        // The new values fill attributes base + 1, base + 2, ... in column order; every column
        // needs a value for each figure of the second set.
        for (const Column& c : columns) e.setVal(j, ++k, PlainText(c.values[Z(j - 1)]));
    }
    // valnames() may hold entries past valn. The first base names stay in front, the new column
    // names follow them, and any remaining names are kept after those.
    std::vector<std::string> names(second.valnames().begin(), second.valnames().begin() + base);
    for (const Column& c : columns) names.push_back(c.name);
    names.insert(names.end(), second.valnames().begin() + base, second.valnames().end());
    e.setHeader(std::move(names), size.valn);
    return e;
}

}  // namespace

RunStatus EradPrepare(EradSettings& s, const Habitat& habitat, EradPlan& plan) {
    // The plan is reset so a refused check leaves nothing from an earlier run.
    plan = EradPlan{};
    // Empty boxes.
    if (s.a.empty()) return RunStatus::Stop(kEmptyParameterMessageA);
    if (s.b.empty()) return RunStatus::Stop(kEmptyParameterMessageB);
    // Defaults are written back into s, and the caller copies them into the boxes.
    if (s.keep.empty()) s.keep = "3";
    if (s.initial.empty()) return RunStatus::Stop(kEmptyInitialMessage);
    if (s.repetitions.empty()) s.repetitions = "3";
    if (s.cut.empty()) s.cut = "0";

    // Numbers.
    if (!StrictNumber(s.a, plan.a)) return RunStatus::Stop(NotNumber("ａ"));
    if (!StrictNumber(s.b, plan.b)) return RunStatus::Stop(NotNumber("ｂ"));
    if (!StrictNumber(s.cut, plan.cut)) return RunStatus::Stop(NotNumber("個体群グループ分け距離"));
    if (!Count(s.generations, plan.generations)) return RunStatus::Stop(NotNumber("何世代後を最適化するか"));
    if (!Count(s.repetitions, plan.repetitions)) return RunStatus::Stop(NotNumber("シミュレーションの繰返"));
    if (!Count(s.keep, plan.keep)) return RunStatus::Stop(NotNumber("最適eradication保存"));
    // Range checks come after all parses, so a non-number is reported before a bad count.
    if (plan.repetitions < 1) return RunStatus::Stop("シミュレーションの繰返は１回以上にしてください");
    if (plan.keep < 1) return RunStatus::Stop("最適eradication保存は１番目以上にしてください");

    // With no read habitat, the lookups below run against an empty data set with zero figures.
    static const VectorData kNone;
    const VectorData& d = habitat.first ? *habitat.first : kNone;
    const std::size_t n = Z(d.objn());

    // Initial state: the last variable of the name.
    const int initial = AttributeIndex(d, s.initial);
    if (initial == 0) return RunStatus::Stop("初期状態の変数名が正しくありません");
    std::vector<double> values;
    if (RunStatus r = FigureNumbers(d, initial, "初期状態", values); !r) return r;
    plan.occupied.resize(n);
    // Any value above 0 counts as occupied: 0.3 is occupied, while 0 and -1 are empty.
    for (std::size_t j = 0; j < n; ++j) plan.occupied[j] = values[j] > 0 ? 1 : 0;

    // Extinction.
    switch (s.extinction) {
        case ExtinctionMode::None: plan.extinction.assign(n, 0); break;
        // Every patch gets one probability, the chance of not staying at distance 0: for b = 0 it
        // is 1 - 0.5 = 0.5.
        case ExtinctionMode::OwnPatch: plan.extinction.assign(n, 1 - OwnPatchStay(plan.b)); break;
        case ExtinctionMode::Fixed: {
            if (!StrictNumber(s.fixedExtinction, plan.fixedExtinction)) return RunStatus::Stop(NotNumber("指定"));
            if (plan.fixedExtinction < 0 || plan.fixedExtinction > 1)
                return RunStatus::Stop(kFixedExtinctionRangeMessage);
            plan.extinction.assign(n, plan.fixedExtinction);
            break;
        }
        case ExtinctionMode::Variable: {
            const int k = AttributeIndex(d, s.extinctionVariable);
            if (k == 0) return RunStatus::Stop("絶滅確率の変数名が正しくありません");
            if (RunStatus r = FigureNumbers(d, k, "絶滅確率", plan.extinction); !r) return r;
            // Values are clamped into [0, 1] rather than refused: -0.2 becomes 0 and 1.5 becomes
            // 1.
            for (double& e : plan.extinction) e = e < 0 ? 0 : e > 1 ? 1 : e;
            break;
        }
    }
    return RunStatus::Done();
}

EradOutcome EradRun(const EradSettings& s, const EradPlan& plan, const Habitat& habitat, UniformSource& uniform,
                    const Feedback& feedback) {
    EradOutcome out;
    // Marks the outcome as failed and moves it out with the lines written so far, so the list
    // shows how far the run got.
    auto stop = [&](std::string message) {
        out.ok = false;
        out.message = std::move(message);
        return std::move(out);
    };
    const VectorData& first = *habitat.first;
    const int n = first.objn();
    long long occupiedCount = 0;
    // The flags are 0 or 1, so the sum is the occupied count.
    for (char o : plan.occupied) occupiedCount += o;

    std::vector<std::string>& l = out.lines;
    l.push_back("最適eradication戦略");
    l.push_back("");
    // The generations box text is shown as typed, not the rounded count.
    l.push_back(s.generations + "世代後を最適化");
    l.push_back("総ハビタット数：" + NumberText(n));
    l.push_back("開始時占有ハビタット数：" + NumberText(static_cast<double>(occupiedCount)));
    l.push_back("パラメータ　ａ：" + NumberText(plan.a));
    l.push_back("パラメータ　ｂ：" + NumberText(plan.b));
    switch (s.extinction) {
        case ExtinctionMode::None: l.push_back("パッチからの絶滅確率： パッチからの絶滅はないと仮定"); break;
        case ExtinctionMode::OwnPatch:
            l.push_back("パッチからの絶滅確率： パッチからの絶滅確率は自パッチに定着できなかった場合");
            break;
        case ExtinctionMode::Fixed:
            l.push_back("パッチからの絶滅確率： パッチからの絶滅確率を指定（固定値）: " +
                        NumberText(plan.fixedExtinction));
            break;
        case ExtinctionMode::Variable:
            l.push_back("パッチからの絶滅確率： パッチからの絶滅確率を属性変数で指定: " + s.extinctionVariable);
            break;
    }
    l.push_back("シミュレーションの繰返：　" + s.repetitions);

    // The distances, and the neighbour orders of the model beside them.
    if (std::string m = TableSizeMessage(n, OccupancyModel::Bytes(n)); !m.empty()) return stop(m);
    SquareTable d;
    if (RunStatus r = HabitatDistances(first, *habitat.second, TableRows::First, d, feedback, "距離計算"); !r)
        return stop(r.message);

    // Populations.
    const PopulationGrouping grouping = GroupPopulations(d, plan.occupied, plan.cut, s.everyStep, feedback);
    // A stop during grouping yields an empty grouping, so this check must come before population
    // is indexed.
    if (feedback.stopRequested()) return stop({});
    std::vector<std::string> texts(Z(n));
    for (int j = 0; j < n; ++j) texts[Z(j)] = NumberText(grouping.population[Z(j)]);
    Categories classes;
    // Each distinct population number becomes a category with its patch count; the category order
    // sets the order of the populations below.
    if (CategoryResult r = category(
            "dummy&", n, [&](int j) { return std::string_view(texts[Z(j - 1)]); }, classes, n, feedback);
        !r)
        return stop(r.message);
    if (feedback.stopRequested()) return stop({});
    l.push_back("");
    l.push_back("個体群グループ化距離：" + s.cut);
    l.push_back("個体群グループ数：" + NumberText(classes.categnum));
    std::vector<std::vector<int>> members;
    std::vector<std::string> labels;
    for (int i = 1; i <= classes.categnum; ++i) {
        l.push_back("個体群番号：" + classes.categtype(i) + "  小パッチ数：" + NumberText(classes.categfreq(i)));
        double v = 0;
        // The category text is parsed back to its population number. Population 0, the patches in
        // no population, is listed but gets no member list. With categories "0", "1" and "2", G is
        // 2.
        StrictNumber(classes.categtype(i), v);
        if (v <= 0) continue;
        labels.push_back(classes.categtype(i));
        members.emplace_back();
        for (int j = 0; j < n; ++j)
            if (grouping.population[Z(j)] == static_cast<int>(v)) members.back().push_back(j);
    }
    const int G = static_cast<int>(members.size());
    // The limit is checked before any shift by G and before the search opens its file.
    if (G > kMaxPopulations) return stop(TooManyPopulationsMessage(G));

    // What the columns take.
    const double listed = static_cast<double>(std::min<long long>(plan.keep, 1LL << G));
    const double added = static_cast<double>(grouping.recorded.size()) + listed;
    // Estimates the copied attributes at 8 bytes per value, each added column at 16 bytes per
    // patch and each listed slot at 48 bytes.
    if (!FitsInMemory(8.0 * n * first.valn() + 16.0 * n * added + 48.0 * listed))
        return stop("保存する戦略の数が多すぎて計算できません．「最適eradication保存」を小さくしてください");

    const OccupancyModel model(d, plan.extinction, plan.a, plan.b);
    PatternSearchResult found = SearchPatterns(model, members, plan.keep, plan.repetitions, plan.generations,
                                               WorkPath(s.patternFile), uniform, feedback);
    // A stop asked during the search arrives here with an empty message.
    if (!found) return stop(found.message);
    l.push_back("");
    l.push_back("全く駆除しないときのパッチ数：" + NumberText(found.baseline));

    std::vector<Column> columns;
    // Each recorded grouping becomes a column named by its merge distance.
    for (const Grouping& g : grouping.recorded) columns.push_back({"結合距離:" + NameNumber(g.distance), g.groups});
    std::vector<int> flags(Z(n));
    for (const StrategySlot& slot : found.slots) {
        l.push_back("");
        l.push_back("評価基準＝減少パッチ数／根絶パッチ数:" + NumberText(slot.score));
        l.push_back("将来パッチ数:" + NumberText(slot.future) +
                    "　根絶パッチ数:" + NumberText(static_cast<double>(slot.eradicated)));
        // Flags are cleared for each slot, so a column marks only the patches that slot removes.
        std::fill(flags.begin(), flags.end(), 0);
        for (int g = 1; g <= G; ++g) {
            // Bit g - 1 stands for the g-th member list; labels gives that population's own number
            // for the text.
            if (!((slot.pattern >> (g - 1)) & 1)) continue;
            l.push_back("根絶個体群:" + labels[Z(g - 1)]);
            std::string names = " ";
            for (int j : members[Z(g - 1)]) {
                names += ' ';
                // Patch indices are 0-based and object names are 1-based.
                names += first.objname(j + 1);
                flags[Z(j)] = 1;
            }
            l.push_back(names);
        }
        columns.push_back({"駆除パッチ:" + NameNumber(slot.score), flags});
    }
    // The extended data set is built only when the search and the ranking have finished.
    out.extended = Extended(*habitat.second, columns);
    return out;
}

}  // namespace tv
