/*
 * Builds the text report of a regional cluster run, and a data set carrying its region labels.
 * ClusterReportOf writes a header, then -2 log-likelihood and AIC for each region count. Then, for
 * the overall best partition and for each variable subset's best, it writes a mesh table and a
 * connectivity matrix built by PartitionReport. MeshBoundsOf places mesh edges at midpoints
 * between neighbouring axis values. Under coordinates, the overall mesh table also becomes polygon
 * lines. WithRegionVariables copies the figures and inserts one label column per region count
 * after the attributes.
 */
#include "stats/cluster_report.h"

#include <cmath>

#include "core/numform.h"

namespace tv {

namespace {

// (a + b) / 2, and where the sum of two values near the end of the double
// range overflows, the halves summed: the same double wherever the sum is
// finite, a finite midpoint always.
double Midpoint(double a, double b) {
    const double sum = a + b;
    return std::isfinite(sum) ? sum / 2 : a / 2 + b / 2;
}

}  // namespace

ClusterMeshBounds MeshBoundsOf(const std::vector<double>& values, int e, int d) {
    const int nd = static_cast<int>(values.size());
    auto v = [&](int k) { return values[static_cast<std::size_t>(k - 1)]; };  // 1-based
    ClusterMeshBounds b;
    // P is the 1-based position where mesh e starts. With 11 values and d 4, e 1 gives P 3.5, so
    // the lower edge is the midpoint of v(4) and v(3). Its Q of 6 gives an upper edge at the
    // midpoint of v(7) and v(6). The last mesh, e 3, has Q 11, which is not below nd, so it ends
    // at v(11).
    const double P = static_cast<double>(e) / d * (nd - 1) + 1;
    const int fp = static_cast<int>(std::floor(P));
    // The first mesh starts at the least value; every other one where the
    // mesh before it ends, also when its position lies below 2.
    b.lower = e == 0 ? v(1) : Midpoint(v(fp + 1), v(fp));
    const double Q = static_cast<double>(e + 1) / d * (nd - 1) + 1;
    const int fq = static_cast<int>(std::floor(Q));
    b.upper = fq < nd ? Midpoint(v(fq + 1), v(fq)) : v(nd);
    return b;
}

namespace {

// The mesh table and connectivity part of one recorded partition.
class PartitionReport {
public:
    PartitionReport(const ClusterData& data, const std::vector<ClusterAxis>& axes, const ClusterPartition& part, int r,
                    const ClusterReportContext& context)
        : data_(data), axes_(axes), part_(part), r_(r), context_(context) {
        // Region means are taken over the same values the mesh table uses; a region with no
        // figures keeps mean 0.
        const int n = data.n();
        std::vector<double> sum(static_cast<std::size_t>(r) + 1, 0.0);
        std::vector<long long> count(static_cast<std::size_t>(r) + 1, 0);
        for (int i = 0; i < n; ++i) {
            const std::size_t l = static_cast<std::size_t>(part.label(i));
            sum[l] += value(i);
            ++count[l];
        }
        mean_.assign(static_cast<std::size_t>(r) + 1, 0.0);
        for (std::size_t l = 1; l <= static_cast<std::size_t>(r); ++l)
            if (count[l] > 0) mean_[l] = sum[l] / static_cast<double>(count[l]);
        // M_ is the number of meshes, the product of the pattern's divisions over all axes.
        M_ = 1;
        for (int d : part.pattern->d) M_ *= d;
    }

    void meshTable(std::vector<std::string>& lines, std::vector<std::string>* polygon) const;
    void connectivity(const AicRecord& rec, std::vector<std::string>& lines) const;

private:
    // The region value of figure i: y, or the share of hits.
    double value(int i) const {
        const double y = data_.y[static_cast<std::size_t>(i)];
        // Under hits and trials this is the share of hits. ClusterGather has already refused
        // trials of 0.
        return context_.model == ClusterModel::HitsTrials ? y / data_.t[static_cast<std::size_t>(i)] : y;
    }

    const ClusterData& data_;
    const std::vector<ClusterAxis>& axes_;
    const ClusterPartition& part_;
    int r_;
    const ClusterReportContext& context_;
    std::vector<double> mean_;  // region means, 1..r
    long long M_ = 1;
};

void PartitionReport::meshTable(std::vector<std::string>& lines, std::vector<std::string>* polygon) const {
    const ClusterPattern& p = *part_.pattern;
    const int V = p.V();
    const std::size_t M = static_cast<std::size_t>(M_);
    // Meshes are numbered in mixed radix, with axis j's digit weighted by the product of the
    // earlier d. With d {3, 4}, place is {1, 3}.
    std::vector<long long> place(static_cast<std::size_t>(V));
    long long pl = 1;
    for (int j = 0; j < V; ++j) {
        place[static_cast<std::size_t>(j)] = pl;
        pl *= p.d[static_cast<std::size_t>(j)];
    }
    // Each figure counts in the mesh whose digits are its cells less one.
    std::vector<long long> count(M, 0);
    std::vector<double> sum(M, 0.0);
    std::vector<int> region(M, 0);
    for (int i = 0; i < data_.n(); ++i) {
        long long m = 0;
        for (int j = 0; j < V; ++j) m += (p.cell(i, j) - 1) * place[static_cast<std::size_t>(j)];
        const std::size_t mi = static_cast<std::size_t>(m);
        ++count[mi];
        sum[mi] += value(i);
        // A mesh records the label of the last figure counted in it.
        region[mi] = part_.label(i);
    }
    std::vector<std::vector<ClusterMeshBounds>> bounds(static_cast<std::size_t>(V));
    for (int j = 0; j < V; ++j)
        for (int e = 0; e < p.d[static_cast<std::size_t>(j)]; ++e)
            bounds[static_cast<std::size_t>(j)].push_back(
                MeshBoundsOf(axes_[static_cast<std::size_t>(j)].values, e, p.d[static_cast<std::size_t>(j)]));

    for (std::size_t m = 0; m < M; ++m) {
        const double number = static_cast<double>(m + 1);
        const bool empty = count[m] == 0;
        const double meshMean = empty ? 0 : sum[m] / static_cast<double>(count[m]);
        std::string line = NumberText(number);
        // An empty mesh prints placeholder text for region and region mean, and 0 for count and
        // mean.
        if (empty) {
            line += ", 所属領域なし, 所属領域なし, " + NumberText(0) + ", " + NumberText(0);
        } else {
            line += ", " + NumberText(region[m]) + ", " + NumberText(mean_[static_cast<std::size_t>(region[m])]) +
                    ", " + NumberText(static_cast<double>(count[m])) + ", " + NumberText(meshMean);
        }
        const ClusterMeshBounds* at[2] = {nullptr, nullptr};
        for (int j = 0; j < V; ++j) {
            // Axis j's digit comes back by dividing by place and taking the remainder modulo d[j].
            // With place {1, 3} and d {3, 4}, mesh 7 gives digits 1 and 2.
            const long long e =
                static_cast<long long>(m) / place[static_cast<std::size_t>(j)] % p.d[static_cast<std::size_t>(j)];
            const ClusterMeshBounds& b = bounds[static_cast<std::size_t>(j)][static_cast<std::size_t>(e)];
            line += ", " + NumberText(b.lower) + ", " + NumberText(b.upper);
            if (j < 2) at[j] = &b;
        }
        lines.push_back(std::move(line));
        // Polygons are written only when requested and when there are at least two axes, since
        // at[1] must exist.
        if (!polygon || V < 2) continue;
        std::string f = NumberPrint(number) + ", ";
        if (!empty) {
            f += NumberPrint(region[m]) + ", " + NumberPrint(mean_[static_cast<std::size_t>(region[m])]) + ", ";
        } else {
            f += ", , ";
        }
        f += NumberPrint(static_cast<double>(count[m])) + ", " + NumberPrint(meshMean) + ", polygon, " +
             NumberPrint(number) + ", 4";
        const double minX = at[0]->lower, maxX = at[0]->upper, minY = at[1]->lower, maxY = at[1]->upper;
        // The four corners run (minX, minY), (minX, maxY), (maxX, maxY), (maxX, minY).
        for (double c : {minX, minY, minX, maxY, maxX, maxY, maxX, minY}) f += ", " + NumberPrint(c);
        polygon->push_back(std::move(f));
    }
}

void PartitionReport::connectivity(const AicRecord& rec, std::vector<std::string>& lines) const {
    lines.push_back("サンプル数／メッシュ," + NumberText(static_cast<double>(data_.n()) / static_cast<double>(M_)));
    lines.push_back("頂上領域番号, 平均値");
    for (int k = 1; k <= r_; ++k) {
        // Region k is a peak unless some region l with code 1 against it, joinable but not merged,
        // has a higher mean.
        bool peak = true;
        for (int l = 1; l <= r_ && peak; ++l)
            if (rec.code(k, l) == 1 && mean_[static_cast<std::size_t>(l)] > mean_[static_cast<std::size_t>(k)])
                peak = false;
        if (peak) lines.push_back(NumberText(k) + "," + NumberText(mean_[static_cast<std::size_t>(k)]));
    }
    lines.push_back("");
    std::string head = "    ";
    for (int k = 1; k <= r_; ++k) head += ", 領域" + std::to_string(k);
    lines.push_back(std::move(head));
    for (int l = 1; l <= r_; ++l) {
        std::string row = "領域" + std::to_string(l);
        // Row l, column c prints code(c, l), so rows and columns are swapped relative to the code
        // arguments.
        for (int c = 1; c <= r_; ++c) row += ", " + NumberText(rec.code(c, l));
        lines.push_back(std::move(row));
    }
}

void Legend(std::vector<std::string>& lines) {
    lines.push_back("連接性=0　結合ずみ");
    lines.push_back("連接性=1　空間的関係では結合可能だが従属変数により結合せず");
    lines.push_back("連接性=2　空間的関係において結合不可");
}

const char* const kMeshHeader = "メッシュ番号, 所属領域, 領域内確率・平均, メッシュ内サンプル数, メッシュ内確率・平均";

std::string NamedBoundsHeader(const ClusterData& data) {
    std::string h = kMeshHeader;
    for (const std::string& name : data.names) h += ", min_" + name + ", max_" + name;
    return h;
}

}  // namespace

ClusterReport ClusterReportOf(const ClusterData& data, const std::vector<ClusterAxis>& axes,
                              const ClusterRecords& records, const ClusterReportContext& context) {
    ClusterReport out;
    std::vector<std::string>& L = out.lines;
    for (const char* s : {" ", " ", "－－－－－－－－－－", "領域のクラスター分析", "－－－－－－－－－－", " "})
        L.push_back(s);
    L.push_back("ファイル名：　" + context.fileName);
    L.push_back("従属変数： " + context.dependent);
    L.push_back("独立変数： 変数名，最大区切数（空間解像度）");
    for (int j = 0; j < data.V(); ++j)
        L.push_back("　" + data.names[static_cast<std::size_t>(j)] + ", " +
                    NumberText(axes[static_cast<std::size_t>(j)].maxdiv));
    L.push_back(context.rule == MergeRule::Edge ? "辺で接する場合のみ結合" : "辺と点で接する場合に結合");
    for (const char* s : {" ", " ", "＜全ての変数の組み合わせの中からの探索＞", " ",
                          "この空間解像度での最適な領域数を探索（AIC最小のもの）", "領域数, -2対数尤度, AIC "})
        L.push_back(s);
    // The table stops at the first region count without a record, even before C.
    for (long long r = 1; r <= context.C; ++r) {
        const RegionCountRecord* rec = records.count(r);
        if (!rec) break;
        const double dr = static_cast<double>(r);
        // AIC is 2r - 2G. With r 3 and G -50, the line shows 100 and 106.
        L.push_back(" " + NumberText(dr) + ", " + NumberText(-2 * rec->G) + ", " + NumberText(2.0 * dr - 2.0 * rec->G));
    }

    L.push_back(" ");
    L.push_back("AIC最小の分割パターンでのメッシュの情報");
    L.push_back(context.coordinates ? std::string(kMeshHeader) + ", min_X, max_X, min_Y, max_Y"
                                    : NamedBoundsHeader(data));
    if (context.coordinates) {
        out.polygon.push_back("vector");
        out.polygon.push_back("グループ化： " + context.fileName);
        out.polygon.push_back(std::string(kMeshHeader) + ", type$, name$, NodeNum, x1, y1, x2, y2, x3, y3, x4, y4");
    }
    const AicRecord& best = records.overall;
    // Without a filled overall record, only the headings and the legend are written.
    if (best.filled) {
        PartitionReport pr(data, axes, best.partition, best.r, context);
        pr.meshTable(L, context.coordinates ? &out.polygon : nullptr);
        L.push_back("");
        L.push_back("");
        L.push_back("AIC最小の分割パターンでの領域間の連接性行列");
        pr.connectivity(best, L);
    } else {
        L.push_back("");
        L.push_back("");
        L.push_back("AIC最小の分割パターンでの領域間の連接性行列");
    }
    Legend(L);
    L.push_back("");
    L.push_back("");

    // Subsets are read from 1 until the first missing record. Bit j of B marks variable j as used;
    // only bits below 63 are tested.
    for (std::uint64_t B = 1;; ++B) {
        const AicRecord* rec = records.subset(B);
        if (!rec) break;
        L.push_back("＜変数の組み合わせごとの最適分割＞");
        for (int j = 0; j < data.V() && j < 63; ++j)
            if (B & (std::uint64_t{1} << j))
                L.push_back("　変数「" + data.names[static_cast<std::size_t>(j)] + "」　を使用");
        L.push_back("-2対数尤度：" + NumberText(-2 * rec->G));
        L.push_back("ＡＩＣ：" + NumberText(rec->aic));
        L.push_back("領域数：" + NumberText(rec->r));
        L.push_back("AIC最小の分割パターンでのメッシュの情報");
        L.push_back(NamedBoundsHeader(data));
        PartitionReport pr(data, axes, rec->partition, rec->r, context);
        pr.meshTable(L, nullptr);
        L.push_back("");
        L.push_back("");
        L.push_back("AIC最小の分割パターンでの領域間の連接性行列");
        pr.connectivity(*rec, L);
        Legend(L);
        for (int k = 0; k < 3; ++k) L.push_back("");
    }
    return out;
}

VectorData WithRegionVariables(const VectorData& d, const ClusterRecords& records, long long C) {
    const int objn = d.objn();
    const int valn = d.valn();
    VectorSize size = d.size();
    // The header keeps the first valn names, then adds "領域数1".. up to C, then the remaining
    // original header columns.
    size.valn = valn + static_cast<int>(C);
    VectorData out;
    out.dimension(size);
    out.filetype = d.filetype;
    out.comment = d.comment;
    std::vector<std::string> header(d.valnames().begin(), d.valnames().begin() + valn);
    for (long long r = 1; r <= C; ++r) header.push_back("領域数" + std::to_string(r));
    header.insert(header.end(), d.valnames().begin() + valn, d.valnames().end());
    const std::string zero = NumberText(0);
    for (int j = 1; j <= objn; ++j) {
        const int nj = out.addFigureFrom(d, j, true);
        for (long long r = 1; r <= C; ++r) {
            const RegionCountRecord* rec = records.count(r);
            // A region count with no record writes the text of 0 for every figure.
            out.setVal(nj, valn + static_cast<int>(r), rec ? NumberText(rec->partition.label(j - 1)) : zero);
        }
    }
    out.setHeader(std::move(header), size.valn);
    return out;
}

}  // namespace tv
