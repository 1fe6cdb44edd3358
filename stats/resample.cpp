#include "stats/resample.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "core/category.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/textfile.h"
#include "core/variables.h"

namespace tv {

namespace {

// Structure and coordinate fields of a figure's record: type, name, count and
// the coordinates (and a role and count per part of an area or tree).
int StructureFields(const VectorData& d, int j) {
    std::string_view type = d.objtype(j);
    int parts = d.noden(j);
    if (type == "area" || type == "tree") {
        int n = 3;
        for (int i = 1; i <= parts; ++i) n += 2 + 2 * d.Polygonnode(j, i);
        return n;
    }
    if (type == "line" || type == "polygon") return 3 + 2 * (parts >= 1 ? d.Polygonnode(j, 1) : 0);
    return 3 + 2 * parts;
}

// One file of the figures whose count in repetition k passes `take` (written
// count times, or once for the test part).
std::string WriteRepetitionFile(const VectorData& d, const ResampleSettings& s, const std::string& path,
                                const std::function<int(int)>& times) {
    std::string body;
    int widest = 0;
    for (int j = 1; j <= d.objn(); ++j) {
        int t = times(j);
        if (t <= 0) continue;
        std::string record;
        if (s.plainTables) {
            for (int k = 1; k <= d.valn(); ++k) {
                AppendFieldText(record, d.val(j, k));
                record += ',';
            }
            AppendFieldText(record, d.objname(j));
        } else {
            AppendFigureRecord(record, d, j);
            widest = std::max(widest, StructureFields(d, j));
        }
        record += "\r\n";
        for (int c = 0; c < t; ++c) body += record;
    }
    std::string head;
    if (!s.plainTables) {
        head += "vector\r\n";
        AppendFieldText(head, d.comment + " ＜再サンプリング＞");
        head += "\r\n";
    }
    for (int k = 1; k <= d.valn(); ++k) {
        AppendFieldText(head, d.valname(k));
        head += ',';
    }
    if (s.plainTables) {
        head += "name$";
    } else {
        head += "type$,name$,NodeNum";
        for (int j = 1; j <= widest - 3; ++j) head += ", xy" + std::to_string(j);
    }
    head += "\r\n";
    TextWriter w;
    if (!w.open(path)) return CannotWriteMessage(path);
    w.write(head);
    w.write(body);
    if (!w.commit()) return CannotWriteMessage(path);
    return "";
}

}  // namespace

std::string ResampleDraw(const VectorData& d, const ResampleSettings& s, UniformSource& uniform, ResampleDraws& out) {
    out = ResampleDraws{};
    int R = 0;
    double b = 0;
    if (std::string m = ResampleTexts(s.repetitions, s.rate, s.scheme, d.objn(), R, b); !m.empty()) return m;
    out.figures = d.objn();
    out.repetitions = R;
    const int n = d.objn();
    if (!s.byKey) {
        out.counts = DrawUnitCounts(s.scheme, n, out.repetitions, b, uniform).counts;
        return "";
    }
    const int col = AttributeIndex(d, s.key);
    if (col == 0) return "変数名が正しくありません";
    // Groups in order of first appearance; a numeric key then orders them by
    // value, the texts that are not numbers after them as they came.
    Categories cats;
    const std::string asText = IsTextVariable(s.key) ? s.key : s.key + "$";
    // A text variable of n values has at most n categories: the count
    // cannot fail.
    (void)category(
        asText, n, [&](int j) { return d.val(j, col); }, cats, std::max(1, n), Feedback(), "");
    std::vector<int> order(static_cast<std::size_t>(cats.categnum));
    std::iota(order.begin(), order.end(), 0);
    if (!IsTextVariable(s.key)) {
        std::vector<double> value(order.size());
        std::vector<char> numeric(order.size());
        for (std::size_t g = 0; g < order.size(); ++g)
            numeric[g] = StrictNumber(cats.types[g], value[g]) && !std::isnan(value[g]);
        std::stable_sort(order.begin(), order.end(), [&](int a, int c) {
            if (numeric[static_cast<std::size_t>(a)] != numeric[static_cast<std::size_t>(c)])
                return numeric[static_cast<std::size_t>(a)] > numeric[static_cast<std::size_t>(c)];
            return numeric[static_cast<std::size_t>(a)] &&
                   value[static_cast<std::size_t>(a)] < value[static_cast<std::size_t>(c)];
        });
    }
    const int groups = cats.categnum;
    out.groups = groups;
    std::unordered_map<std::string, int> groupOf;
    for (int g = 0; g < groups; ++g)
        groupOf.emplace(cats.types[static_cast<std::size_t>(order[static_cast<std::size_t>(g)])], g);
    std::vector<int> figureGroup(static_cast<std::size_t>(n));
    for (int j = 1; j <= n; ++j) figureGroup[static_cast<std::size_t>(j - 1)] = groupOf.at(std::string(d.val(j, col)));
    out.counts = SpreadGroupCounts(DrawUnitCounts(s.scheme, groups, out.repetitions, b, uniform), figureGroup).counts;
    return "";
}

RunStatus ResampleWrite(const VectorData& d, const ResampleSettings& s, const ResampleDraws& draws,
                        const Feedback& progress) {
    const int R = draws.repetitions;
    if (s.perRepetition) {
        const auto fileOf = [&](const char* part, int k) {
            return JoinPath(s.folder, part + std::to_string(k) + "_" + s.name);
        };
        // No file of the run may be one the window read: all are asked
        // before the first is written.
        for (int k = 1; k <= R; ++k)
            for (const char* part : {"", "test"})
                if (*part == '\0' || s.scheme == ResampleScheme::Split)
                    if (RunStatus refused = OutputOverInput(fileOf(part, k)); !refused) return refused;
        // Nor may any of them hold a value the one file would refuse.
        if (std::string fault = AttributeValuesFault(d); !fault.empty()) return RunStatus::Stop(std::move(fault));
        for (int k = 1; k <= R; ++k) {
            if (progress) progress(NumberText(k) + "回");
            // The window closed: the files written so far stay.
            if (progress.stopRequested()) return RunStatus::Stop({});
            std::string m = WriteRepetitionFile(d, s, fileOf("", k), [&](int j) { return draws.count(j, k); });
            if (!m.empty()) return RunStatus::Stop(std::move(m));
            if (s.scheme == ResampleScheme::Split) {
                m = WriteRepetitionFile(d, s, fileOf("test", k), [&](int j) { return draws.count(j, k) == 0 ? 1 : 0; });
                if (!m.empty()) return RunStatus::Stop(std::move(m));
            }
        }
        return RunStatus::Done();
    }
    // One file: the attributes, a count variable per repetition, the figures.
    if (RunStatus refused = OutputTargetCheck(JoinPath(s.folder, s.name)); !refused) return refused;
    const int valn = d.valn(), objn = d.objn(), maxline = d.maxline();
    VectorData out;
    VectorSize size;
    size.valn = valn + R;
    size.objn = objn;
    size.maxline = maxline;
    out.dimension(size);
    out.filetype = d.filetype;
    out.comment = d.comment;
    std::string text;
    for (int j = 1; j <= objn; ++j) {
        int f = out.addFigureFrom(d, j, false);
        for (int k = 1; k <= valn; ++k) out.setVal(f, k, d.val(j, k));
        for (int k = 1; k <= R; ++k) {
            text.clear();
            AppendNumberText(text, draws.count(j, k));
            out.setVal(f, valn + k, text);
        }
    }
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(valn + R + maxline));
    for (int k = 1; k <= valn; ++k) names.push_back(d.valname(k));
    for (int k = 1; k <= R; ++k) names.push_back("itr" + std::to_string(k));
    names.insert(names.end(), {"type$", "name$", "nodenum$"});
    for (int j = 4; j <= maxline; ++j) names.push_back("xy" + std::to_string(j));
    out.setHeader(std::move(names), valn + R);
    FileContext ctx;
    ctx.missvalue = "";
    ctx.progress = progress;
    return VectorFileWrite(JoinPath(s.folder, s.name), out, ctx);
}

}  // namespace tv
