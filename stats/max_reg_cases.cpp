/*
 * Prepares the input of MaxReg in two stages. MaxRegCheck checks the settings against the loaded
 * data in a fixed order, which decides which message the user sees first. It builds the attribute
 * condition and, only when every check passes, resets MaxRegInput and fills it with the names and
 * rounded numbers. MaxRegCases then selects rows by that condition and reads the dependent and
 * independent values of each complete row into in.y and in.x. Through tooFew it reports whether
 * its error was too few rows or groups.
 */
#include "stats/max_reg_cases.h"

#include <algorithm>
#include <cmath>

#include "core/missing_value.h"
#include "core/numform.h"
#include "core/variables.h"

namespace tv {

std::string MaxRegCheck(const VectorData& d, const MaxRegSettings& s, MaxRegInput& in, AttributeCondition& condition) {
    if (d.objn() == 0) return "ファイルを読み込んでおいてください";
    if (BlankOnly(s.dependent)) return "従属変数が必要です";
    if (s.independents.empty()) return "独立変数が必要です";
    // condition is written even when a later check fails.
    condition = AttributeCondition(s.condition, ConditionVariant::Merge);
    if (!condition.selectAll()) {
        // AttributeIndex returning 0 is treated as a name missing from the data, here and below.
        if (AttributeIndex(d, s.condition.selector) == 0) return "条件変数がリストにありません";
        if (s.condition.upper != ConditionBound::All && s.condition.t1.empty()) return "上限値を指定してください";
        if (s.condition.lower != ConditionBound::All && s.condition.t2.empty()) return "下限値を指定してください";
    }
    if (AttributeIndex(d, s.dependent) == 0) return "従属変数 " + s.dependent + " はファイルにありません";
    for (const std::string& name : s.independents)
        if (AttributeIndex(d, name) == 0) return "独立変数 " + name + " はファイルにありません";
    long long G = 0, B = 0, C = 0;
    if (!RoundedWholeNumber(s.groupSize, G, 2e9) || G < 1) return "ｸﾞﾙｰﾌﾟのｻﾝﾌﾟﾙ数は１以上の半角の数です";
    if (!RoundedWholeNumber(s.bootstrap, B, 2e9) || B < 1) return "ﾌﾞｰﾄｽﾄﾗｯﾌﾟ回数は１以上の半角の数です";
    if (!RoundedWholeNumber(s.largestModel, C, 2e9)) return "変数組合せの上限は半角の数値で指定してください";
    // The bounds as numbers (the block's own messages).
    std::vector<std::string> names(d.valnames().begin(), d.valnames().begin() + d.valn());
    if (std::string m = condition.checkMerge(names); !m.empty()) return m;
    const long long K = static_cast<long long>(s.independents.size());
    in = MaxRegInput{};
    in.names = s.independents;
    in.dependent = s.dependent;
    in.groupSize = static_cast<int>(G);
    in.bootstrap = static_cast<int>(B);
    // Example: C = 0 gives 1, and C = 10 with three independents gives 3.
    in.largestModel = static_cast<int>(std::max(1LL, std::min(C, K)));
    in.minimum = s.minimum;
    in.comment = d.comment;
    return "";
}

std::string MaxRegCases(const VectorData& d, const MaxRegSettings& s, const AttributeCondition& condition,
                        MaxRegInput& in, bool& tooFew, const Feedback& progress) {
    tooFew = false;
    const int objn = d.objn();
    std::vector<char> selected(static_cast<std::size_t>(objn), 1);
    int shown = -1;
    // Without a condition every row stays selected; otherwise each row is kept or dropped by its
    // condition value.
    if (!condition.selectAll()) {
        const int sc = AttributeIndex(d, s.condition.selector);
        for (int j = 1; j <= objn; ++j) {
            int pct = Percent(j, objn);
            // Progress is sent only when the percentage changes and a receiver is set.
            if (pct != shown && progress) {
                shown = pct;
                progress("変数調査" + NumberText(pct) + "%");
            }
            AttributeCondition::Outcome o = condition.test(d.val(j, sc));
            // A non-numeric condition value stops the whole read rather than dropping the row.
            if (o == AttributeCondition::NotNumber)
                return "条件変数に数値でない値があります：" + std::string(d.val(j, sc));
            selected[static_cast<std::size_t>(j - 1)] = o == AttributeCondition::Selected;
        }
    }
    std::vector<int> cols = {AttributeIndex(d, s.dependent)};
    for (const std::string& name : s.independents) cols.push_back(AttributeIndex(d, name));
    in.y.clear();
    in.x.assign(s.independents.size(), {});
    shown = -1;
    std::vector<double> row(cols.size());
    for (int j = 1; j <= objn; ++j) {
        int pct = Percent(j, objn);
        if (pct != shown && progress) {
            shown = pct;
            progress("変数セット" + NumberText(pct) + "%");
        }
        if (!selected[static_cast<std::size_t>(j - 1)]) continue;
        bool missing = false;
        // A row with any blank value among the dependent and the independents is dropped whole, so
        // y and every column of x keep the same length.
        for (int c : cols) missing = missing || IsNullText(d.val(j, c));
        if (missing) continue;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            std::string_view v = d.val(j, cols[c]);
            // A value that is present but not a strict number stops the read instead of skipping
            // the row.
            if (!StrictNumber(v, row[c]))
                return "変数 " + d.valname(cols[c]) + " の値 " + std::string(v) + " は数値ではありません";
        }
        in.y.push_back(row[0]);
        for (std::size_t c = 1; c < cols.size(); ++c) in.x[c - 1].push_back(row[c]);
    }
    const int n = static_cast<int>(in.y.size());
    // tooFew is true only for the two count failures below; every other error return leaves it
    // false.
    tooFew = true;
    if (n < 5) return "有効なサンプル数が５個未満です";
    if (MaxRegGroups(n, in.groupSize) < 3)
        return "グループ数が３個未満です．有効なサンプル数が少ないか，グループのサンプル数が大きいかどちらかです";
    tooFew = false;
    return "";
}

}  // namespace tv
