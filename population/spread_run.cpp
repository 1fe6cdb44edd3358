/*
 * Checks the spread window's settings into a plan, writes the log header and runs the trials of
 * the spread model. SpreadPrepare must succeed before SpreadRun: it parses the boxes (filling in
 * defaults), reads the per-patch values from the first habitat data set, reads the parameter file
 * when one is asked for, and estimates the memory. SpreadRun builds a straight-line distance table
 * unless a matrix was read. For each trial it resets the state from the plan, picks a parameter
 * set and calls SpreadStep once per step, summing presence every T steps. It then builds the log's
 * count table and copies the second data set with the added columns; in the estimation-data mode
 * it writes the terms of the first trial to a file and returns.
 */
#include "population/spread_run.h"

#include <cmath>
#include <string_view>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/memory_fit.h"
#include "core/numform.h"
#include "core/variables.h"
#include "platform/textfile.h"

namespace tv {

namespace {

std::string NotNumberMessage(const std::string& box) { return "「" + box + "」が半角の数値ではありません"; }

// The values of attribute k as numbers; a value that is missing or no finite
// number stops with a message naming the variable and the figure.
RunStatus Values(const VectorData& d, int k, const std::string& what, std::vector<double>& out) {
    // Figures are numbered from 1 in the data set, and out holds figure j at index j - 1.
    out.assign(static_cast<std::size_t>(d.objn()), 0);
    for (int j = 1; j <= d.objn(); ++j) {
        double v = 0;
        const std::string_view text = d.val(j, k);
        // On the first failure the figures before it keep their values and the rest stay 0; the
        // message names the figure by its number and name and quotes the raw text.
        if (!StrictNumber(text, v)) {
            std::string m = what + "の変数 " + d.valname(k) + " の値が数値ではありません（";
            AppendNumberText(m, j);
            m += "番目の図形 " + std::string(d.objname(j)) + "：" + std::string(text) + "）";
            return RunStatus::Stop(m);
        }
        out[static_cast<std::size_t>(j - 1)] = v;
    }
    return RunStatus::Done();
}

// The path is joined directly to the text that follows, so what has to begin with the particle
// that links the two.
std::string ParameterFileMessage(const std::string& path, const std::string& what) {
    return "パラメータのファイル" + path + what;
}

}  // namespace

std::string EmptyKernelParameterMessage(const std::string& box) {
    return "移住カーネルのパラメータ「" + box + "」を入れてください";
}

RunStatus ReadParameterSets(const std::string& path, std::vector<SpreadParams>& sets) {
    // sets is filled only after every check has passed, so any stop leaves it empty.
    sets.clear();
    NoteFileTaken(path);
    TrimmedFile text;
    if (!text.open(path)) return RunStatus::Stop(CannotOpenMessage(path));
    FieldReader r;
    r.open(text);
    std::string field;
    r.next(field);
    if (AsciiLower(field) != "parameter")
        return RunStatus::Stop(ParameterFileMessage(path, "の書式が正しくありません"));
    // The four name fields are skipped without being checked.
    for (int i = 0; i < 4; ++i) r.skip();
    std::vector<double> values;
    // A field is a blank line only if it is empty, starts a line and ends that line. Any other
    // empty field goes on to the number check.
    bool lineStart = r.endedLine();
    std::string_view raw;
    while (r.nextRaw(raw)) {
        const bool blankLine = lineStart && raw.empty() && r.endedLine();
        lineStart = r.endedLine();
        if (blankLine) continue;
        double v = 0;
        if (!StrictNumber(raw, v)) {
            std::string m = "の";
            // The record number counts the values already read: with 5 values read, the bad value
            // is in record 5 / 4 + 1 = 2.
            AppendNumberText(m, static_cast<double>(values.size() / 4 + 1));
            m += "組目に数値でない値があります：" + SjisToUtf8(raw);
            return RunStatus::Stop(ParameterFileMessage(path, m));
        }
        values.push_back(v);
    }
    // A read error is checked after the loop, so it is reported as a file that cannot be opened
    // rather than as a short last record.
    if (text.failed()) return RunStatus::Stop(CannotOpenMessage(path));
    // With 10 values, two records are complete and 2 values are left over, so the run stops. An
    // empty file passes this check and is caught on the next line.
    if (values.size() % 4 != 0)
        return RunStatus::Stop(ParameterFileMessage(path, "の最後の組に４個の値がそろっていません"));
    if (values.empty()) return RunStatus::Stop(ParameterFileMessage(path, "にパラメータの組がありません"));
    // Each group of four is read in file order as a, b, c, d.
    for (std::size_t i = 0; i < values.size(); i += 4)
        sets.push_back({values[i], values[i + 1], values[i + 2], values[i + 3]});
    return RunStatus::Done();
}

RunStatus SpreadPrepare(SpreadSettings& s, const SpreadInputs& in, SpreadPlan& plan) {
    // The plan is reset so that nothing from an earlier run is left in it.
    plan = SpreadPlan{};
    // 1. The estimation-data mode: one trial of one step with every parameter 1.
    if (s.estimation)
        for (std::string* t : {&s.a, &s.b, &s.c, &s.d, &s.steps, &s.interval, &s.trials}) *t = "1";

    // 2. Parameters.
    if (s.parameterSets) {
        // On a successful read, params becomes the last set. SpreadRun only uses params when there
        // are no sets; the header and the medium check below use it anyway.
        if (RunStatus r = ReadParameterSets(s.parameterFile, plan.sets); !r) return r;
        plan.params = plan.sets.back();
    } else {
        // All four boxes are checked for emptiness before any is parsed. With a = "x" and d empty,
        // the message is about d.
        const std::pair<const std::string*, double*> boxes[] = {
            {&s.a, &plan.params.a}, {&s.b, &plan.params.b}, {&s.c, &plan.params.c}, {&s.d, &plan.params.d}};
        const char* names[] = {"ａ", "ｂ", "c", "d"};
        for (int i = 0; i < 4; ++i)
            if (boxes[i].first->empty()) return RunStatus::Stop(EmptyKernelParameterMessage(names[i]));
        for (int i = 0; i < 4; ++i)
            if (!StrictNumber(*boxes[i].first, *boxes[i].second)) return RunStatus::Stop(NotNumberMessage(names[i]));
    }

    // 3., 4. Steps, initial state, trials, interval.
    if (s.steps.empty()) s.steps = "10";
    // The defaults are written back into s before parsing, so the window can show them again.
    if (s.initial.empty()) return RunStatus::Stop(kEmptySpreadInitialMessage);
    if (s.trials.empty()) s.trials = "10";
    if (s.interval.empty()) s.interval = "1";
    double S = 0, T = 0, N = 0;
    if (!StrictNumber(s.steps, S)) return RunStatus::Stop(NotNumberMessage("計算するステップ数"));
    if (!StrictNumber(s.interval, T)) return RunStatus::Stop(NotNumberMessage("記録間隔"));
    if (!StrictNumber(s.trials, N)) return RunStatus::Stop(NotNumberMessage("予測の試行回数"));
    // The counts are rounded before the range checks, so the checks judge the rounded values.
    plan.steps = RoundHalfEvenInt(S);
    plan.interval = RoundHalfEvenInt(T);
    plan.trials = RoundHalfEvenInt(N);
    if (plan.steps < 1) return RunStatus::Stop("「計算するステップ数」は１以上にしてください");
    if (plan.interval < 1 || plan.interval > plan.steps)
        return RunStatus::Stop("「記録間隔」は１以上で，計算するステップ数以下にしてください");
    if (plan.trials < 1) return RunStatus::Stop("「予測の試行回数」は１以上にしてください");
    // Integer division: with S = 10 and T = 3 there are 3 record points (steps 3, 6 and 9), and
    // step 10 is not recorded.
    plan.records = plan.steps / plan.interval;

    static const VectorData kNone;
    // Without a first data set, an empty default data set is read instead, so the checks below
    // still run.
    const VectorData& d = in.habitat.first ? *in.habitat.first : kNone;
    plan.n = d.objn();
    const std::size_t n = static_cast<std::size_t>(plan.n);

    // 5. External invasion: the first variable of the name.
    plan.patches.ext.assign(n, 0);
    // With no external variable every patch gets 0; with no suitability variable, below, every
    // patch gets 1.
    if (!s.external.empty()) {
        const int k = FirstAttributeIndex(d, s.external);
        if (k == 0) return RunStatus::Stop("固定変数の変数名が正しくありません");
        if (RunStatus r = Values(d, k, "外部侵入", plan.patches.ext); !r) return r;
    }
    // 6. Suitability: the first variable of the name.
    plan.patches.env.assign(n, 1);
    if (!s.suitability.empty()) {
        const int k = FirstAttributeIndex(d, s.suitability);
        if (k == 0) return RunStatus::Stop("環境適合度の変数名が正しくありません");
        if (RunStatus r = Values(d, k, "環境適合度", plan.patches.env); !r) return r;
    }
    // 7. Initial state: the last variable of the name.
    plan.initialVariable = AttributeIndex(d, s.initial);
    // Index 0 means no variable has this name. The initial values are kept as raw numbers, and
    // SpreadRun decides presence from them.
    if (plan.initialVariable == 0) return RunStatus::Stop("初期状態の変数名が正しくありません");
    if (RunStatus r = Values(d, plan.initialVariable, "初期状態", plan.initial); !r) return r;
    // 8. Extinction.
    switch (s.extinction) {
        // None gives 0, so a patch in state 1 is never lost. OwnPatch sets the marker that
        // SpreadStep reads.
        case ExtinctionMode::None: plan.patches.extinction.assign(n, 0); break;
        case ExtinctionMode::OwnPatch: plan.patches.extinction.assign(n, kOwnPatchMarker); break;
        case ExtinctionMode::Fixed: {
            double e = 0;
            if (!StrictNumber(s.fixedExtinction, e)) return RunStatus::Stop(NotNumberMessage("指定"));
            // A fixed value outside [0, 1] is refused, not clamped.
            if (e < 0 || e > 1) return RunStatus::Stop(kFixedExtinctionRangeMessage);
            plan.patches.extinction.assign(n, e);
            break;
        }
        case ExtinctionMode::Variable: {
            const int k = AttributeIndex(d, s.extinctionVariable);
            if (k == 0) return RunStatus::Stop("絶滅確率の変数名が正しくありません");
            if (RunStatus r = Values(d, k, "絶滅確率", plan.patches.extinction); !r) return r;
            // Values from a variable are clamped instead: -0.2 becomes 0 and 1.3 becomes 1.
            // Because of this, no variable can produce the own-patch marker.
            for (double& e : plan.patches.extinction) e = e < 0 ? 0 : e > 1 ? 1 : e;
            break;
        }
    }

    // The tables the settings ask for.
    plan.switches.form = s.additive ? SpreadForm::Additive : SpreadForm::SeveralRoutes;
    plan.switches.q1Logistic = s.q1Logistic;
    plan.switches.q2Logistic = s.q2Logistic;
    plan.switches.backward = s.backward;
    plan.switches.medium = !s.mediumName.empty();
    if (s.distanceFile && !in.distance)
        return RunStatus::Stop("距離行列のファイルが読み込まれていません．ファイル名を入れて読込をやり直してください");
    // A missing medium table is an error only if medium is named and b is non-zero in params or in
    // any set of the file. If every b is 0, the run goes on without it.
    bool mediumUsed = plan.params.b != 0;
    for (const SpreadParams& q : plan.sets) mediumUsed = mediumUsed || q.b != 0;
    if (plan.switches.medium && mediumUsed && !in.medium)
        return RunStatus::Stop(
            "媒体輸送量の行列のファイルが読み込まれていません．ファイル名を入れて読込をやり直してください");

    // What the run holds: the straight-line table, the neighbour orders, the
    // added columns and the counts.
    const double cells = static_cast<double>(plan.n);
    // One column for the initial state, plus one mean column per record point, plus one column per
    // trial and record point when trials are kept. For example, R = 3 and N = 10 with trials kept
    // gives 1 + 3 × 11 = 34 columns.
    const double added =
        1 + static_cast<double>(plan.records) * (s.keepTrials ? static_cast<double>(plan.trials) + 1 : 1);
    // The estimate counts the straight-line table (only when no matrix file is used), 8 bytes per
    // cell for the old and added columns, the 8-byte sums and 1-byte kept flags per record point,
    // and the 8-byte count for each step and trial.
    double bytes =
        (s.distanceFile ? 0 : SquareTable::Bytes(plan.n)) + 8 * cells * (d.valn() + added) +
        cells * static_cast<double>(plan.records) * (8 + (s.keepTrials ? static_cast<double>(plan.trials) : 0)) +
        8 * static_cast<double>(plan.steps) * static_cast<double>(plan.trials);
    if (!FitsInMemory(bytes))
        return RunStatus::Stop("ハビタット数，ステップ数と試行回数の組合せが大きすぎて計算できません");
    return RunStatus::Done();
}

std::vector<std::string> SpreadLogHeader(const SpreadSettings& s, const SpreadPlan& plan) {
    std::vector<std::string> l;
    // The lines show the texts as typed (or as defaulted), not the rounded counts of the plan.
    l.push_back(s.backward ? "分布拡大の時間をさかのぼる逆シミュレーション" : "分布拡大シミュレーション");
    l.push_back("総ハビタット数：" + NumberText(plan.n));
    l.push_back("ハビタットファイル：" + s.habitatName);
    l.push_back(s.distanceFile ? "距離は距離行列ファイル：" + s.distanceName : "距離：　直線距離");
    l.push_back("媒体輸送量行列ファイル：" + s.mediumName);
    l.push_back("初期分布変数名：" + s.initial);
    l.push_back("外部侵入変数名：" + s.external);
    l.push_back("環境適合度変数名：" + s.suitability);
    switch (s.extinction) {
        case ExtinctionMode::None: l.push_back("絶滅確率：　いったん侵入すると絶滅せず"); break;
        case ExtinctionMode::OwnPatch: l.push_back("絶滅確率：　自パッチ定着率"); break;
        case ExtinctionMode::Fixed: l.push_back("絶滅確率は固定値：　" + s.fixedExtinction); break;
        case ExtinctionMode::Variable: l.push_back("絶滅確率は図形の属性　変数名：　" + s.extinctionVariable); break;
    }
    // With a parameter file these are the values of its last set.
    const SpreadParams& q = plan.params;
    if (s.additive) {
        l.push_back("足し算のロジスティックカーネル");
        l.push_back("　最近接生息域からの距離の項：" + NumberText(q.a));
        l.push_back("　既生息域からの媒体流入量の項：" + NumberText(q.b));
        l.push_back("　外部侵入（時間で変化しない地点の属性）：" + NumberText(q.c));
        l.push_back("　定数項：" + NumberText(q.d));
    } else {
        l.push_back("複数経路で少なくとも１つの経路で侵入すれば定着");
        l.push_back(s.q1Logistic ? "距離はロジスティックカーネル" : "距離は指数カーネル");
        l.push_back(s.q2Logistic ? "媒体流量はロジスティックカーネル" : "媒体流量は指数カーネル");
        l.push_back("　最近接生息域からの距離の係数：" + NumberText(q.a) + "   同定数項：" + NumberText(q.c));
        l.push_back("　既生息域からの媒体流入量の係数：" + NumberText(q.b) + "   同定数項：" + NumberText(q.d));
        l.push_back("　地点の環境適合確率の変数：" + s.suitability);
        l.push_back("　外部侵入確率（時間で変化しない）の変数：" + s.external);
    }
    if (s.parameterSets) l.push_back("　多数のパラメータセットをファイルから読み込む： " + s.parameterFile);
    l.push_back("シミュレーション");
    l.push_back("　ステップ数：" + s.steps);
    l.push_back("　記録間隔：" + s.interval + "ステップ");
    l.push_back("　試行繰返数：" + s.trials);
    l.push_back("");
    return l;
}

SpreadOutcome SpreadRun(const SpreadSettings& s, const SpreadPlan& plan, const SpreadInputs& in, UniformSource& uniform,
                        const Feedback& feedback) {
    SpreadOutcome out;
    // Both habitat data sets are dereferenced without a check. The first supplies names and
    // initial texts, and the second is copied into the output.
    const VectorData& first = *in.habitat.first;
    const VectorData& second = *in.habitat.second;
    const int n = plan.n;
    const std::size_t nn = static_cast<std::size_t>(n);

    // The distance table: row k, column j is the distance between figure j
    // of the first set and figure k of the second.
    SquareTable straight;
    const SquareTable* distance = in.distance.get();
    if (!s.distanceFile) {
        // The table is built with the second set as rows. If this fails, the failure status is
        // copied into the outcome and the run returns.
        if (RunStatus r = HabitatDistances(first, second, TableRows::Second, straight, feedback, "距離計算"); !r) {
            static_cast<RunStatus&>(out) = r;
            return out;
        }
        distance = &straight;
    }
    // The medium table is passed only when a medium name was given; otherwise SpreadStep gets
    // null.
    const SpreadTables tables{distance, plan.switches.medium ? in.medium.get() : nullptr};

    const long long S = plan.steps, T = plan.interval, N = plan.trials, R = plan.records;
    const std::size_t records = static_cast<std::size_t>(R);
    // Presence sums per record point and patch, every trial's presence per
    // trial, record point and patch (when kept), counts per step and trial.
    std::vector<double> sums(records * nn, 0);
    // The kept flags are allocated only when trials are kept.
    std::vector<std::uint8_t> kept(s.keepTrials ? static_cast<std::size_t>(N) * records * nn : 0);
    std::vector<long long> counts(static_cast<std::size_t>(S) * static_cast<std::size_t>(N), 0);

    // One work object serves every trial, so the neighbour orders it builds on first use are
    // reused. The tables stay the same throughout the run.
    SpreadWork work;
    std::vector<std::uint8_t> state(nn);
    for (long long m = 1; m <= N; ++m) {
        for (std::size_t j = 0; j < nn; ++j) {
            const double v = plan.initial[j];
            // Backward, state 1 means absence, so only patches with v == 0 start in state 1. For v
            // = -1, forward gives state 0 (absent) and backward also gives state 0, which backward
            // means present.
            state[j] = (plan.switches.backward ? v == 0 : v > 0) ? 1 : 0;
        }
        TextWriter estimation;
        std::string line;
        TermsObserver observe;
        if (s.estimation) {
            if (!estimation.open(s.estimationFile)) {
                static_cast<RunStatus&>(out) = RunStatus::Stop(CannotWriteMessage(s.estimationFile));
                return out;
            }
            estimation.writeLine("図形名$, " + s.initial + "_前ステップ" +
                                 ", 次ステップ在不在_回帰従属変数, 既侵入最短距離, 合計媒体量, " + s.external);
            // Called for each patch before its draw, this writes the figure name, its initial
            // text, an empty column for the dependent variable, the distance term, the medium term
            // and the external value.
            observe = [&](int j, const RouteTerms& t) {
                line.assign(first.objname(j + 1));
                line += ", ";
                line += first.val(j + 1, plan.initialVariable);
                line += ", ,";
                AppendNumberPrint(line, t.x);
                line += ",";
                AppendNumberPrint(line, t.m);
                line += ",";
                AppendNumberPrint(line, plan.patches.ext[static_cast<std::size_t>(j)]);
                estimation.writeLine(line);
            };
        }
        SpreadParams q = plan.params;
        if (!plan.sets.empty()) {
            // The set is drawn with one uniform number before any step's draws. When a file is
            // used, this shifts all later draws of the trial by one.
            const double u = uniform();
            q = plan.sets[static_cast<std::size_t>(Int(u * static_cast<double>(plan.sets.size())))];
        }
        for (long long l = 1; l <= S; ++l) {
            std::string label = "繰返";
            AppendNumberText(label, static_cast<double>(m));
            label += "　ステップ";
            AppendNumberText(label, static_cast<double>(l));
            feedback(label);
            // A stop request ends the run with an empty message and no extended data set.
            if (feedback.stopRequested()) {
                static_cast<RunStatus&>(out) = RunStatus::Stop("");
                return out;
            }
            SpreadStep(tables, plan.patches, q, plan.switches, state, work, uniform, s.estimation ? &observe : nullptr);
            long long present = 0;
            // A step is recorded when it is a multiple of T; step l = 6 with T = 3 fills record
            // point r = 1. The guard below keeps r within the record points.
            const bool record = l % T == 0;
            const std::size_t r = static_cast<std::size_t>(l / T) - 1;
            for (std::size_t j = 0; j < nn; ++j) {
                // Backward runs count presence as 1 - state.
                const int p = plan.switches.backward ? 1 - state[j] : state[j];
                // The count covers every step, recorded or not.
                present += p;
                if (!record || r >= records) continue;
                sums[r * nn + j] += p;
                if (s.keepTrials)
                    kept[(static_cast<std::size_t>(m - 1) * records + r) * nn + j] = static_cast<std::uint8_t>(p);
            }
            // Counts are stored step by step, with one entry per trial within each step.
            counts[static_cast<std::size_t>(l - 1) * static_cast<std::size_t>(N) + static_cast<std::size_t>(m - 1)] =
                present;
        }
        // The estimation-data mode stops after the first trial: the file is committed and neither
        // the counts nor the extended data set are made.
        if (s.estimation) {
            if (!estimation.commit()) {
                static_cast<RunStatus&>(out) = RunStatus::Stop(CannotWriteMessage(s.estimationFile));
                return out;
            }
            out.estimationWritten = true;
            return out;
        }
    }

    // The count table of the log.
    out.summary.push_back("生息地数");
    std::string head = "ステップ, ";
    for (long long i = 1; i <= N; ++i) {
        // Each trial column is preceded by a comma, which leaves an empty column after the step
        // label.
        head += ",";
        AppendNumberText(head, static_cast<double>(i));
        head += "回";
    }
    out.summary.push_back(head);
    for (long long l = 1; l <= S; ++l) {
        std::string row = NumberText(static_cast<double>(l)) + "ステップ, ";
        for (long long i = 1; i <= N; ++i) {
            row += ",";
            AppendNumberText(row,
                             static_cast<double>(counts[static_cast<std::size_t>(l - 1) * static_cast<std::size_t>(N) +
                                                        static_cast<std::size_t>(i - 1)]));
        }
        out.summary.push_back(std::move(row));
    }

    // The extended data set: the attributes, the added columns, then the
    // structure and coordinate names.
    std::vector<std::string> added{"初期分布"};
    // Kept columns are named trial by trial, and within a trial by record point. This matches the
    // kept index (m - 1) × records + r.
    if (s.keepTrials)
        for (long long m = 1; m <= N; ++m)
            for (long long r = 1; r <= R; ++r)
                added.push_back("ステップ" + std::to_string(r * T) + "_繰返" + std::to_string(m));
    for (long long r = 1; r <= R; ++r) added.push_back("ステップ" + std::to_string(r * T) + "_全繰返の平均");

    VectorData& e = out.extended;
    VectorSize size = second.size();
    size.valn = second.valn() + static_cast<int>(added.size());
    e.dimension(size);
    e.filetype = second.filetype;
    e.comment = second.comment;
    // The added columns come after the second set's own attributes. The names that follow them
    // (the structure and coordinate names) are moved behind the added names below.
    const int base = second.valn();
    for (int j = 1; j <= n; ++j) {
        e.addFigureFrom(second, j, true);
        const std::size_t i = static_cast<std::size_t>(j - 1);
        int k = base + 1;
        // This column uses the forward reading, v > 0, even in a backward run.
        e.setVal(j, k++, plan.initial[i] > 0 ? "1" : "0");
        if (s.keepTrials)
            for (std::size_t c = 0; c < static_cast<std::size_t>(N) * records; ++c)
                e.setVal(j, k++, kept[c * nn + i] ? " 1" : " 0");
        for (std::size_t r = 0; r < records; ++r)
            e.setVal(j, k++, PlainText(sums[r * nn + i] / static_cast<double>(N)));
    }
    // The names are built as the first base names, then the added names, then the remaining names
    // of the second set.
    std::vector<std::string> names(second.valnames().begin(), second.valnames().begin() + base);
    names.insert(names.end(), added.begin(), added.end());
    names.insert(names.end(), second.valnames().begin() + base, second.valnames().end());
    e.setHeader(std::move(names), size.valn);
    return out;
}

}  // namespace tv
