/*
 * Generates values for an attribute variable. GeneratedValue lays out six option rows and reads
 * the chosen kind and its numbers into ValueSettings. ValueDrawer::prepare checks them and, for
 * binomial, dice-walk and Poisson kinds, builds a cumulative probability table; appendDraw then
 * turns uniform numbers into one value per call. The probabilities are built from ratios of
 * neighbouring terms, scaled from the largest term so that large counts neither overflow nor
 * underflow, and then normalised.
 */
#include "coords/generated_value.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "coords/box_numbers.h"
#include "core/file_common.h"
#include "core/numform.h"

namespace tv {

namespace {

// Terms over lo..hi given ratio(i) = P(i + 1) / P(i): the largest term is
// found from the summed logarithms of the ratios, set to 1, and the others
// follow from it by multiplying (upward) and dividing (downward).
std::vector<double> FromLargestTerm(std::int64_t count, const std::function<double(std::int64_t)>& ratio) {
    std::vector<double> p(static_cast<std::size_t>(count), 0.0);
    // A count of 0 returns an empty vector.
    if (count == 0) return p;
    std::int64_t top = 0;
    double logSum = 0, best = 0;
    // logSum is log(P(i+1)/P(0)), and the greatest sum marks the largest term. For example, ratios
    // 2, 1.5 and 0.5 give sums 0.69, 1.10 and 0.41, so top is 2. best starts at 0, so P(0) stays
    // on top when no sum exceeds it.
    for (std::int64_t i = 0; i + 1 < count; ++i) {
        logSum += std::log(ratio(i));
        // A NaN or -infinity sum stops the search, since no later term can then be found larger
        // this way.
        if (std::isnan(logSum) || logSum == -std::numeric_limits<double>::infinity()) break;
        if (logSum > best) {
            best = logSum;
            top = i + 1;
        }
    }
    p[static_cast<std::size_t>(top)] = 1.0;
    for (std::int64_t i = top; i + 1 < count; ++i)
        p[static_cast<std::size_t>(i + 1)] = p[static_cast<std::size_t>(i)] * ratio(i);
    // Downward, each term divides by its ratio; a ratio of 0 or less makes the lower term 0
    // instead of infinite.
    for (std::int64_t i = top; i > 0; --i) {
        const double r = ratio(i - 1);
        p[static_cast<std::size_t>(i - 1)] = r > 0 ? p[static_cast<std::size_t>(i)] / r : 0.0;
    }
    return p;
}

void Normalise(std::vector<double>& p) {
    double sum = 0;
    for (double v : p) sum += v;
    // An all-zero vector is left as is instead of being divided by zero.
    if (sum > 0)
        for (double& v : p) v /= sum;
}

}  // namespace

std::vector<double> BinomialProbabilities(std::int64_t n, double p) {
    std::vector<double> out;
    // With p at 1 or more, all probability goes to n successes; the odds below would otherwise
    // divide by zero.
    if (p >= 1) {
        out.assign(static_cast<std::size_t>(n + 1), 0.0);
        out.back() = 1.0;
        return out;
    }
    const double odds = p / (1 - p);
    // P(k+1)/P(k) = (n-k)/(k+1) times p/(1-p). For example, n=2 and p=0.5 give ratios 2 and 0.5,
    // terms 0.5, 1 and 0.5, which normalise to 0.25, 0.5 and 0.25.
    out = FromLargestTerm(
        n + 1, [&](std::int64_t k) { return static_cast<double>(n - k) / static_cast<double>(k + 1) * odds; });
    Normalise(out);
    return out;
}

std::vector<double> DiceWalkProbabilities(std::int64_t s, std::int64_t last, double p) {
    const double q = 1 - p;
    // Index i stands for s + i trials, from s up to last.
    auto out = FromLargestTerm(last - s + 1, [&](std::int64_t i) {
        const double t = static_cast<double>(s + i);  // P(t + 1) / P(t) = t / (t - s + 1) (1 - p)
        return t / (t - static_cast<double>(s) + 1) * q;
    });
    Normalise(out);
    return out;
}

std::vector<double> PoissonProbabilities(std::int64_t m, double lambda) {
    // Index k stands for k events, truncated at m; a lambda of 0 gives the single term 1 at 0.
    auto out = FromLargestTerm(m + 1, [&](std::int64_t k) { return lambda / static_cast<double>(k + 1); });
    Normalise(out);
    return out;
}

ProbabilityTable CumulativeTable(std::int64_t lo, std::vector<double> p) {
    Normalise(p);
    double c = 0;
    // After normalisation the running sum ends at 1, up to rounding.
    for (double& v : p) {
        c += v;
        v = c;
    }
    ProbabilityTable t;
    t.lo = lo;
    t.cum = std::move(p);
    return t;
}

std::int64_t TableIndex(const ProbabilityTable& t, double u) {
    // upper_bound finds the first cumulative value above u, and a u at or beyond the last entry
    // falls back to the last index. For example, cum 0.25, 0.75 and 1 with u=0.5 give index 1,
    // plus lo.
    auto it = std::upper_bound(t.cum.begin(), t.cum.end(), u);
    if (it == t.cum.end()) --it;
    return t.lo + (it - t.cum.begin());
}

// ---------------------------------------------------------------- the refusals

std::string BoxPairMessage(std::string_view boxA, double a, std::string_view boxB, double b, std::string_view what) {
    std::string m = "「";
    m += boxA;
    m += "」（" + PlainText(a) + "）と「";
    m += boxB;
    m += "」（" + PlainText(b) + "）では";
    m += what;
    m += "　ファイルは書き出していません";
    return m;
}

std::string GeneratedTextFault(std::string_view box, std::string_view text) {
    std::string m = TypedTextMessage(box, text);
    // Text that passes gives an empty result; otherwise the message is extended with the note that
    // no file was written.
    if (!m.empty()) m += "　ファイルは書き出していません";
    return m;
}

std::string GeneratedValueFault(std::string_view variable, std::string_view value) {
    if (std::string m = GeneratedTextFault("値", value); !m.empty()) return m;
    // A text variable accepts any value that passed the text check; a number variable is refused
    // only when NonFiniteNumberText holds for its value.
    if (IsTextVariable(variable) || !NonFiniteNumberText(value)) return {};
    std::string m = "変数 ";
    m += variable;
    m += " の「値」が数値になりません：";
    m += value;
    m += "　文字の値には変数名の末尾を $ にしてください．ファイルは書き出していません";
    return m;
}

namespace {

// The largest |z| of a normal draw: the sixteen uniform numbers summed lie
// in [0, 16), and z is the rescaled mean, computed as the draw computes it.
double LargestNormalZ() { return (16.0 / 16 - 0.5) / std::sqrt(1.0 / 12 / 16); }

}  // namespace

std::string ValueSettingsFault(const ValueSettings& s) {
    switch (s.kind) {
        case ValueKind::Constant: return GeneratedValueFault(s.variable, s.constant);
        case ValueKind::Uniform:
            // a + (b - a) u lies between a and a + (b - a) for u in [0, 1).
            if (!std::isfinite(s.b - s.a) || !std::isfinite(s.a + (s.b - s.a)))
                return BoxPairMessage("一様乱数の最少", s.a, "一様乱数の最大", s.b,
                                      "値が数値になりません（差が大きすぎます）");
            return {};
        case ValueKind::Normal: {
            // mu + sigma z grows with z one way or the other, so its ends
            // are those at the ends of z.
            const double z = LargestNormalZ();
            // z is 0.5/sqrt(1/192), about 6.93, the figure the message quotes; both ends of the
            // range must be finite.
            if (!std::isfinite(s.mu + s.sigma * z) || !std::isfinite(s.mu - s.sigma * z))
                return BoxPairMessage("正規乱数の平均", s.mu, "正規乱数の標準偏差", s.sigma,
                                      "値が数値になりません（平均±6.93×標準偏差が数の範囲を超えます）");
            return {};
        }
        default: return {};
    }
}

// ---------------------------------------------------------------- ValueDrawer

std::string ValueDrawer::prepare(const ValueSettings& s) {
    // The settings are stored and the table emptied before any check, so a refused prepare leaves
    // the drawer without a table.
    s_ = s;
    table_ = {};
    if (std::string fault = ValueSettingsFault(s); !fault.empty()) return fault;
    // The test is written as !(x <= max), so a NaN entry count also counts as too large.
    auto tooLarge = [](double entries) { return !(entries <= static_cast<double>(kMaxTableEntries)); };
    switch (s.kind) {
        case ValueKind::Binomial: {
            // Counts are rounded half to even, so 10.5 trials become 10; the negated tests also
            // refuse NaN values.
            const double n = RoundHalfEven(s.n);
            if (!(s.p >= 0 && s.p <= 1) || !(n >= 0)) return "２項乱数の確率は0から1，試行数は0以上にしてください";
            if (tooLarge(n + 1)) return "２項乱数の試行数が大きすぎます";
            table_ = CumulativeTable(0, BinomialProbabilities(static_cast<std::int64_t>(n), s.p));
            break;
        }
        case ValueKind::DiceWalk: {
            const double steps = RoundHalfEven(s.n);
            if (!(s.p > 0 && s.p <= 1) || !(steps >= 1))
                return "双六速度の確率は0より大きく1以下，ステップは1以上にしてください";
            // The table runs to 100 times the mean trial count steps/p. For example, p=0.5 and
            // steps=10 give last=2000, so 1991 entries.
            const double last = RoundHalfEven(1 / s.p * steps * 100);
            if (tooLarge(last - steps + 1))
                return "双六速度の表が大きすぎます（ステップを小さく，確率を大きくしてください）";
            steps_ = static_cast<std::int64_t>(steps);
            table_ = CumulativeTable(steps_, DiceWalkProbabilities(steps_, static_cast<std::int64_t>(last), s.p));
            break;
        }
        case ValueKind::Poisson: {
            if (!(s.lambda >= 0)) return "ポアソン乱数の平均は0以上にしてください";
            // The Poisson table runs from 0 to 10 times lambda, rounded; for example, lambda 2.3
            // gives 0 to 23.
            const double m = RoundHalfEven(10 * s.lambda);
            if (tooLarge(m + 1)) return "ポアソン乱数の平均が大きすぎます";
            table_ = CumulativeTable(0, PoissonProbabilities(static_cast<std::int64_t>(m), s.lambda));
            break;
        }
        default: break;
    }
    return {};
}

void ValueDrawer::refresh(const ValueSettings& s) {
    // Only the constant, uniform and normal numbers are taken from s. The kind and the table's
    // settings stay as prepared, and a faulty new set is dropped whole, keeping the previous
    // values.
    ValueSettings next = s_;
    next.constant = s.constant;
    next.a = s.a;
    next.b = s.b;
    next.mu = s.mu;
    next.sigma = s.sigma;
    if (ValueSettingsFault(next).empty()) s_ = std::move(next);
}

void ValueDrawer::appendDraw(std::string& out, const std::function<double()>& uniform) const {
    switch (s_.kind) {
        // A constant is appended as field text, not as a number.
        case ValueKind::Constant: AppendFieldText(out, s_.constant); return;
        case ValueKind::Binomial:
        case ValueKind::Poisson: AppendNumberText(out, static_cast<double>(TableIndex(table_, uniform()))); return;
        case ValueKind::DiceWalk:
            // A dice walk draws a trial count t and writes steps/t; for example, steps 10 and t 20
            // give 0.5.
            AppendNumberText(out, static_cast<double>(steps_) / static_cast<double>(TableIndex(table_, uniform())));
            return;
        case ValueKind::Uniform: AppendNumberText(out, s_.a + (s_.b - s_.a) * uniform()); return;
        case ValueKind::Normal: {
            double w = 0;
            // Sixteen uniform numbers sum to w, with mean 8 and variance 16/12; rescaling w/16 -
            // 0.5 by sqrt(1/192) gives a z of mean 0 and variance 1, bounded by about ±6.93.
            for (int i = 0; i < 16; ++i) w += uniform();
            const double z = (w / 16 - 0.5) / std::sqrt(1.0 / 12 / 16);
            AppendNumberText(out, s_.mu + s_.sigma * z);
            return;
        }
    }
}

std::string ValueDrawer::draw(const std::function<double()>& uniform) const {
    std::string out;
    appendDraw(out, uniform);
    return out;
}

// ---------------------------------------------------------------- GeneratedValue

GeneratedValue::GeneratedValue(Form* form, int left, int top) : form_(form) {
    Frame1.setCaption("属性変数の値");
    struct Row {
        OptionButton* option;
        const char* caption;
        Label* l1;
        const char* c1;
        TextBox* t1;
        Label* l2;
        const char* c2;
        TextBox* t2;
    } rows[] = {
        {&Option1, "定数値", &Label101, "値", &Text9, nullptr, nullptr, nullptr},
        {&Option2, "２項乱数", &Label102, "確率", &Text6, &Label103, "試行数", &Text11},
        {&Option3, "双六速度（0-1換算）", &Label104, "確率", &Text17, &Label105, "ステップ", &Text18},
        {&Option4, "一様乱数", &Label106, "最少", &Text12, &Label107, "最大", &Text13},
        {&Option5, "正規乱数", &Label108, "平均", &Text14, &Label109, "標準偏差", &Text15},
        {&Option6, "ポアソン乱数", &Label110, "平均・標準偏差", &Text16, nullptr, nullptr, nullptr},
    };
    Frame1.move(left, top, 7400, 2660);
    // Rows step down by 380 from 300, so the sixth row sits at 2200 inside the 2660-high frame; a
    // row with a null second label has one box.
    int y = 300;
    for (const Row& r : rows) {
        r.option->setCaption(r.caption);
        r.option->move(120, y, 2500, 300);
        r.l1->setCaption(r.c1);
        r.l1->move(2700, y + 30, 1300, 270);
        r.t1->move(4020, y, 1000, 300);
        if (r.l2) {
            r.l2->setCaption(r.c2);
            r.l2->move(5100, y + 30, 1000, 270);
            r.t2->move(6180, y, 1000, 300);
        }
        y += 380;
    }
}

void GeneratedValue::setDefaults() {
    Option1.setValue(true);
    Text9.setText("1");
    Text6.setText("0.5");
    Text11.setText("10");
    Text17.setText("0.5");
    Text18.setText("10");
    Text12.setText("0");
    Text13.setText("1");
    Text14.setText("0");
    Text15.setText("1");
    Text16.setText("1");
}

bool GeneratedValue::read(ValueSettings& s, std::string& message) const {
    auto need = [&](const TextBox& box, const char* what, double& v) {
        if (BoxNumber(box, v)) return true;
        message = NoNumberMessage(what);
        return false;
    };
    // The constant text is read whatever kind is chosen, so refresh can always pass it on.
    s.constant = Text9.text();
    // The options are tested in order and the first one set wins; if none of Option2 to Option6 is
    // set, the value is a constant. need stops at the first box without a number, and its message
    // names that box.
    if (Option2.value()) {
        s.kind = ValueKind::Binomial;
        return need(Text6, "２項乱数の確率", s.p) && need(Text11, "２項乱数の試行数", s.n);
    }
    if (Option3.value()) {
        s.kind = ValueKind::DiceWalk;
        return need(Text17, "双六速度の確率", s.p) && need(Text18, "双六速度のステップ", s.n);
    }
    if (Option4.value()) {
        s.kind = ValueKind::Uniform;
        return need(Text12, "一様乱数の最少", s.a) && need(Text13, "一様乱数の最大", s.b);
    }
    if (Option5.value()) {
        s.kind = ValueKind::Normal;
        return need(Text14, "正規乱数の平均", s.mu) && need(Text15, "正規乱数の標準偏差", s.sigma);
    }
    if (Option6.value()) {
        s.kind = ValueKind::Poisson;
        return need(Text16, "ポアソン乱数の平均", s.lambda);
    }
    s.kind = ValueKind::Constant;
    return true;
}

std::string GeneratedValue::PrepareValueTable(ValueDrawer& drawer, const std::string& variable) const {
    ValueSettings s;
    std::string message;
    if (!read(s, message)) return message;
    // The variable name is added after reading, for the constant's check in prepare.
    s.variable = variable;
    return drawer.prepare(s);
}

void GeneratedValue::refresh(ValueDrawer& drawer) const {
    ValueSettings s;
    std::string message;
    // A box without a number leaves the drawer unchanged, and no message is shown.
    if (read(s, message)) drawer.refresh(s);
}

}  // namespace tv
