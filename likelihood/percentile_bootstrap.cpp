/*
 * Bootstraps a percentile for two groups, A and B, of numeric lines read from text. In each
 * repetition every line of A and of B is resampled with replacement, the percentile of each
 * resample is taken, and their difference is kept. With more than one line the three values are
 * also summed line by line. Each of the six sets per line is then sorted from largest down, and
 * five positions are read off it into the log as the 2.5 % to 97.5 % points of its bootstrap
 * distribution. Progress goes to two channels, the stage name and a count, and a stop requested
 * through the feedback ends the run with an empty message and nothing logged.
 */
#include "likelihood/percentile_bootstrap.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/field_reader.h"
#include "core/memory_fit.h"
#include "core/numform.h"

namespace tv {

namespace {

// The labels of the five points of each set, from the 2.5 % point on.
const char* const kPointLabels[6][5] = {
    {" グループＡ　2.5% ", " グループＡ　 25% ", " グループＡ　 50% ", " グループＡ　 75% ", " グループＡ 97.5% "},
    {" グループＢ　2.5% ", " グループＢ　 25% ", " グループＢ　 50% ", " グループＢ　 75% ", " グループＢ 97.5% "},
    {" グループＡ-Ｂ　2.5% ", " グループＡ-Ｂ　 25% ", " グループＡ-Ｂ　 50% ", " グループＡ-Ｂ　 75% ",
     " グループＡ-Ｂ 97.5% "},
    {" グループ年積算Ａ　2.5% ", " グループ年積算Ａ　 25% ", " グループ年積算Ａ　 50% ", " グループ年積算Ａ　 75% ",
     " グループ年積算Ａ 97.5% "},
    {" グループ年積算Ｂ　2.5% ", " グループ年積算Ｂ　 25% ", " グループ年積算Ｂ　 50% ", " グループ年積算Ｂ　 75% ",
     " グループ年積算Ｂ 97.5% "},
    {" グループ年積算Ａ-Ｂ　2.5% ", " グループ年積算Ａ-Ｂ　 25% ", " グループ年積算Ａ-Ｂ　 50% ",
     " グループ年積算Ａ-Ｂ　 75% ", " グループ年積算Ａ-Ｂ 97.5% "},
};

// The factors of the five positions, in the order of the labels.
constexpr double kPointFactors[5] = {0.975, 0.75, 0.5, 0.25, 0.025};

// The lines of a text, without their ends.
std::vector<std::string> TextLines(const std::string& text) {
    // Splits on CR, LF or CRLF. An empty line between ends is kept as an empty string, and a last
    // line without an end is kept only when it is not empty, so "a\r\nb\n" gives two lines and
    // "a\n\nb" three.
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // CRLF counts as one end, so such files don't gain an empty line between each pair of
            // lines.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// Label texts shown only when they change.
class StageTexts {
public:
    // Keeps only a reference to the feedback, which must outlive it.
    explicit StageTexts(const Feedback& f) : f_(f) {}
    void stage(const std::string& text) { f_.on(0, text); }
    // Int(i / total * 1000) * 10 on the second label.
    void count(long long i, long long total) {
        // The count as a share per mille, times ten: i = 3 of total = 7 gives 428.57…, Int 428,
        // shown 4280.
        const long long shown =
            static_cast<long long>(Int(static_cast<double>(i) / static_cast<double>(total) * 1000)) * 10;
        // Writes only when the shown value changes, so a stage updates the label at most 1001
        // times however long it runs.
        if (shown == last_) return;
        last_ = shown;
        f_.on(1, PlainText(static_cast<double>(shown)));
    }
    // Forgets the last value, so the next count is written even when it equals the one before, as
    // at the start of each stage.
    void restart() { last_ = -1; }

private:
    const Feedback& f_;
    long long last_ = -1;
};

}  // namespace

// Every non-empty line becomes one row of numbers, and an empty field counts as 0. The line number
// in the message counts non-empty lines only. out is assigned only on success, so a stop leaves it
// unchanged.
RunStatus ReadGroupLines(const std::string& text, const std::string& group, GroupLines& out) {
    GroupLines lines;
    for (const std::string& line : TextLines(text)) {
        if (line.empty()) continue;
        std::vector<double> values;
        for (const std::string& field : SplitLine(line)) {
            double v = 0;
            if (!field.empty() && !StrictNumber(field, v))
                return RunStatus::Stop("グループ" + group + "の" + std::to_string(lines.size() + 1) +
                                       "行目に半角の数値でない値があります：" + field);
            values.push_back(v);
        }
        lines.push_back(std::move(values));
    }
    out = std::move(lines);
    return RunStatus::Done();
}

// Reorders v in place. When n·p is, to within 1e-9·n, a whole number between 1 and n − 1, the
// result is the mean of the two values around it; otherwise it is one value counted from the
// largest. Example: n = 4, p = 0.5 gives h = 2 and t = 2, so the mean of the 2nd and 3rd largest.
// n = 5, p = 0.5 gives h = 2.5, which is not whole, so t = 2.5, Int 2, and the result is the 3rd
// largest.
double SamplePercentile(std::span<double> v, double p) {
    const auto n = static_cast<long long>(v.size());
    const double h = static_cast<double>(n) * p;
    const double whole = RoundHalfEven(h);
    const auto largest = [&](long long i) {  // the i-th largest (from 1), the larger ones before it
        std::nth_element(v.begin(), v.begin() + (i - 1), v.end(), std::greater<double>());
        return v[static_cast<std::size_t>(i - 1)];
    };
    if (whole >= 1 && whole <= static_cast<double>(n - 1) && std::fabs(h - whole) <= 1e-9 * static_cast<double>(n)) {
        // Counted from the largest: the t-th and the (t + 1)-th, t = n - h.
        const long long t = n - static_cast<long long>(whole);
        const double upper = largest(t);
        // After nth_element every value from position t on is no larger than upper, so their
        // maximum is the (t + 1)-th largest without a second partial sort.
        const double lower = *std::max_element(v.begin() + t, v.end());
        // Halved before adding where the sum would leave the doubles.
        const double mean = (upper + lower) / 2;
        return std::isfinite(mean) ? mean : upper / 2 + lower / 2;
    }
    const double t = static_cast<double>(n) * (1 - p);
    // Clamped so that rounding of n·(1 − p) never names a rank outside 1..n. With n = 5 and p =
    // 0.01, t = 4.95 gives the 5th largest.
    return largest(std::clamp(static_cast<long long>(Int(t)) + 1, 1LL, n));
}

RunStatus ReadBootstrapBoxes(const std::string& repetitions, const std::string& percentile, BootstrapSettings& s) {
    double R = 0, p = 0;
    // Repetitions round half to even, so "0.5" is rejected and "2.5" gives 2; s is written only
    // when both boxes pass.
    if (!StrictNumber(repetitions, R) || RoundHalfEven(R) < 1)
        return RunStatus::Stop("繰り返し数は1以上の半角の整数で入力してください");
    // The negated test also rejects a NaN percentile.
    if (!StrictNumber(percentile, p) || !(p > 0 && p < 1))
        return RunStatus::Stop("パーセンタイルは0より大きく1より小さい半角の数で入力してください");
    s.repetitions = RoundHalfEvenInt(R);
    s.percentile = p;
    return RunStatus::Done();
}

RunStatus BootstrapPercentiles(const GroupLines& a, const GroupLines& b, const BootstrapSettings& s,
                               UniformSource& uniform, std::vector<std::string>& log, const Feedback& progress) {
    const std::size_t L = a.size();
    const long long R = s.repetitions;
    const double p = s.percentile, r = 1 - p;
    // Six sets of R doubles per line at 8 bytes each, checked before anything is allocated: R =
    // 10000 and L = 50 need 24 MB.
    if (!FitsInMemory(6.0 * 8.0 * static_cast<double>(R) * static_cast<double>(L)))
        return RunStatus::Stop("繰り返し数が多すぎて計算できません");
    const auto RR = static_cast<std::size_t>(R);
    // Sets by line: PA, PB, D, SA, SB, SD, each R values in repetition order.
    std::vector<std::vector<double>> sets(6 * L, std::vector<double>(RR, 0.0));
    auto set = [&](std::size_t kind, std::size_t line) -> std::vector<double>& { return sets[kind * L + line]; };
    StageTexts texts(progress);

    texts.stage("median A B");
    std::vector<double> sample;
    // Draws as many values as the line has, with replacement. The index is capped at n − 1, so a
    // draw of exactly 1, or rounding upward, still picks the last value.
    const auto resample = [&](const std::vector<double>& values) {
        const auto n = static_cast<double>(values.size());
        sample.resize(values.size());
        for (double& x : sample) {
            const auto index = std::min(static_cast<std::size_t>(Int(n * uniform())), values.size() - 1);
            x = values[index];
        }
        return SamplePercentile(sample, p);
    };
    // Draws go repetition by repetition, within that line by line, and A before B, so this order
    // fixes which uniform values each resample uses.
    for (std::size_t l = 0; l < RR; ++l) {
        texts.count(static_cast<long long>(l) + 1, R);
        // The window closed: nothing is logged.
        if (progress.stopRequested()) return RunStatus::Stop({});
        // b is read by the line count of a, so b must have at least as many lines.
        for (std::size_t c = 0; c < L; ++c) {
            const double pa = resample(a[c]);
            const double pb = resample(b[c]);
            if (!std::isfinite(pa - pb))
                return RunStatus::Stop(PlainText(static_cast<double>(c + 1)) + "行目のパーセンタイル値の差（A " +
                                       PlainText(pa) + "，B " + PlainText(pb) + "）が数値の範囲を超えて計算できません");
            set(0, c)[l] = pa;
            set(1, c)[l] = pb;
            set(2, c)[l] = pa - pb;
        }
    }

    texts.stage("積算");
    // With one line the cumulative sets stay zero and are never logged.
    if (L > 1) {
        texts.restart();
        for (std::size_t l = 0; l < RR; ++l) {
            texts.count(static_cast<long long>(l) + 1, R);
            if (progress.stopRequested()) return RunStatus::Stop({});
            set(3, 0)[l] = set(0, 0)[l];
            set(4, 0)[l] = set(1, 0)[l];
            set(5, 0)[l] = set(0, 0)[l] - set(1, 0)[l];
            for (std::size_t c = 1; c < L; ++c) {
                set(3, c)[l] = set(0, c)[l] + set(3, c - 1)[l];
                set(4, c)[l] = set(1, c)[l] + set(4, c - 1)[l];
                set(5, c)[l] = set(3, c)[l] - set(4, c)[l];
                // A sum of A or B beyond the doubles leaves their difference so too.
                if (!std::isfinite(set(5, c)[l]))
                    return RunStatus::Stop("1から" + PlainText(static_cast<double>(c + 1)) +
                                           "行目までのパーセンタイル値の積算が数値の範囲を超えて計算できません");
            }
        }
    }

    static const char* const kOrdering[6] = {"並べ替えA year=",      "並べ替えB year=",      "並べ替えA-B year=",
                                             "並べ替え 積算A year=", "並べ替え 積算B year=", "並べ替え 積算A-B year="};
    // Each of the 6·L sets is sorted in place, and the count then shows it complete at once, since
    // a sort reports no steps.
    for (std::size_t m = 0; m < L; ++m)
        for (std::size_t kind = 0; kind < 6; ++kind) {
            texts.stage(kOrdering[kind] + PlainText(static_cast<double>(m + 1)));
            // Largest first, equal values in repetition order.
            std::stable_sort(set(kind, m).begin(), set(kind, m).end(), std::greater<double>());
            texts.restart();
            texts.count(R, R);
            if (progress.stopRequested()) return RunStatus::Stop({});
        }

    // (1 − r)·100 equals p·100, so p = 0.5 shows " 50".
    const std::string percent = " " + PlainText((1 - r) * 100);
    const auto points = [&](std::size_t kind, std::size_t m) {
        for (int i = 0; i < 5; ++i) {
            // Sorted from largest down, position R·0.975 lies near the small end and gives the 2.5
            // % point. With R = 10 the positions are 9, 7, 5, 2 and 0; position 0 names no value
            // and is logged as "null".
            const auto position = static_cast<long long>(Int(static_cast<double>(R) * kPointFactors[i]));
            log.push_back(kPointLabels[kind][i] + (position >= 1
                                                       ? PlainText(set(kind, m)[static_cast<std::size_t>(position - 1)])
                                                       : std::string("null")));
        }
    };
    // Nothing is logged before this point, so a stop in any stage leaves the log as it was.
    log.push_back("パーセンタイル値の検定" + PlainText(1 - r));
    for (std::size_t m = 0; m < L; ++m) {
        log.push_back("行　" + PlainText(static_cast<double>(m + 1)));
        log.push_back(percent + "パーセンタイル値のブートストラップ頻度分布");
        points(0, m);
        log.push_back(" ");
        log.push_back(percent + "パーセンタイル値のブートストラップ頻度分布");
        points(1, m);
        log.push_back(" ");
        log.push_back(percent + "パーセンタイル値のA-B差のブートストラップ頻度分布");
        log.push_back(" 2.5%～97.5%の区間がゼロをまたがなければ5%水準で有意");
        points(2, m);
        // The cumulative sets follow a line's own three only when there is more than one line,
        // matching the stage that filled them.
        if (L > 1)
            for (std::size_t kind = 3; kind < 6; ++kind) points(kind, m);
    }
    return RunStatus::Done();
}

}  // namespace tv
