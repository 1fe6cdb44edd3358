#include "attributes/vector_merge.h"

#include <memory>
#include <string_view>
#include <unordered_set>

#include "core/missing_value.h"
#include "core/file_common.h"
#include "core/geometry.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/variables.h"

namespace tv {

namespace {

// A step whose work this run does within another step is still shown with
// its word and its count, so that the label goes through the run's steps in
// their order.
void ShowStep(const Feedback& p, const char* word, long long n) {
    if (!p) return;
    ProgressTicker step(p, word, "%", n);
    for (long long i = 1; i <= n; ++i) step.at(i);
}

}  // namespace

std::string WithNameSuffix(const std::string& name) {
    if (!name.empty() && name.back() == '$') return name.substr(0, name.size() - 1) + "i$";
    return name + "i";
}

MergedStructure NewStructure(const VectorData* d1, const VectorData* d2, MergePriority priority, MergeFigures figures,
                             bool skipNameCheck, const Feedback& progress) {
    MergedStructure s;
    const std::size_t valCap = static_cast<std::size_t>((d1 ? d1->valn() : 0) + (d2 ? d2->valn() : 0));
    const std::size_t objCap = static_cast<std::size_t>((d1 ? d1->objn() : 0) + (d2 ? d2->objn() : 0));
    s.newvalname.reserve(valCap);
    s.newobjname.reserve(objCap);
    // The views into the name lists stay valid: their capacity is reserved.
    NameLookup vars(NameLookup::Keep::First, valCap), figs(NameLookup::Keep::First, objCap);

    if (d1) {
        s.valmap1.resize(static_cast<std::size_t>(d1->valn()));
        for (int k = 1; k <= d1->valn(); ++k) {
            s.newvalname.push_back(d1->valname(k));
            s.valmap1[static_cast<std::size_t>(k - 1)] = s.newvaln();
            vars.add(s.newvalname.back(), s.newvaln());
        }
        s.objmap1.resize(static_cast<std::size_t>(d1->objn()));
        for (int j = 1; j <= d1->objn(); ++j) {
            s.newobjname.emplace_back(d1->objname(j));
            s.objmap1[static_cast<std::size_t>(j - 1)] = s.newobjn();
            figs.add(s.newobjname.back(), s.newobjn());
        }
    }
    if (!d2) return s;

    s.valmap2.resize(static_cast<std::size_t>(d2->valn()));
    ProgressTicker varStep(progress, "変数名チェック", "%", d2->valn());
    for (int k = 1; k <= d2->valn(); ++k) {
        varStep.at(k);
        const std::string& name = d2->valname(k);
        int pos = 0;
        if (priority == MergePriority::Separate) {
            std::string n = name;
            while (vars.contains(n)) n = WithNameSuffix(n);
            s.newvalname.push_back(std::move(n));
            pos = s.newvaln();
            vars.add(s.newvalname.back(), pos);
        } else {
            pos = vars(name);
            if (pos == 0) {
                s.newvalname.push_back(name);
                pos = s.newvaln();
                vars.add(s.newvalname.back(), pos);
            }
        }
        s.valmap2[static_cast<std::size_t>(k - 1)] = pos;
    }

    s.objmap2.assign(static_cast<std::size_t>(d2->objn()), 0);
    ProgressTicker figStep(progress, "図形名チェック", "%", d2->objn());
    for (int j = 1; j <= d2->objn(); ++j) {
        figStep.at(j);
        // Key mode joins file 2's rows by value during the run: its figures
        // add nothing here.
        if (figures == MergeFigures::ByKey) continue;
        std::string_view name = d2->objname(j);
        int pos = 0;
        if (figures == MergeFigures::ByName) {
            pos = figs(name);
            if (pos == 0) {
                s.newobjname.emplace_back(name);
                pos = s.newobjn();
                figs.add(s.newobjname.back(), pos);
            }
        } else {
            std::string n(name);
            if (!skipNameCheck)
                while (figs.contains(n)) n += 'i';
            s.newobjname.push_back(std::move(n));
            pos = s.newobjn();
            figs.add(s.newobjname.back(), pos);
        }
        s.objmap2[static_cast<std::size_t>(j - 1)] = pos;
    }
    return s;
}

std::string MergeRunCheck(const MergedStructure& s, const MergeRunSettings& st, bool& nothing) {
    nothing = s.newvaln() == 0 || s.newobjn() == 0;
    if (nothing) return {};
    if (st.outputName.empty()) return merge_text::kNoOutputName;
    if (st.useRange) {
        if (st.x1.empty() || st.x2.empty() || st.y1.empty() || st.y2.empty()) return merge_text::kRangeMissing;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        if (!StrictNumber(st.x1, x1) || !StrictNumber(st.x2, x2) || !StrictNumber(st.y1, y1) ||
            !StrictNumber(st.y2, y2))
            return merge_text::kRangeNotNumber;
        // A rectangle without width or height has no inside that the
        // point-in-figure test could find.
        if (x1 == x2 || y1 == y2) return merge_text::kRangeFlat;
    }
    if (st.figures == MergeFigures::ByKey && st.keyName.empty()) return merge_text::kKeyMissing;
    AttributeCondition cond(st.condition, ConditionVariant::Merge);
    return cond.checkMerge(s.newvalname);
}

namespace {

// Where each merged figure and variable takes its values: the last input
// figure (variable) mapped to it, as later ones overwrite earlier ones.
struct MergeSources {
    const VectorData* d1;
    const VectorData* d2;
    MergeRunSettings st;
    std::vector<int> f1, f2, l1, l2;

    MergeSources(const VectorData* d1, const VectorData* d2, const MergeRunSettings& st, int N, int V)
        : d1(d1),
          d2(d2),
          st(st),
          f1(static_cast<std::size_t>(N) + 1, 0),
          f2(static_cast<std::size_t>(N) + 1, 0),
          l1(static_cast<std::size_t>(V) + 1, 0),
          l2(static_cast<std::size_t>(V) + 1, 0) {}

    // Where the value of merged variable v of merged figure m is taken, by
    // the priority: file 1 or 2 (0: neither, the value is "null"), the
    // figure and the variable there.
    struct Taken {
        int file = 0, figure = 0, variable = 0;
    };
    Taken taken(int m, int v) const {
        const int a = f1[static_cast<std::size_t>(m)], b = f2[static_cast<std::size_t>(m)];
        const int la = l1[static_cast<std::size_t>(v)], lb = l2[static_cast<std::size_t>(v)];
        std::string_view c1 = a && la ? d1->val(a, la) : std::string_view();
        std::string_view c2 = b && lb ? d2->val(b, lb) : std::string_view();
        bool second = false;
        switch (st.priority) {
            case MergePriority::File1:
                second = c1.empty();
                if (st.fillMissing && IsMissingValue(c1) && !c2.empty() && !IsMissingValue(c2)) second = true;
                break;
            case MergePriority::File2:
                second = !c2.empty();
                if (st.fillMissing && IsMissingValue(c2) && !c1.empty() && !IsMissingValue(c1)) second = false;
                break;
            case MergePriority::Separate: second = c1.empty(); break;
        }
        if (second ? c2.empty() : c1.empty()) return {};
        return second ? Taken{2, b, lb} : Taken{1, a, la};
    }

    // The value of merged variable v of merged figure m, by the priority.
    std::string_view value(int m, int v) const {
        static const std::string kNull = "null";
        const Taken t = taken(m, v);
        if (t.file == 0) return kNull;
        return (t.file == 1 ? d1 : d2)->val(t.figure, t.variable);
    }

    // Geometry: file 1 when it supplies the figure, else file 2.
    const VectorData* source(int m, int& j) const {
        j = f1[static_cast<std::size_t>(m)];
        if (j) return d1;
        j = f2[static_cast<std::size_t>(m)];
        return st.figures == MergeFigures::ByKey ? nullptr : (j ? d2 : nullptr);
    }
};

// Fills the maps of the sources from the structure (by key: file 2's figures
// from the key texts); the message that stops the run, or empty.
std::string MapSources(const MergedStructure& s, const Feedback& progress, MergeSources& src) {
    const VectorData* d1 = src.d1;
    const VectorData* d2 = src.d2;
    const MergeRunSettings& st = src.st;
    // The parts, nodes and line length of the inputs: the header follows the
    // kept figures, measured when they are copied.
    if (d1) {
        ShowStep(progress, "調査中0", d1->objn());
        ShowStep(progress, "調査中1", d1->objn());
    }
    if (d2 && st.figures != MergeFigures::ByKey) {
        ShowStep(progress, "調査中2", d2->objn());
        ShowStep(progress, "調査中2", d2->objn());
    }
    if (d2) {
        for (int l = 1; l <= d2->valn(); ++l)
            src.l2[static_cast<std::size_t>(s.valmap2[static_cast<std::size_t>(l - 1)])] = l;
        if (st.figures != MergeFigures::ByKey) {
            ProgressTicker step(progress, "変数2", "%", d2->objn());
            for (int i = 1; i <= d2->objn(); ++i) {
                step.at(i);
                const int m = s.objmap2[static_cast<std::size_t>(i - 1)];
                if (m > 0) src.f2[static_cast<std::size_t>(m)] = i;
            }
        }
    }
    if (d1) {
        for (int l = 1; l <= d1->valn(); ++l)
            src.l1[static_cast<std::size_t>(s.valmap1[static_cast<std::size_t>(l - 1)])] = l;
        ProgressTicker step(progress, "変数1", "%", d1->objn());
        for (int i = 1; i <= d1->objn(); ++i) {
            step.at(i);
            src.f1[static_cast<std::size_t>(s.objmap1[static_cast<std::size_t>(i - 1)])] = i;
        }
    }
    if (st.figures == MergeFigures::ByKey) {
        const int k2 = d2 ? FirstAttributeIndex(*d2, st.keyName) : 0;
        if (k2 == 0) return merge_text::kNoKey2;
        const int k1 = d1 ? FirstAttributeIndex(*d1, st.keyName) : 0;
        if (k1 == 0) return merge_text::kNoKey1;
        // The last row of file 2 with each key text, as exact text.
        NameLookup last(NameLookup::Keep::Last, static_cast<std::size_t>(d2->objn()));
        for (int h = 1; h <= d2->objn(); ++h) last.add(d2->val(h, k2), h);
        for (int i = 1; i <= d1->objn(); ++i)
            if (const int h = last(d1->val(i, k1)))
                src.f2[static_cast<std::size_t>(s.objmap1[static_cast<std::size_t>(i - 1)])] = h;
    }
    return {};
}

// Drops the kept figures that lie outside the range rectangle; the message
// that stops the run, or empty.
std::string DropOutsideRange(const MergeSources& src, int N, std::vector<char>& keep, const Feedback& progress) {
    const MergeRunSettings& st = src.st;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    (void)StrictNumber(st.x1, x1);
    (void)StrictNumber(st.x2, x2);
    (void)StrictNumber(st.y1, y1);
    (void)StrictNumber(st.y2, y2);
    const double rx[4] = {x1, x1, x2, x2};
    const double ry[4] = {y1, y2, y2, y1};
    FigureView rect;
    rect.type = "polygon";
    rect.parts.push_back(PartView{"out", std::span<const double>(rx, 4), std::span<const double>(ry, 4)});
    ProgressTicker step(progress, "削除調査", "%", N);
    for (int m = 1; m <= N; ++m) {
        step.at(m);
        if (!keep[static_cast<std::size_t>(m)]) continue;
        int j = 0;
        const VectorData* d = src.source(m, j);
        if (!d) return "ファイルを読み込み直してください";
        double dist = kNoDistance;
        GeoFault f = dist_f1f2(dist, FigureOf(*d, j), rect);
        if (Failed(f)) return GeoFaultStop(f).message;
        if (dist > 0) keep[static_cast<std::size_t>(m)] = 0;
    }
    return {};
}

// Drops the kept figures whose value fails the condition; the message that
// stops the run, or empty.
std::string DropByCondition(const MergeSources& src, const MergedStructure& s, int N, std::vector<char>& keep,
                            const Feedback& progress) {
    AttributeCondition cond(src.st.condition, ConditionVariant::Merge);
    if (cond.selectAll()) return {};
    (void)cond.checkMerge(s.newvalname);
    const int sv = cond.selectorIndex() + 1;
    ProgressTicker step(progress, "変数調査", "%", N);
    for (int m = 1; m <= N; ++m) {
        step.at(m);
        if (!keep[static_cast<std::size_t>(m)]) continue;
        std::string_view v = src.value(m, sv);
        switch (cond.test(v)) {
            case AttributeCondition::Selected: break;
            case AttributeCondition::NotSelected: keep[static_cast<std::size_t>(m)] = 0; break;
            case AttributeCondition::NotNumber: return cond.notNumberMessage(v);
        }
    }
    return {};
}

// The header of the merged data set: the kept variables, then the figure
// description as long as its longest line.
std::vector<std::string> MergedHeader(const MergedStructure& s, const std::vector<int>& vars, int maxline) {
    std::vector<std::string> header;
    header.reserve(vars.size() + 3);
    for (int v : vars) header.push_back(s.newvalname[static_cast<std::size_t>(v - 1)]);
    header.push_back("type$");
    header.push_back("name$");
    header.push_back("NodeNum");
    for (int p = 1; p <= maxline - 3; ++p) header.push_back("xy" + std::to_string(p));
    return header;
}

}  // namespace

MergeRunResult VectorMergeRun(const VectorData* d1, const VectorData* d2, const MergedStructure& s,
                              const MergeRunSettings& st, const Feedback& progress) {
    MergeRunResult res;
    const int N = s.newobjn();
    const int V = s.newvaln();
    auto stop = [&res](std::string message) {
        res.status = MergeRunResult::Stopped;
        res.message = std::move(message);
        return std::move(res);
    };
    // The structure must be the one built from these data sets.
    auto sized = [](const std::vector<int>& m, const VectorData* d, bool vars) {
        return static_cast<int>(m.size()) == (d ? (vars ? d->valn() : d->objn()) : 0);
    };
    if (!sized(s.valmap1, d1, true) || !sized(s.objmap1, d1, false) || !sized(s.valmap2, d2, true) ||
        !sized(s.objmap2, d2, false))
        return stop("ファイルを読み込み直してください");

    auto sources = std::make_shared<MergeSources>(d1, d2, st, N, V);
    MergeSources& src = *sources;
    if (std::string m = MapSources(s, progress, src); !m.empty()) return stop(std::move(m));

    // Values are combined, and geometry taken, as each kept figure is copied.
    ShowStep(progress, "変数3", V);
    ShowStep(progress, "図形", N);

    std::vector<char> keep(static_cast<std::size_t>(N) + 1, 1);
    keep[0] = 0;
    if (!st.deleteFigures.empty()) {
        std::unordered_set<std::string_view> del(st.deleteFigures.begin(), st.deleteFigures.end());
        for (int m = 1; m <= N; ++m)
            if (del.count(s.newobjname[static_cast<std::size_t>(m - 1)])) keep[static_cast<std::size_t>(m)] = 0;
    }
    if (st.useRange)
        if (std::string m = DropOutsideRange(src, N, keep, progress); !m.empty()) return stop(std::move(m));
    if (std::string m = DropByCondition(src, s, N, keep, progress); !m.empty()) return stop(std::move(m));

    std::vector<int> kept;
    {
        ProgressTicker step(progress, "削除中１", "%", N);
        for (int m = 1; m <= N; ++m) {
            step.at(m);
            if (keep[static_cast<std::size_t>(m)]) kept.push_back(m);
        }
    }
    if (kept.empty()) {
        res.status = MergeRunResult::NoneKept;
        res.message = merge_text::kNoneKept;
        return res;
    }

    // The variables that stay are known before the copy, so that only their
    // values are copied; the deletion is shown after the copy, as its step.
    std::vector<int> vars;
    {
        std::unordered_set<std::string_view> del(st.deleteVariables.begin(), st.deleteVariables.end());
        for (int v = 1; v <= V; ++v)
            if (!del.count(s.newvalname[static_cast<std::size_t>(v - 1)])) vars.push_back(v);
    }

    VectorData& out = res.out;
    VectorSize size;
    size.valn = static_cast<int>(vars.size());
    size.objn = static_cast<int>(kept.size());
    size.maxline = 3;
    out.dimension(size);
    {
        ProgressTicker step(progress, "削除中２", "%", kept.size());
        long long done = 0;
        for (int m : kept) {
            step.at(++done);
            int j = 0;
            const VectorData* d = src.source(m, j);
            if (!d) return stop("ファイルを読み込み直してください");
            const int n = out.addFigureFrom(*d, j, false);
            out.setObjname(n, s.newobjname[static_cast<std::size_t>(m - 1)]);
            int c = 1;
            for (int v : vars) out.setVal(n, c++, src.value(m, v));
        }
    }
    ShowStep(progress, "調査中3", static_cast<long long>(kept.size()));
    ShowStep(progress, "調査中3", static_cast<long long>(kept.size()));
    ShowStep(progress, "変数削除", V);
    out.setHeader(MergedHeader(s, vars, out.requiredMaxline()), size.valn);
    out.filetype = "vector";
    out.comment = "「" + (d1 ? d1->comment : std::string()) + " " + st.name1 + "」 と 「" +
                  (d2 ? d2->comment : std::string()) + " " + st.name2 + "」の統合";
    // Figure n of the result is merged figure kept[n - 1], its variable c
    // merged variable vars[c - 1].
    res.places = [sources, kept = std::make_shared<const std::vector<int>>(std::move(kept)),
                  vars = std::make_shared<const std::vector<int>>(std::move(vars))](int n, int c) {
        FigurePlace at;
        if (n < 1 || static_cast<std::size_t>(n) > kept->size() || c < 0 || static_cast<std::size_t>(c) > vars->size())
            return at;
        const int m = (*kept)[static_cast<std::size_t>(n - 1)];
        const VectorData* d = nullptr;
        int j = 0;
        if (c == 0) {
            d = sources->source(m, j);
        } else {
            const MergeSources::Taken t = sources->taken(m, (*vars)[static_cast<std::size_t>(c - 1)]);
            d = t.file == 1 ? sources->d1 : t.file == 2 ? sources->d2 : nullptr;
            j = t.figure;
        }
        if (!d || j < 1 || j > d->objn()) return at;
        at.figure = j;
        at.name = d->objname(j);
        at.file = d == sources->d1 ? merge_text::kFile1 : merge_text::kFile2;
        return at;
    };
    return res;
}

}  // namespace tv
