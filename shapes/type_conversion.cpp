/*
 * Converts the figure types of a loaded vector data set into a second data set, by one of eleven
 * options chosen in the settings. VectorTypeCheck turns the job into a plan and refuses bad input.
 * VectorTypeRun marks the figures that meet the attribute condition (SelectFigures), runs
 * ConvertFigureTypes, which dispatches to one routine per option, and on success finishes the
 * output header. Every routine starts the output through StartOutput, copies the figures it does
 * not take unchanged and builds new figures from the taken ones. Each added figure appends its
 * input figure to `from`, in output order, and `from` is handed back only when the run succeeds.
 */
#include "shapes/type_conversion.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

#include "core/missing_value.h"
#include "core/figure_copies.h"
#include "core/category.h"
#include "core/file_common.h"
#include "core/numform.h"

namespace tv {

namespace {

// Words shown before the percent in the counting, value and figure passes.
constexpr const char* kCountPass = "図形カウント";
constexpr const char* kValuePass = "変数コピー";
constexpr const char* kFigurePass = "図形コピー";

// Order key of a point without a usable order value: after every number.
constexpr double kLastKey = 1E+298;

// One pass over the loaded figures: "<word> n%" and a yield per figure.
class Pass {
public:
    Pass(const Feedback& p, const char* word, int objn) : ticker_(p, word, "%"), objn_(objn) {}
    void at(int l) { ticker_.tick(Percent(l, objn_)); }

private:
    ProgressTicker ticker_;
    int objn_;
};

// Appends the suffix and then the number to the name: "A", "_分解" and 3 give "A_分解3".
std::string Numbered(std::string_view name, const char* suffix, long long n) {
    std::string s(name);
    s += suffix;
    s += std::to_string(n);
    return s;
}

// Sums the straight distances between consecutive nodes. Nodes (0,0), (3,4), (3,10) give 5 + 6 =
// 11, and fewer than two nodes give 0.
double Length(std::span<const double> xs, std::span<const double> ys) {
    double l = 0;
    for (std::size_t i = 1; i < xs.size(); ++i) l += std::hypot(xs[i] - xs[i - 1], ys[i] - ys[i - 1]);
    return l;
}

// The output's header before the tail: the attribute names given, then the
// loaded header's type, name and count column names.
void StartOutput(VectorData& out, const VectorData& in, std::vector<std::string> attributes, long long objn) {
    VectorSize size;
    size.valn = static_cast<int>(attributes.size());
    // The figure count is clamped to the int range; the counting options refuse larger counts
    // through CheckOutputSize before they get here.
    size.objn = static_cast<int>(std::min<long long>(objn, std::numeric_limits<int>::max()));
    size.maxline = 3;
    out.dimension(size);
    static const char* const kStructure[] = {"type$", "name$", "NodeNum"};
    for (int i = 0; i < 3; ++i) {
        // k is 1-based and lies just past the input's attributes. The input's own names for type,
        // name and node count are kept when its header has them; otherwise the defaults are used.
        const int k = in.valn() + 1 + i;
        attributes.push_back(k <= static_cast<int>(in.valnames().size()) ? in.valname(k) : kStructure[i]);
    }
    out.setHeader(std::move(attributes), size.valn);
    out.filetype = in.filetype;
    out.comment = in.comment;
}

// A copy of the attribute names, for an output header to extend.
std::vector<std::string> AttributeNameCopy(const VectorData& d) {
    const std::span<const std::string> names = AttributeNames(d);
    return {names.begin(), names.end()};
}

// Looks up a link variable and adds it when missing; returns its column.
int FindOrAdd(std::vector<std::string>& names, const VectorData& in, std::initializer_list<std::string_view> lower,
              const char* add) {
    // A found column keeps its place. A missing one is appended, and its column is the new name
    // count, so five names with no match give column 6.
    if (int k = LinkVariable(in, lower)) return k;
    names.push_back(add);
    return static_cast<int>(names.size());
}

// Copies figure j of `in` unchanged to `out`; attributes beyond the input's
// get the missing value. `from` gets j for the new figure.
int CopyFigure(VectorData& out, std::vector<int>& from, const VectorData& in, int j, const std::string& missvalue) {
    const int nj = out.addFigureFrom(in, j, true);
    from.push_back(j);
    for (int k = in.valn() + 1; k <= out.valn(); ++k) out.setVal(nj, k, missvalue);
    return nj;
}

// A new figure of one part with the values of figure j of `in`; `from` gets
// j for it.
int NewFigure(VectorData& out, std::vector<int>& from, const VectorData& in, int j, std::string_view type,
              std::string_view name, std::string_view role, const std::string& missvalue) {
    // The new figure gets one part with the given role, and the caller's following addNode calls
    // fill that part.
    const int nj = out.addFigure(type, name);
    from.push_back(j);
    for (int k = 1; k <= in.valn(); ++k) out.setVal(nj, k, in.val(j, k));
    for (int k = in.valn() + 1; k <= out.valn(); ++k) out.setVal(nj, k, missvalue);
    out.addPart(role);
    return nj;
}

void AddNodes(VectorData& out, const VectorData& in, int j, int i) {
    auto xs = in.partX(j, i);
    auto ys = in.partY(j, i);
    for (std::size_t k = 0; k < xs.size(); ++k) out.addNode(xs[k], ys[k]);
}

// sel is indexed from 0, figures from 1.
bool Selected(const std::vector<char>& sel, int j) { return sel[static_cast<std::size_t>(j - 1)] != 0; }

// Refuses an output that could not be held in memory; "" when it fits.
std::string CheckOutputSize(double figures, double bytes) {
    // More figures than an int holds are refused, since StartOutput could not size for them;
    // otherwise FitsInMemory judges the estimated bytes.
    if (figures <= std::numeric_limits<int>::max() && FitsInMemory(bytes)) return {};
    return "作成する図形が多すぎます（" + NumberText(figures) + "）．間隔や長さを大きくしてください";
}

// Estimated bytes of a figure of one part with `nodes` nodes.
double NewFigureBytes(int valn, long long nodes, std::size_t nameBytes) {
    // Eight bytes per value, a fixed overhead, sixteen per node and the name's bytes: four values,
    // one node and a 10-byte name give 32 + 48 + 16 + 10 = 106.
    return 8.0 * valn + 16 + 8 + 16 + 8 + 16.0 * static_cast<double>(nodes) + static_cast<double>(nameBytes);
}

// A selected line or tree: the figures that options 5, 10 and 11 take apart.
bool SelectedLine(const VectorData& in, const std::vector<char>& sel, int j) {
    std::string_view t = in.objtype(j);
    return Selected(sel, j) && (t == "line" || t == "tree");
}

// The counting pass of those options: one figure per kept figure and
// `pieces(j, i)` per part of a taken one, with the bytes they will take.
struct OutputCount {
    double objn = 0;  // counted in full: a refusal states the real figure
    double bytes = 0;
};
OutputCount CountPieces(const VectorData& in, const std::vector<char>& sel, int valn, int nodesPerPiece,
                        const Feedback& progress, const std::function<double(int, int)>& pieces) {
    OutputCount c;
    c.bytes = static_cast<double>(in.memoryBytes());
    Pass pass(progress, kCountPass, in.objn());
    for (int j = 1; j <= in.objn(); ++j) {
        pass.at(j);
        // A figure that is not taken stays one figure; its bytes are counted only through the
        // input's memory bytes that the sum starts from.
        if (!SelectedLine(in, sel, j)) {
            c.objn += 1;
            continue;
        }
        double n = 0, nodes = 0;
        for (int i = 1; i <= in.noden(j); ++i) {
            n += pieces(j, i);
            nodes += in.Polygonnode(j, i);
        }
        c.objn += n;
        // Each piece's name estimate adds 12 bytes to the input name's length, and each input node
        // of a taken figure adds 16 more.
        c.bytes += n * NewFigureBytes(valn, nodesPerPiece, in.objname(j).size() + 12) + 16.0 * nodes;
    }
    return c;
}

// ---------------------------------------------------------------- options 1, 2, 4, 8

void InsideOut(const VectorData& in, const std::vector<char>& sel, const TypeConversionSettings& s, VectorData& out,
               std::vector<int>& from, const Feedback& progress) {
    // The output has as many figures as the input, one copy of each in input order.
    StartOutput(out, in, AttributeNameCopy(in), in.objn());
    Pass pass(progress, kFigurePass, in.objn());
    for (int j = 1; j <= in.objn(); ++j) {
        pass.at(j);
        const int nj = CopyFigure(out, from, in, j, s.missvalue);
        const bool selected = Selected(sel, j);
        std::string_view type = in.objtype(j);
        // A selected polygon becomes an area first, and `type` follows so that the check below
        // treats it as one.
        if (selected && type == "polygon") {
            out.setObjtype(nj, "area");
            type = "area";
        }
        // Only a one-part area turns inside out: its name gets "_裏" and its part's role swaps
        // between out and in, while any other role stays. A selected area of several parts keeps
        // its parts as they were.
        if (type == "area" && selected && in.noden(j) == 1) {
            out.setObjname(nj, std::string(in.objname(j)) + "_裏");
            std::string_view role = in.mergin(j, 1);
            if (role == "out") out.setMergin(nj, 1, "in");
            else if (role == "in") out.setMergin(nj, 1, "out");
        }
    }
}

// Options 2 and 4: a selected figure of the taken types into one figure per
// part.
void SplitRings(const VectorData& in, const std::vector<char>& sel, const TypeConversionSettings& s, VectorData& out,
                std::vector<int>& from, const Feedback& progress, bool toLines) {
    // A selected area is always split; a selected polygon is split only when the rings become
    // lines.
    auto taken = [&](int j) {
        if (!Selected(sel, j)) return false;
        std::string_view t = in.objtype(j);
        return t == "area" || (toLines && t == "polygon");
    };
    long long objn = 0;
    {
        Pass pass(progress, kCountPass, in.objn());
        // Each taken figure gives one figure per part and every other figure gives one, so an area
        // of three parts counts 3.
        for (int j = 1; j <= in.objn(); ++j) {
            pass.at(j);
            objn += taken(j) ? in.noden(j) : 1;
        }
    }
    {
        Pass pass(progress, kValuePass, in.objn());
        for (int j = 1; j <= in.objn(); ++j) pass.at(j);
    }
    StartOutput(out, in, AttributeNameCopy(in), objn);
    Pass pass(progress, kFigurePass, in.objn());
    for (int j = 1; j <= in.objn(); ++j) {
        pass.at(j);
        if (!taken(j)) {
            CopyFigure(out, from, in, j, s.missvalue);
            continue;
        }
        // Part i of figure j becomes its own figure, named with i and carrying figure j's
        // attributes.
        for (int i = 1; i <= in.noden(j); ++i) {
            if (toLines) {
                NewFigure(out, from, in, j, "line", Numbered(in.objname(j), "_line化", i), "", s.missvalue);
                AddNodes(out, in, j, i);
                // The ring's first node is added again at the end so the line closes on itself; a
                // ring of four nodes gives a line of five.
                if (in.Polygonnode(j, i) > 0) out.addNode(in.nodex(j, i, 1), in.nodey(j, i, 1));
            } else {
                // An area piece keeps the role of its part.
                NewFigure(out, from, in, j, "area", Numbered(in.objname(j), "_分解", i), in.mergin(j, i), s.missvalue);
                AddNodes(out, in, j, i);
            }
        }
    }
}

void CloseLines(const VectorData& in, const std::vector<char>& sel, const TypeConversionSettings& s, VectorData& out,
                std::vector<int>& from, const Feedback& progress) {
    StartOutput(out, in, AttributeNameCopy(in), in.objn());
    Pass pass(progress, kFigurePass, in.objn());
    for (int j = 1; j <= in.objn(); ++j) {
        pass.at(j);
        const int nj = CopyFigure(out, from, in, j, s.missvalue);
        // A selected line becomes a polygon with "out" as the role of its first part.
        if (Selected(sel, j) && in.objtype(j) == "line") {
            out.setObjtype(nj, "polygon");
            out.setMergin(nj, 1, "out");
        }
    }
}

// ---------------------------------------------------------------- option 3

void TreeToLines(const VectorData& in, const std::vector<char>& sel, const TypeConversionSettings& s, VectorData& out,
                 std::vector<int>& from, const Feedback& progress) {
    std::vector<std::string> names = AttributeNameCopy(in);
    // Each new line records its parent line's name and the node on it in these two columns, which
    // are found case-insensitively or appended.
    const int nameCol = FindOrAdd(names, in, {"linename$", "linename"}, "LineName$");
    const int nodeCol = FindOrAdd(names, in, {"linenode"}, "LineNode");
    auto taken = [&](int j) { return Selected(sel, j) && in.objtype(j) == "tree"; };
    long long objn = 0;
    {
        Pass pass(progress, kCountPass, in.objn());
        for (int j = 1; j <= in.objn(); ++j) {
            pass.at(j);
            objn += taken(j) ? in.noden(j) : 1;
        }
    }
    {
        Pass pass(progress, kValuePass, in.objn());
        for (int j = 1; j <= in.objn(); ++j) pass.at(j);
    }
    StartOutput(out, in, std::move(names), objn);
    Pass pass(progress, kFigurePass, in.objn());
    std::vector<long long> start;  // running number of each part's first node
    for (int j = 1; j <= in.objn(); ++j) {
        pass.at(j);
        if (!taken(j)) {
            CopyFigure(out, from, in, j, s.missvalue);
            continue;
        }
        const int parts = in.noden(j);
        // start[i - 1] is the running number of part i's first node, counted through the parts in
        // order. Parts of 3 and 4 nodes give {1, 4, 8}, so nodes run from 1 to 7 and start.back()
        // is one past the last.
        start.assign(static_cast<std::size_t>(parts) + 1, 1);
        for (int i = 1; i <= parts; ++i)
            start[static_cast<std::size_t>(i)] = start[static_cast<std::size_t>(i - 1)] + in.Polygonnode(j, i);
        for (int k = 1; k <= parts; ++k) {
            int parent = 0;
            long long node = 0;
            std::string_view role = in.mergin(j, k);
            double q = 0;
            // The text after the first seven characters of a non-root role must read as a whole
            // number between 1 and the last node number; otherwise the line is a root.
            if (role != "root" && role.size() > 7 && StrictNumber(role.substr(7), q) && q == std::floor(q) && q >= 1 &&
                q < static_cast<double>(start.back())) {
                // The part whose node numbers hold q.
                auto it = std::upper_bound(start.begin(), start.end(), static_cast<long long>(q));
                // With start {1, 4, 8} and q = 5, upper_bound stops at 8, at index 2, so the
                // parent is part 2 and node = 5 - 4 + 1 = 2.
                parent = static_cast<int>(it - start.begin());
                node = static_cast<long long>(q) - start[static_cast<std::size_t>(parent - 1)] + 1;
            }
            const int nj = NewFigure(out, from, in, j, "line", Numbered(in.objname(j), "_分解", k), "", s.missvalue);
            AddNodes(out, in, j, k);
            if (parent > 0) {
                // The parent is named as its own new line, using the same numbering that part
                // received.
                out.setVal(nj, nameCol, Numbered(in.objname(j), "_分解", parent));
                out.setVal(nj, nodeCol, NumberText(static_cast<double>(node)));
            } else {
                out.setVal(nj, nameCol, "root");
                out.setVal(nj, nodeCol, NumberText(0));
            }
        }
    }
}

// ---------------------------------------------------------------- option 5

TypeConversionResult LinesToPoints(const VectorData& in, const std::vector<char>& sel, const TypeConversionSettings& s,
                                   VectorData& out, std::vector<int>& from, const Feedback& progress) {
    TypeConversionResult result;
    std::vector<std::string> names = AttributeNameCopy(in);
    // The PointOrder column numbers every new point through the whole output.
    const int orderCol = FindOrAdd(names, in, {"pointorder"}, "PointOrder");
    const int valn = static_cast<int>(names.size());
    const double d = s.interval;
    auto taken = [&](int j) { return SelectedLine(in, sel, j); };
    const OutputCount count = CountPieces(
        in, sel, valn, 1, progress, [&](int j, int i) { return Int(Length(in.partX(j, i), in.partY(j, i)) / d) + 1; });
    if (std::string m = CheckOutputSize(count.objn, count.bytes); !m.empty()) {
        result.ok = false;
        result.message = m;
        return result;
    }
    StartOutput(out, in, std::move(names), static_cast<long long>(count.objn));
    Pass pass(progress, kFigurePass, in.objn());
    // o runs through the whole output for PointOrder; c numbers the points of one figure, across
    // its parts, for their names.
    long long o = 1;
    for (int j = 1; j <= in.objn(); ++j) {
        pass.at(j);
        if (!taken(j)) {
            const int nj = CopyFigure(out, from, in, j, s.missvalue);
            out.setVal(nj, orderCol, s.missvalue);
            continue;
        }
        long long c = 1;
        for (int part = 1; part <= in.noden(j); ++part) {
            auto xs = in.partX(j, part);
            auto ys = in.partY(j, part);
            if (xs.empty()) continue;
            // Caps this part's points at the number CountPieces counted for it.
            const double limit = Int(Length(xs, ys) / d) + 1;
            // r is the distance walked since the last point, carried from segment to segment;
            // count is the number of points made in this part.
            double r = 0, count = 0;
            auto point = [&](double x, double y) {
                const int nj =
                    NewFigure(out, from, in, j, "point", Numbered(in.objname(j), "_点化", c), "", s.missvalue);
                out.addNode(x, y);
                out.setVal(nj, orderCol, NumberText(static_cast<double>(o)));
                ++c;
                ++o;
                count += 1;
            };
            point(xs[0], ys[0]);
            bool ended = count >= limit;
            for (std::size_t i = 0; i + 1 < xs.size() && !ended; ++i) {
                const double dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
                const double seg = std::hypot(dx, dy);
                // Two equal consecutive nodes end this part's points with a notice, and the later
                // nodes of the part give no point.
                if (seg == 0) {
                    result.notices.push_back("図形" + std::string(in.objname(j)) + "lineの" +
                                             NumberText(static_cast<double>(i + 1)) + "番目と" +
                                             NumberText(static_cast<double>(i + 2)) + "番目のノード点が重複しています");
                    break;
                }
                // Points fall at m * d - r along the segment. With d = 2, r = 1 and a segment of
                // 5, n = 3, so points fall at 1, 3 and 5 from its start, leaving r = 1 + 5 - 6 =
                // 0.
                const double n = Int((seg + r) / d);
                if (n == 0) {
                    // A segment shorter than what remains to the next point only lengthens r.
                    r += seg;
                    continue;
                }
                for (double m = 1; m <= n; m += 1) {
                    const double t = m * d - r;
                    point(xs[i] + t * dx / seg, ys[i] + t * dy / seg);
                    if (count >= limit) {
                        ended = true;
                        break;
                    }
                }
                r = r + seg - n * d;
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------- options 6, 7

TypeConversionResult MergeFigures(const VectorData& in, const std::vector<char>& sel, const TypeConversionSettings& s,
                                  VectorData& out, std::vector<int>& from, const Feedback& progress, bool tree) {
    TypeConversionResult result;
    // Lines and trees merge into a tree, polygons and areas into an area.
    auto merged = [&](int j) {
        if (!Selected(sel, j)) return false;
        std::string_view t = in.objtype(j);
        return tree ? (t == "line" || t == "tree") : (t == "polygon" || t == "area");
    };
    std::vector<int> members;
    for (int j = 1; j <= in.objn(); ++j)
        if (merged(j)) members.push_back(j);
    // With nothing to merge, the run fails before out is started.
    if (members.empty()) {
        result.ok = false;
        result.message = tree ? "まとめるlineやtreeがありません．ファイルは変更しませんでした"
                              : "まとめるpolygonやareaがありません．ファイルは変更しませんでした";
        return result;
    }
    // Every unmerged figure is copied first, then the one merged figure is added last.
    StartOutput(out, in, AttributeNameCopy(in), in.objn() - static_cast<long long>(members.size()) + 1);
    {
        Pass pass(progress, kFigurePass, in.objn());
        for (int j = 1; j <= in.objn(); ++j) {
            pass.at(j);
            if (!merged(j)) CopyFigure(out, from, in, j, s.missvalue);
        }
    }
    const int first = members.front();
    // The merged figure takes the name and attributes of the first member in file order.
    const int nj = out.addFigure(tree ? "tree" : "area", in.objname(first));
    from.push_back(first);
    for (int k = 1; k <= in.valn(); ++k) out.setVal(nj, k, in.val(first, k));

    // Tree node numbering of the new tree: start number and node total of
    // every merged figure; the last merged figure of a name is its target.
    std::vector<long long> start(members.size()), total(members.size());
    std::unordered_map<std::string_view, std::size_t> byName;
    long long next = 1;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const int j = members[m];
        // Members of 10 and 5 nodes get start numbers 1 and 11 in the new tree.
        start[m] = next;
        total[m] = 0;
        for (int i = 1; i <= in.noden(j); ++i) total[m] += in.Polygonnode(j, i);
        next += total[m];
        byName[in.objname(j)] = m;
    }
    const int nameCol = tree ? LinkVariable(in, {"linename$", "linename"}) : 0;
    // The node column may also be named linenode$, which TreeToLines does not accept.
    const int nodeCol = tree ? LinkVariable(in, {"linenode$", "linenode"}) : 0;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const int j = members[m];
        // The role of the figure's root parts.
        std::string rootRole = "connect 1";
        if (tree && nameCol != 0) {
            std::string_view target = in.val(j, nameCol);
            if (target == "root") {
                rootRole = "root";
            } else if (target != s.missvalue) {
                auto it = byName.find(target);
                if (it != byName.end()) {
                    const std::size_t t = it->second;
                    long long p = 1;
                    double v = 0;
                    // LineNode picks the node on the target. A value in (0, total] is rounded half
                    // to even and kept at least 1, and anything else means the target's first
                    // node. A target starting at 11 with LineNode 3 gives "connect13".
                    if (nodeCol != 0 && ReadDecimal(in.val(j, nodeCol), v) && v > 0 &&
                        v <= static_cast<double>(total[t]))
                        p = std::max<long long>(1, RoundHalfEvenInt(v));
                    rootRole = "connect" + NumberText(static_cast<double>(start[t] + p - 1));
                }
            }
        }
        for (int i = 1; i <= in.noden(j); ++i) {
            std::string_view role = in.mergin(j, i);
            if (!tree) {
                // An area keeps each part's role.
                out.addPart(role);
            } else if (role.size() > 7 && role.substr(0, 7) == "connect" && nameCol != 0 &&
                       in.val(j, nameCol) != s.missvalue) {
                // A branch of a merged tree keeps its node within its own
                // tree, renumbered for the new tree.
                double q = 0;
                // With the member starting at 11, "connect4" gives "connect14"; a number outside
                // 1..total falls back to the member's first node.
                long long node = start[m];
                if (StrictNumber(role.substr(7), q) && q >= 1 && q <= static_cast<double>(total[m]))
                    node = start[m] + static_cast<long long>(q) - 1;
                out.addPart("connect" + NumberText(static_cast<double>(node)));
            } else {
                // Root parts, and every part of a member without a LineName value, take rootRole.
                out.addPart(rootRole);
            }
            auto xs = in.partX(j, i);
            auto ys = in.partY(j, i);
            for (std::size_t k = 0; k < xs.size(); ++k) out.addNode(xs[k], ys[k]);
        }
    }
    return result;
}

// ---------------------------------------------------------------- option 9

TypeConversionResult PointsToLines(const VectorData& in, const std::vector<char>& sel, const TypeConversionSettings& s,
                                   VectorData& out, std::vector<int>& from, const Feedback& progress) {
    TypeConversionResult result;
    // LineName$ groups the points into lines and PointOrder orders them; without LineName$, every
    // selected point joins one line.
    const int groupCol = LinkVariable(in, {"linename$"});
    const int orderCol = LinkVariable(in, {"pointorder"});
    // Group of every figure (index into the category list; 0 without a
    // group variable).
    std::vector<int> group(static_cast<std::size_t>(in.objn()), 0);
    int groups = 1;
    if (groupCol != 0) {
        Categories cats;
        // Each distinct LineName$ value becomes a category, and a failed count ends the run with
        // its message.
        const CategoryResult counted = category(
            "LineName$", in.objn(), [&](int j) { return in.val(j, groupCol); }, cats, 5000, Feedback(), s.missvalue);
        if (!counted) {
            result.ok = false;
            result.message = counted.message;
            return result;
        }
        std::unordered_map<std::string_view, int> index;
        index.reserve(static_cast<std::size_t>(cats.categnum) * 2);
        for (int c = 0; c < cats.categnum; ++c) index.emplace(cats.types[static_cast<std::size_t>(c)], c);
        // Every figure's value, selected or not, maps to its category index.
        for (int j = 1; j <= in.objn(); ++j) group[static_cast<std::size_t>(j - 1)] = index.at(in.val(j, groupCol));
        groups = cats.categnum;
    }
    auto member = [&](int j) { return Selected(sel, j) && in.objtype(j) == "point"; };
    std::vector<std::vector<int>> members(static_cast<std::size_t>(groups));
    long long kept = 0;
    for (int j = 1; j <= in.objn(); ++j) {
        // Unselected and non-point figures are kept as copies, and each group with members becomes
        // one line.
        if (member(j)) members[static_cast<std::size_t>(group[static_cast<std::size_t>(j - 1)])].push_back(j);
        else ++kept;
    }
    long long used = 0;
    for (const auto& g : members) used += g.empty() ? 0 : 1;
    StartOutput(out, in, AttributeNameCopy(in), kept + used);

    long long written = 0;
    for (int j = 1; j <= in.objn(); ++j) {
        // This pass reports a running figure number rather than a percent.
        progress(kFigurePass + NumberText(static_cast<double>(written + 1)));
        if (member(j)) continue;
        CopyFigure(out, from, in, j, s.missvalue);
        ++written;
    }
    std::vector<double> key;
    for (auto& g : members) {
        if (g.empty()) continue;
        ++written;
        progress("line" + NumberText(static_cast<double>(written)));
        // Nodes by increasing order key, equal keys in file order.
        key.resize(static_cast<std::size_t>(in.objn()) + 1);
        for (int j : g) {
            double v = kLastKey;
            if (orderCol != 0) {
                std::string_view t = in.val(j, orderCol);
                if (IsMissingValue(t) || !ReadDecimal(t, v)) v = kLastKey;
            }
            key[static_cast<std::size_t>(j)] = v;
        }
        std::stable_sort(g.begin(), g.end(), [&key](int a, int b) {
            return key[static_cast<std::size_t>(a)] < key[static_cast<std::size_t>(b)];
        });
        // The line takes the name and attributes of the group's lowest-numbered figure, whatever
        // its order key.
        const int first = *std::min_element(g.begin(), g.end());
        NewFigure(out, from, in, first, "line", in.objname(first), "", s.missvalue);
        // Each point contributes the first node of its first part.
        for (int j : g) out.addNode(in.nodex(j, 1, 1), in.nodey(j, 1, 1));
    }
    return result;
}

// ---------------------------------------------------------------- options 10, 11

TypeConversionResult CutLines(const VectorData& in, const std::vector<char>& sel, const TypeConversionSettings& s,
                              VectorData& out, std::vector<int>& from, const Feedback& progress, bool equal) {
    TypeConversionResult result;
    std::vector<std::string> names = AttributeNameCopy(in);
    // PointOrder here numbers the pieces within each part.
    const int orderCol = FindOrAdd(names, in, {"pointorder"}, "PointOrder");
    const int valn = static_cast<int>(names.size());
    const double w = s.pieceLength;
    auto cut = [&](int j) { return SelectedLine(in, sel, j); };
    // Equal pieces count Int(length / piece length) per part; segments count one per pair of
    // consecutive nodes.
    const OutputCount count = CountPieces(in, sel, valn, 2, progress, [&](int j, int i) {
        return equal ? Int(Length(in.partX(j, i), in.partY(j, i)) / w) : std::max(0, in.Polygonnode(j, i) - 1);
    });
    if (std::string m = CheckOutputSize(count.objn, count.bytes); !m.empty()) {
        result.ok = false;
        result.message = m;
        return result;
    }
    StartOutput(out, in, std::move(names), static_cast<long long>(count.objn));
    Pass pass(progress, kFigurePass, in.objn());
    for (int j = 1; j <= in.objn(); ++j) {
        pass.at(j);
        if (!cut(j)) {
            const int nj = CopyFigure(out, from, in, j, s.missvalue);
            out.setVal(nj, orderCol, s.missvalue);
            continue;
        }
        long long n = 0;  // pieces of the whole figure
        auto open = [&](long long order) {
            ++n;
            const int nj = NewFigure(out, from, in, j, "line",
                                     Numbered(in.objname(j), equal ? "_短線化" : "_segment", n), "", s.missvalue);
            out.setVal(nj, orderCol, NumberText(static_cast<double>(order)));
        };
        for (int part = 1; part <= in.noden(j); ++part) {
            auto xs = in.partX(j, part);
            auto ys = in.partY(j, part);
            if (!equal) {
                for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                    // Every segment becomes a two-node line, numbered from 1 within its part.
                    open(static_cast<long long>(i) + 1);
                    out.addNode(xs[i], ys[i]);
                    out.addNode(xs[i + 1], ys[i + 1]);
                }
                continue;
            }
            if (xs.empty()) continue;
            const double pieces = Int(Length(xs, ys) / w);
            // A part shorter than one piece gives nothing, and the length left after the last
            // whole piece is dropped.
            if (pieces == 0) continue;
            // a is the length walked since the last cut, carried across segments; piece is the
            // number of the open piece.
            double a = 0, piece = 1;
            bool done = false;
            open(1);
            out.addNode(xs[0], ys[0]);
            for (std::size_t i = 0; i + 1 < xs.size() && !done; ++i) {
                const double dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
                const double seg = std::hypot(dx, dy);
                const double cuts = Int((seg + a) / w);
                if (cuts == 0) {
                    out.addNode(xs[i + 1], ys[i + 1]);
                    a += seg;
                    continue;
                }
                for (double m = 1; m <= cuts; m += 1) {
                    // A cut at t along the segment closes the open piece at that point and opens
                    // the next piece starting at the same point, until the last counted piece
                    // closes.
                    const double t = m * w - a;
                    const double cx = xs[i] + t * dx / seg, cy = ys[i] + t * dy / seg;
                    out.addNode(cx, cy);
                    if (piece == pieces) {
                        done = true;
                        break;
                    }
                    piece += 1;
                    open(static_cast<long long>(piece));
                    out.addNode(cx, cy);
                }
                if (done) break;
                // The segment's far node goes into the open piece, and a keeps the length left
                // past the last cut.
                out.addNode(xs[i + 1], ys[i + 1]);
                a = seg + a - cuts * w;
            }
        }
    }
    return result;
}

}  // namespace

// Searches from the last attribute back, so the last matching column wins. Each name is
// ASCII-lowercased before it is compared, and 0 means no match.
int LinkVariable(const VectorData& d, std::initializer_list<std::string_view> lowerNames) {
    for (int k = d.valn(); k >= 1; --k) {
        const std::string lower = AsciiLower(d.valname(k));
        for (std::string_view n : lowerNames)
            if (lower == n) return k;
    }
    return 0;
}

std::string VectorTypeCheck(const VectorData& d, const VectorTypeJob& job, VectorTypePlan& plan) {
    // The plan is reset first, so a refusal leaves no earlier interval or length behind.
    plan = VectorTypePlan{};
    if (d.objn() == 0) return "ファイルを読み込んでおいてください";
    if (job.option == kLinesToPoints) {
        if (job.interval.empty()) return "pointの間隔を指定してください";
        // The interval must read as a number above 0; written as !(x > 0), the test also refuses
        // NaN.
        if (!ReadDecimal(job.interval, plan.interval) || !(plan.interval > 0)) return "pointの間隔が不正です";
    }
    if (job.option == kEqualPieces) {
        if (job.pieceLength.empty()) return "単位Line長を指定してください";
        if (!ReadDecimal(job.pieceLength, plan.pieceLength) || !(plan.pieceLength > 0)) return "単位Line長が不正です";
    }
    plan.condition = AttributeCondition(job.condition, ConditionVariant::Merge);
    // The check of the condition against the attribute names gives this method's result.
    return plan.condition.checkMerge(AttributeNameCopy(d));
}

std::string SelectFigures(const VectorData& d, const VectorTypePlan& plan, std::vector<char>& selected,
                          const Feedback& progress) {
    // Every figure starts selected, which is already the answer when the condition selects all.
    selected.assign(static_cast<std::size_t>(d.objn()), 1);
    if (plan.condition.selectAll()) return {};
    // The condition's selector index is 0-based, while attribute columns are 1-based.
    const int k = plan.condition.selectorIndex() + 1;
    Pass pass(progress, "変数調査", d.objn());
    for (int j = 1; j <= d.objn(); ++j) {
        pass.at(j);
        const auto outcome = plan.condition.test(d.val(j, k));
        // The first value that is not a number stops the selection with its message, leaving later
        // figures selected.
        if (outcome == AttributeCondition::NotNumber) return plan.condition.notNumberMessage(d.val(j, k));
        selected[static_cast<std::size_t>(j - 1)] = outcome == AttributeCondition::Selected ? 1 : 0;
    }
    return {};
}

TypeConversionResult ConvertFigureTypes(const VectorData& in, const std::vector<char>& selected,
                                        const TypeConversionSettings& s, VectorData& out, const Feedback& progress) {
    TypeConversionResult r;
    std::vector<int> from;
    switch (s.option) {
        case kInsideOut: InsideOut(in, selected, s, out, from, progress); break;
        case kAreaToPolygons: SplitRings(in, selected, s, out, from, progress, false); break;
        case kTreeToLines: TreeToLines(in, selected, s, out, from, progress); break;
        case kRingsToLines: SplitRings(in, selected, s, out, from, progress, true); break;
        case kLinesToPoints: r = LinesToPoints(in, selected, s, out, from, progress); break;
        case kPolygonsToArea: r = MergeFigures(in, selected, s, out, from, progress, false); break;
        case kLinesToTree: r = MergeFigures(in, selected, s, out, from, progress, true); break;
        case kCloseLines: CloseLines(in, selected, s, out, from, progress); break;
        case kPointsToLines: r = PointsToLines(in, selected, s, out, from, progress); break;
        case kSegments: r = CutLines(in, selected, s, out, from, progress, false); break;
        case kEqualPieces: r = CutLines(in, selected, s, out, from, progress, true); break;
        default: break;
    }
    // Routines that give no result leave r ok. On failure, from is dropped; an unknown option
    // returns ok with out and from untouched.
    if (r.ok) r.from = std::move(from);
    return r;
}

// Rebuilds the header names: the attribute names and the three structure names are kept, and
// "xy<k>" names fill the rest up to valn + maxline, with maxline at least 3. With four attributes
// and maxline 5, the names become the first seven, then xy8 and xy9.
void FinishConvertedHeader(VectorData& out) {
    const int valn = out.valn();
    const int maxline = std::max(3, out.requiredMaxline());
    std::vector<std::string> names(
        out.valnames().begin(),
        out.valnames().begin() + std::min<std::size_t>(out.valnames().size(), static_cast<std::size_t>(valn) + 3));
    names.reserve(static_cast<std::size_t>(valn) + static_cast<std::size_t>(maxline));
    for (int k = static_cast<int>(names.size()) + 1; k <= valn + maxline; ++k)
        names.push_back("xy" + std::to_string(k));
    out.setHeader(std::move(names), valn);
}

// A selection failure returns before out is touched, and the header is finished only after a
// successful conversion.
TypeConversionResult VectorTypeRun(const VectorData& in, const VectorTypeJob& job, const VectorTypePlan& plan,
                                   VectorData& out, const Feedback& progress) {
    std::vector<char> selected;
    if (std::string m = SelectFigures(in, plan, selected, progress); !m.empty()) {
        TypeConversionResult r;
        r.ok = false;
        r.message = m;
        return r;
    }
    TypeConversionSettings s;
    s.option = job.option;
    s.interval = plan.interval;
    s.pieceLength = plan.pieceLength;
    s.missvalue = job.missvalue;
    TypeConversionResult r = ConvertFigureTypes(in, selected, s, out, progress);
    if (r.ok) FinishConvertedHeader(out);
    return r;
}

}  // namespace tv
