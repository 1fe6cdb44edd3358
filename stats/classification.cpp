/*
 * Divides the figures of a vector data set level by level. At each level, figures are grouped into
 * branches by the digits they got at earlier levels. Each branch with at least three figures that
 * have every chosen variable, and with at least one variable that varies among them, is passed to
 * DivideGroup, and the digits it returns are stored for the next level. At the end, each level
 * becomes one attribute variable, and colour variables can be added to spread a ramp over the
 * combined class code. The report lines reach the caller's log only when the run finishes without
 * a refusal or a stop.
 */
#include "stats/classification.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/missing_value.h"
#include "core/numform.h"
#include "core/variables.h"

namespace tv {

std::string classification_text::TooManyCutSets(double count) {
    return "分割の組み合わせが" + NumberText(count) +
           " 通りあり，多すぎて計算できません（10億通りまで）．最大同時分割を減らしてください";
}

std::string ClassifyFigures(VectorData& d, const ClassificationSettings& settings, std::vector<std::string>& log,
                            const Feedback& progress) {
    long long nlev = 0, parts = 0;
    // Levels must parse as a whole number of at least 0, and subgroups as one from 1 to 1000000.
    // K, the number of cuts per division, is one less than subgroups, so subgroups 3 gives K = 2.
    if (!WholeNumberText(settings.levels, nlev) || nlev < 0) return classification_text::kBadLevels;
    if (!WholeNumberText(settings.subgroups, parts) || parts < 1 || parts > 1000000)
        return classification_text::kBadSubgroups;
    // With nlev 0 the cut-set check is skipped and the level loop never runs. With colours on, d
    // then gains only red, green and blue, left without values because every class code is 0.
    const int K = static_cast<int>(parts - 1);
    // Every divided group searches all cut sets: refuse before starting a
    // search that cannot end in reasonable time.
    if (const double sets = CutSetCount(K); nlev > 0 && sets > kCutSetLimit)
        return classification_text::TooManyCutSets(sets);
    const int n = d.objn();

    // Columns of the chosen variables (the last exact match) and their values.
    const int p = static_cast<int>(settings.variables.size());
    // x[v][i] holds figure i's value of variable v, or 0 where the value is empty. present marks
    // the values actually read, so an empty value is never taken for a real 0.
    std::vector<std::vector<double>> x(static_cast<std::size_t>(p),
                                       std::vector<double>(static_cast<std::size_t>(n), 0.0));
    std::vector<std::vector<char>> present(static_cast<std::size_t>(p),
                                           std::vector<char>(static_cast<std::size_t>(n), 0));
    for (int v = 0; v < p; ++v) {
        const std::string& name = settings.variables[static_cast<std::size_t>(v)];
        // A name not found in d refuses the run here, before d or log is touched.
        int col = AttributeIndex(d, name);
        if (col == 0) return "変数 " + name + " がファイルにありません";
        for (int i = 1; i <= n; ++i) {
            std::string_view s = d.val(i, col);
            // An empty or null value leaves the figure out of complete, so it is never divided at
            // any level.
            if (IsEmptyOrNullText(s)) continue;
            double value = 0;
            if (!StrictNumber(s, value)) return "変数 " + name + " の値 " + std::string(s) + " は数値ではありません";
            x[static_cast<std::size_t>(v)][static_cast<std::size_t>(i - 1)] = value;
            present[static_cast<std::size_t>(v)][static_cast<std::size_t>(i - 1)] = 1;
        }
    }

    // out collects the whole report, so a refusal or a stop leaves log unchanged.
    std::vector<std::string> out;
    // G[L][i]: subgroup digit of figure i at level L (level 0 is the root).
    std::vector<std::vector<int>> G(static_cast<std::size_t>(nlev + 1),
                                    std::vector<int>(static_cast<std::size_t>(n), 0));
    DivisionSettings division = settings.division;
    division.cuts = K;
    for (int L = 1; L <= nlev; ++L) {
        out.insert(out.end(), {" ", "＜分割レベル" + NumberText(L) + "＞", " ", " "});
        // Only branches that hold figures can be divided; the map visits them
        // in lexicographic order of their digits.
        std::map<std::vector<int>, std::vector<int>> branches;
        // A figure's key is its digits at levels 1 to L-1. At level 1 the key is empty and all
        // figures share one branch. At level 3, a figure with digits 1 and 0 joins branch {1, 0}.
        for (int i = 0; i < n; ++i) {
            std::vector<int> digits(static_cast<std::size_t>(L - 1));
            for (int h = 1; h < L; ++h)
                digits[static_cast<std::size_t>(h - 1)] = G[static_cast<std::size_t>(h)][static_cast<std::size_t>(i)];
            branches[digits].push_back(i);
        }
        for (const auto& [digits, members] : branches) {
            // Branches with fewer than three figures get no report lines, and their figures keep
            // digit 0 at this level.
            if (members.size() < 3) continue;
            std::vector<int> complete;
            for (int i : members) {
                bool all = true;
                for (int v = 0; v < p && all; ++v)
                    all = present[static_cast<std::size_t>(v)][static_cast<std::size_t>(i)] != 0;
                if (all) complete.push_back(i);
            }
            std::vector<int> usable;
            for (int v = 0; v < p; ++v) {
                // With no complete figures, every variable is listed as usable. The branch is
                // still left undivided, because complete.size() < 3.
                if (complete.empty()) {
                    usable.push_back(v);
                    continue;
                }
                const auto& xv = x[static_cast<std::size_t>(v)];
                double lo = xv[static_cast<std::size_t>(complete[0])], hi = lo;
                for (int i : complete) {
                    lo = std::min(lo, xv[static_cast<std::size_t>(i)]);
                    hi = std::max(hi, xv[static_cast<std::size_t>(i)]);
                }
                // A variable that is constant over the complete figures cannot separate them, so
                // it is dropped.
                if (hi != lo) usable.push_back(v);
            }
            // The label is the text of 0, then the text of each earlier digit, then " *" for each
            // deeper level. With nlev 3, L 2 and digits {1}, that is the text of 0 and 1 followed
            // by one " *".
            std::string branch = NumberText(0);
            for (int digit : digits) branch += NumberText(digit);
            for (long long h = L; h < nlev; ++h) branch += " *";
            std::string names;
            for (int v : usable) names += settings.variables[static_cast<std::size_t>(v)] + " ";
            out.push_back("枝の番号　：" + branch);
            out.push_back("サンプル数：" + NumberText(static_cast<double>(members.size())));
            out.push_back("変数の数　：" + NumberText(static_cast<double>(usable.size())));
            out.push_back("使用変数名：" + names);
            if (complete.size() < 3 || usable.empty()) {
                out.push_back("分割せず");
                out.push_back("　");
                continue;
            }
            DivisionGroup group;
            for (int v : usable) {
                group.variables.push_back(settings.variables[static_cast<std::size_t>(v)]);
                std::vector<double> col;
                col.reserve(complete.size());
                for (int i : complete) col.push_back(x[static_cast<std::size_t>(v)][static_cast<std::size_t>(i)]);
                group.values.push_back(std::move(col));
            }
            for (int i : complete) group.figures.emplace_back(d.objname(i + 1));
            // DivideGroup appends its own lines to out and returns one digit per complete figure,
            // in complete's order. Members that are not complete keep the 0 that G started with.
            std::vector<int> sub = DivideGroup(group, division, out, progress);
            // A stop returns before d or log changes, so the partial report is thrown away.
            if (progress.stopRequested()) return "";
            for (std::size_t r = 0; r < complete.size(); ++r)
                G[static_cast<std::size_t>(L)][static_cast<std::size_t>(complete[r])] = sub[r];
        }
    }

    // The new variables.
    if (settings.colours)
        for (int k = 1; k <= d.valn(); ++k) {
            // Existing red, green and blue variables are renamed before the new ones are added, so
            // the names do not clash.
            const std::string& name = d.valname(k);
            if (name == "red" || name == "green" || name == "blue") d.setValname(k, name + "_renamed");
        }
    for (int L = 1; L <= nlev; ++L) {
        int col = d.addVariable("Division" + std::to_string(L), "");
        for (int i = 0; i < n; ++i)
            d.setVal(i + 1, col, NumberText(G[static_cast<std::size_t>(L)][static_cast<std::size_t>(i)]));
    }
    if (settings.colours) {
        int red = d.addVariable("red", ""), green = d.addVariable("green", ""), blue = d.addVariable("blue", "");
        std::vector<double> code(static_cast<std::size_t>(n), 0.0);
        // The levels' digits are read as one number in base K+1, with level 1 the most
        // significant. With K 1 and nlev 2, digits 1 then 0 give 2.
        for (int i = 0; i < n; ++i)
            for (int L = 1; L <= nlev; ++L)
                code[static_cast<std::size_t>(i)] +=
                    std::pow(static_cast<double>(K + 1), static_cast<double>(nlev - L)) *
                    G[static_cast<std::size_t>(L)][static_cast<std::size_t>(i)];
        if (n > 0) {
            double cmin = *std::min_element(code.begin(), code.end());
            double cmax = *std::max_element(code.begin(), code.end());
            // When all codes are equal, the colour variables get no values; this also avoids
            // dividing by zero.
            if (cmax != cmin)
                for (int i = 0; i < n; ++i) {
                    // r runs from 0 to 1. The lower half goes from blue to green, the upper half
                    // from green to red. At r = 0.75, red is Int of 127.5, green is Int of 255 -
                    // 127.5, and blue is "0".
                    double r = (code[static_cast<std::size_t>(i)] - cmin) / (cmax - cmin);
                    if (r > 0.5) {
                        d.setVal(i + 1, red, NumberText(Int((r - 0.5) * 2 * 255)));
                        d.setVal(i + 1, green, NumberText(Int(255 - (r - 0.5) * 2 * 255)));
                        d.setVal(i + 1, blue, "0");
                    } else {
                        d.setVal(i + 1, red, "0");
                        d.setVal(i + 1, green, NumberText(Int(r * 2 * 255)));
                        d.setVal(i + 1, blue, NumberText(Int(255 - r * 2 * 255)));
                    }
                }
        }
    }
    log.insert(log.end(), out.begin(), out.end());
    return "";
}

}  // namespace tv
