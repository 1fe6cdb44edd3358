/*
 * Writes a VectorData as a vector text file with CRLF line ends: the file type, the comment and
 * the names as three header lines, then one record per figure. Before anything is opened,
 * VectorWriteFault refuses attribute names that clash with the structure columns and numbers that
 * are not finite. Output is gathered in a buffer, flushed at each 1 MiB, and committed only after
 * the last figure. TrimmedCopy writes to a work path first and then copies that file trimmed to
 * the target.
 */
#include "core/vector_write.h"

#include <cmath>
#include <string_view>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/trimmed_copy.h"
#include "core/vector_header.h"
#include "platform/textfile.h"

namespace tv {

using vector_detail::CheckedAttributeCount;

// A record holds the attributes, the type, the name and a count, then coordinates. Each pair ends
// with a comma. The layout depends on the type; for example, a point with noden 1 whose part 1
// holds (3, 4) ends "1,3,4,".
void AppendFigureRecord(std::string& out, const VectorData& d, int j) {
    const int valn = d.valn();
    auto pair = [&out](double x, double y) {
        AppendNumberPrint(out, x);
        out.push_back(',');
        AppendNumberPrint(out, y);
        out.push_back(',');
    };
    for (int k = 1; k <= valn; ++k) AppendTextField(out, d.val(j, k));
    const std::string_view type = d.objtype(j);
    AppendTextField(out, type);
    AppendTextField(out, d.objname(j));
    const int parts = d.noden(j);
    // The type is compared exactly, so "Area" or "LINE" takes the last branch.
    if (type == "area" || type == "tree") {
        AppendNumberPrint(out, parts);
        out.push_back(',');
        for (int i = 1; i <= parts; ++i) {
            AppendTextField(out, d.mergin(j, i));
            auto xs = d.partX(j, i);
            auto ys = d.partY(j, i);
            AppendNumberPrint(out, static_cast<double>(xs.size()));
            out.push_back(',');
            for (std::size_t k = 0; k < xs.size(); ++k) pair(xs[k], ys[k]);
        }
    } else if (type == "polygon" || type == "line") {
        // Only part 1 is written, and the count is its node count rather than noden; any further
        // part is left out.
        const std::size_t n = parts >= 1 ? d.partX(j, 1).size() : 0;
        AppendNumberPrint(out, static_cast<double>(n));
        out.push_back(',');
        for (std::size_t k = 0; k < n; ++k) pair(d.partX(j, 1)[k], d.partY(j, 1)[k]);
    } else {
        // A point (or any other type): noden pairs of part 1; a node that
        // part 1 does not hold is written as 0, 0, as it is held.
        AppendNumberPrint(out, parts);
        out.push_back(',');
        const std::size_t have = parts >= 1 ? d.partX(j, 1).size() : 0;
        for (int k = 0; k < parts; ++k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            if (kk < have) pair(d.partX(j, 1)[kk], d.partY(j, 1)[kk]);
            else pair(0, 0);
        }
    }
}

namespace {

// The refusal is worded in Japanese only, whatever the chosen table.
std::string StructureNameRefusal(std::string_view name) {
    std::string m = "変数名 ";
    m += name;
    m += " は図形構造の変数名と同じなので使えません";
    return m;
}

}  // namespace

// Compares without regard to case. It matches type$, name$, nodenum, and x or y followed by digits
// only, the first of them 1 to 9: "X12" matches, while "x0", "x" and "x1a" do not. It returns an
// empty string when nothing matches.
std::string StructureNameMessage(std::string_view name) {
    const std::string low = AsciiLower(name);
    bool clash = low == "type$" || low == "name$" || low == "nodenum";
    if (!clash && low.size() >= 2 && (low[0] == 'x' || low[0] == 'y') && low[1] >= '1' && low[1] <= '9')
        clash = std::all_of(low.begin() + 1, low.end(), [](char c) { return c >= '0' && c <= '9'; });
    return clash ? StructureNameRefusal(name) : std::string();
}

// Returns a message only for the first attribute of figure j that is not a text variable and whose
// text reads as a non-finite number. The message names PlaceOf's variable when it gives one;
// otherwise it names the attribute and also offers making it text.
std::string AttributeValueFault(const VectorData& d, int j, const FigurePlaces& places) {
    for (int k = 1, valn = d.valn(); k <= valn; ++k) {
        const std::string_view v = d.val(j, k);
        if (IsTextVariable(d.valname(k)) || !NonFiniteNumberText(v)) continue;
        const FigurePlace at = PlaceOf(d, j, k, places);
        if (!at.variable.empty()) return FigureNotFiniteMessage(at, at.variable, v, NotFiniteRemedy::Correct);
        return FigureNotFiniteMessage(at, d.valname(k), v, NotFiniteRemedy::CorrectOrText);
    }
    return {};
}

std::string AttributeValuesFault(const VectorData& d, const FigurePlaces& places) {
    for (int j = 1, objn = d.objn(); j <= objn; ++j)
        if (std::string fault = AttributeValueFault(d, j, places); !fault.empty()) return fault;
    return {};
}

// Empty when the k-th value of figure j reads as a coordinate number. The place is looked up
// without FigurePlaces.
std::string CoordinateTextFault(const VectorData& d, int j, int k) {
    double v = 0;
    if (CoordinateNumber(d.val(j, k), v)) return {};
    return FigureNotFiniteMessage(PlaceOf(d, j, k, {}), "座標（" + d.valname(k) + "）", d.val(j, k),
                                  NotFiniteRemedy::Correct);
}

// The first fault found wins. The type$ name is checked first, then each figure's attributes
// before its coordinates.
std::string VectorWriteFault(const VectorData& d, const FigurePlaces& places) {
    const int valn = d.valn();
    // An attribute named "type$" is written only where the reader still
    // finds the figure structure at its place after the attributes.
    for (int k = 1; k <= valn; ++k)
        if (AsciiLower(d.valname(k)) == "type$") {
            // Only the first attribute named type$ is checked; the break skips the others.
            if (CheckedAttributeCount(d.valnames()) != valn) return StructureNameRefusal(d.valname(k));
            break;
        }
    for (int j = 1, objn = d.objn(); j <= objn; ++j) {
        if (std::string fault = AttributeValueFault(d, j, places); !fault.empty()) return fault;
        for (int i = 1, parts = d.noden(j); i <= parts; ++i) {
            auto xs = d.partX(j, i);
            auto ys = d.partY(j, i);
            for (std::size_t n = 0; n < xs.size(); ++n)
                if (!std::isfinite(xs[n]) || !std::isfinite(ys[n]))
                    return FigureNotFiniteMessage(PlaceOf(d, j, 0, places), "座標",
                                                  NumberText(xs[n]) + "," + NumberText(ys[n]),
                                                  NotFiniteRemedy::Correct);
        }
    }
    return {};
}

// Stops if the work path cannot serve this target. If the write to the staging file fails, that
// path is given back and the write's status returned. Otherwise the staging file is copied trimmed
// to the target, with the writers in `together`.
RunStatus TrimmedCopy(VectorData& d, const std::string& target, const FileContext& ctx, const std::string& work,
                      std::span<TextWriter* const> together) {
    if (RunStatus refused = CheckWorkTarget(work, target); !refused) return refused;
    const std::string staging = WorkPath(work);
    if (RunStatus written = VectorFileWrite(staging, d, ctx); !written) {
        GiveBackWorkPath(staging);
        return written;
    }
    return TrimmedCopies({{staging, target}}, ctx.progress, together);
}

// Checks the target against the inputs, then the faults, before opening the file, so a refused
// data set leaves the file untouched.
RunStatus VectorFileWrite(const std::string& filename, VectorData& d, const FileContext& ctx) {
    if (RunStatus refused = OutputOverInput(filename); !refused) return refused;
    if (std::string fault = VectorWriteFault(d, ctx.places); !fault.empty()) return RunStatus::Stop(std::move(fault));
    TextWriter w;
    if (!w.open(filename)) return RunStatus::Stop(CannotWriteMessage(filename));
    std::string out;
    out.reserve(1 << 20);
    AppendFieldText(out, d.filetype);
    out += "\r\n";
    AppendFieldText(out, d.comment);
    out += "\r\n";
    const auto& names = d.valnames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // An empty last name would look like a trailing comma, which every
        // read removes: write it as "" so that the header keeps its width.
        if (i + 1 == names.size() && names[i].empty()) out += "\"\",";
        else AppendTextField(out, OneLine(names[i]));
    }
    out += "\r\n";
    const int valn = d.valn();
    const int objn = d.objn();
    for (int j = 1; j <= objn; ++j) {
        // Values equal to ctx.missvalue are cleared in d itself, so d holds empty fields after the
        // write as well.
        for (int k = 1; k <= valn; ++k)
            if (d.val(j, k) == ctx.missvalue) d.setVal(j, k, {});
        AppendFigureRecord(out, d, j);
        out += "\r\n";
        if (out.size() >= (1 << 20)) {
            w.write(out);
            out.clear();
        }
        // Called once per figure, so progress and a stop request are seen during a long write.
        ctx.progress.yield();
    }
    w.write(out);
    // The window was closed during the write: the target stays as it was.
    if (ctx.progress.stopRequested()) return RunStatus::Stop({});
    // Commit comes after the stop check; a commit that fails reports the file as not writable.
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(filename));
    return RunStatus::Done();
}

}  // namespace tv
