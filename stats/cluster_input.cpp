/*
 * Turns the user's variable choices for a regional cluster run into attribute columns, and then
 * into numeric arrays. ClusterFindColumns runs first. ClusterGather takes its ClusterColumns and
 * fills ClusterData in this order: the first node coordinates or the chosen independent columns,
 * then the dependent column, then, under hits and trials, the trials column. Every check stops at
 * the first bad figure and names it by its 1-based index and its name.
 */
#include "stats/cluster_input.h"

#include <cmath>

#include "core/numform.h"
#include "core/variables.h"

namespace tv {

namespace {

// " 3 番目の図形 p3": how a message names figure j.
std::string FigureText(const VectorData& d, int j) {
    return NumberText(j) + " 番目の図形 " + std::string(d.objname(j));
}

RunStatus NotNumber(const VectorData& d, int j, const std::string& name, std::string_view value) {
    return RunStatus::Stop("変数 " + name + " の値が数値ではありません：" + FigureText(d, j) + " の値 " +
                           std::string(value));
}

// Column k of every figure as numbers.
RunStatus Numbers(const VectorData& d, int k, std::vector<double>& out) {
    // Figures are 1-based in d and 0-based in out. The first value that is not a number stops the
    // read.
    out.resize(static_cast<std::size_t>(d.objn()));
    for (int j = 1; j <= d.objn(); ++j) {
        const std::string_view v = d.val(j, k);
        if (!StrictNumber(v, out[static_cast<std::size_t>(j - 1)])) return NotNumber(d, j, d.valname(k), v);
    }
    return RunStatus::Done();
}

}  // namespace

std::vector<std::string> CoordinateNames(const VectorData& d) {
    std::vector<std::string> names;
    // The coordinate names sit at header positions valn+4 and valn+5. With valn 2, these are
    // entries 6 and 7.
    for (int i = d.valn() + 4; i <= d.valn() + 5; ++i)
        names.push_back(i <= static_cast<int>(d.valnames().size()) ? d.valname(i) : std::string());
    return names;
}

RunStatus ClusterFindColumns(const VectorData& d, const ClusterChoice& choice, ClusterColumns& columns) {
    // columns is reset first, so a stop never leaves indices from an earlier call.
    columns = {};
    if (!choice.coordinates) {
        if (choice.independents.empty()) return RunStatus::Stop(ChooseVariableMessage("独立変数", "独立変数（必須）"));
        for (const std::string& name : choice.independents) {
            const int k = AttributeIndex(d, name);
            if (k == 0) return RunStatus::Stop(VariableNotReadMessage("独立変数", name));
            columns.independents.push_back(k);
        }
    }
    // The dependent variable is required even when the coordinates serve as independents.
    if (BlankOnly(choice.dependent)) return RunStatus::Stop(ChooseVariableMessage("従属変数", "従属変数（必須）"));
    columns.dependent = AttributeIndex(d, choice.dependent);
    if (columns.dependent == 0) return RunStatus::Stop("従属変数名が正しくありません");
    // The trials column is looked up only under hits and trials; otherwise it stays 0.
    if (choice.model == ClusterModel::HitsTrials) {
        if (BlankOnly(choice.trials)) return RunStatus::Stop(ChooseVariableMessage("試行回数の変数", "試行回数"));
        columns.trials = AttributeIndex(d, choice.trials);
        if (columns.trials == 0) return RunStatus::Stop("従属変数試行数変数名が正しくありません");
    }
    return RunStatus::Done();
}

RunStatus ClusterGather(const VectorData& d, const ClusterChoice& choice, const ClusterColumns& columns,
                        ClusterData& data) {
    const int n = d.objn();
    data = {};
    if (choice.coordinates) {
        data.names = CoordinateNames(d);
        data.x.assign(2, std::vector<double>(static_cast<std::size_t>(n)));
        for (int j = 1; j <= n; ++j) {
            // A figure needs at least one node, and Polygonnode(j, 1) must be at least 1. The
            // value is then taken from nodex and nodey at (j, 1, 1).
            if (d.noden(j) < 1 || d.Polygonnode(j, 1) < 1)
                return RunStatus::Stop("座標がありません：" + FigureText(d, j));
            data.x[0][static_cast<std::size_t>(j - 1)] = d.nodex(j, 1, 1);
            data.x[1][static_cast<std::size_t>(j - 1)] = d.nodey(j, 1, 1);
        }
    } else {
        for (int k : columns.independents) {
            data.names.push_back(d.valname(k));
            data.x.emplace_back();
            if (RunStatus s = Numbers(d, k, data.x.back()); !s) return s;
        }
    }
    // Ranks are taken below 1E+30 only.
    for (std::size_t v = 0; v < data.x.size(); ++v)
        for (int j = 1; j <= n; ++j)
            if (data.x[v][static_cast<std::size_t>(j - 1)] >= 1e30)
                return RunStatus::Stop("独立変数 " + data.names[v] + " の値が大きすぎます（1E+30 以上）：" +
                                       FigureText(d, j));
    if (RunStatus s = Numbers(d, columns.dependent, data.y); !s) return s;
    // Other models finish here, and data.t stays empty.
    if (choice.model != ClusterModel::HitsTrials) return RunStatus::Done();

    if (RunStatus s = Numbers(d, columns.trials, data.t); !s) return s;
    double total = 0;
    for (int j = 1; j <= n; ++j) {
        const double y = data.y[static_cast<std::size_t>(j - 1)], t = data.t[static_cast<std::size_t>(j - 1)];
        // Zero trials is checked before negative counts, or hits above trials.
        if (t == 0) return RunStatus::Stop("試行回数が0です：" + FigureText(d, j));
        if (y < 0 || t < 0 || y > t)
            return RunStatus::Stop(
                "当り回数と試行回数が正しくありません（負の値か，当り回数が試行回数を超えています）：" +
                FigureText(d, j));
        // Each figure adds its trials plus 1, so trials of 10 and 20 give a total of 32.
        total += t + 1;
    }
    if (total > kClusterCountLimit) return RunStatus::Stop("試行回数の合計が大きすぎます");
    return RunStatus::Done();
}

}  // namespace tv
