/*
 * Places individuals recorded along census lines in plane coordinates and writes them as a point
 * file. CensusLines indexes the line figures once. It keeps, in two flat arrays shared by all
 * lines, the distance walked at every vertex and the length of the segment starting there, and
 * place walks that table. PlaceIndividuals builds one index per call and fills a CensusPlacement
 * whose entries follow the table's figure order. WriteCensusPoints takes that placement to emit
 * one point per figure.
 */
#include "coords/line_census.h"

#include <algorithm>
#include <cmath>

#include "core/pi.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/vector_write.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Strict parsing with a caller-chosen fallback; PlaceIndividuals passes NaN so that a non-number
// is refused later, by place or by the across check.
double NumberOr(std::string_view text, double otherwise) {
    double v = 0;
    return StrictNumber(text, v) ? v : otherwise;
}

}  // namespace

CensusLines::CensusLines(const VectorData& lines) : lines_(lines) {
    const int objn = lines.objn();
    // insert_or_assign lets a later figure of the same name replace an earlier one; the keys are
    // views of the names held in `lines`, hence the lifetime rule.
    for (int j = 1; j <= objn; ++j)
        if (lines.objtype(j) == "line" && lines.noden(j) >= 1)
            byName_.insert_or_assign(lines.objname(j), Line{j, 0, 0});
    for (auto& [name, line] : byName_) {
        const auto xs = lines.partX(line.figure, 1);
        const auto ys = lines.partY(line.figure, 1);
        // Offsets follow the map's iteration order; each line's vertices occupy a contiguous run
        // of cum_ and len_.
        line.first = cum_.size();
        line.count = xs.size();
        double a = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            cum_.push_back(a);
            double len = 0;
            // The last vertex starts no segment and gets length 0, so cum_ and len_ each hold
            // exactly one entry per vertex.
            if (i + 1 < xs.size()) {
                const double dx = xs[i + 1] - xs[i];
                const double dy = ys[i + 1] - ys[i];
                len = std::sqrt(dx * dx + dy * dy);
            }
            len_.push_back(len);
            a += len;
        }
    }
}

bool CensusLines::place(std::string_view name, double along, double across, double& x, double& y) const {
    auto it = byName_.find(name);
    if (it == byName_.end()) return false;
    const Line& line = it->second;
    // One vertex gives no segment; a NaN or negative along fails the comparison.
    if (line.count < 2 || !(along >= 0)) return false;
    const double* cum = cum_.data() + line.first;
    const double* len = len_.data() + line.first;
    const std::size_t segments = line.count - 1;
    // Every segment before the first that ends at or beyond `along` ends
    // short of it; from there on, zero-length segments are passed over.
    std::size_t k = static_cast<std::size_t>(std::lower_bound(cum + 1, cum + line.count, along) - (cum + 1));
    // Example: vertices (0,0),(3,4),(3,4),(6,8) give cum 0,5,5,10 and len 5,0,5,0; along 7 finds
    // cum 10 at index 2, so k = 2 and the point is (3 + 2·0.6, 4 + 2·0.8) = (4.2, 5.6); along 5
    // stops at k = 0, the segment ending there.
    for (; k < segments; ++k) {
        if (cum[k] > along) return false;
        if (len[k] > 0 && along <= cum[k] + len[k]) break;
    }
    // along is beyond the line's total length.
    if (k >= segments) return false;
    const auto xs = lines_.partX(line.figure, 1);
    const auto ys = lines_.partY(line.figure, 1);
    const double dx = xs[k + 1] - xs[k];
    const double dy = ys[k + 1] - ys[k];
    const double ux = dx / len[k];
    const double uy = dy / len[k];
    // The across direction: u turned a quarter to the left, at unit length.
    const double c = std::cos(kPi / 2), s = std::sin(kPi / 2);
    double nx = ux * c - uy * s;
    double ny = ux * s + uy * c;
    // cos(π/2) is not exactly zero in floating point, so the turned vector is scaled back to unit
    // length.
    const double r = std::sqrt(nx * nx + ny * ny);
    nx /= r;
    ny /= r;
    // Start of segment k, plus the remaining distance along it, plus the offset along the left
    // normal.
    x = xs[k] + (along - cum[k]) * ux + across * nx;
    y = ys[k] + (along - cum[k]) * uy + across * ny;
    return true;
}

void PlaceIndividuals(const VectorData& table, const VectorData& lines, int along, int across, int lineName,
                      CensusPlacement& out, const Feedback& progress) {
    const int n = table.objn();
    // Every entry starts at (0, 0), which stays for any individual that is skipped or that place
    // refuses.
    out.x.assign(static_cast<std::size_t>(n), 0);
    out.y.assign(static_cast<std::size_t>(n), 0);
    const CensusLines index(lines);
    ProgressTicker ticker(progress, "", " %", n);
    const double nan = std::nan("");
    for (int k = 1; k <= n; ++k) {
        ticker.at(k);
        // A non-numeric along is left as NaN for place to refuse; only across is checked here.
        const double d = NumberOr(table.val(k, along), nan);
        const double s = NumberOr(table.val(k, across), nan);
        if (std::isnan(s)) continue;
        double x = 0, y = 0;
        if (index.place(table.val(k, lineName), d, s, x, y)) {
            out.x[static_cast<std::size_t>(k - 1)] = x;
            out.y[static_cast<std::size_t>(k - 1)] = y;
        }
    }
}

std::string CensusOutputPath(const std::string& folder, const std::string& tableName) {
    return JoinPath(folder, tableName + ".point.csv");
}

RunStatus WriteCensusPoints(const std::string& path, const VectorData& table, const std::string& lineComment,
                            const CensusPlacement& at) {
    if (RunStatus refused = OutputOverInput(path); !refused) return refused;
    TextWriter w;
    if (!w.open(path)) return RunStatus::Stop(CannotWriteMessage(path));
    std::string out = "vector\r\n";
    AppendFieldText(out, lineComment + " ラインセンサスの個体位置");
    out += "\r\n";
    for (int k = 1; k <= table.valn(); ++k) AppendTextField(out, OneLine(table.valname(k)));
    out += "type$,name$,NodeNum,x1,y1\r\n";
    const int n = table.objn();
    for (int j = 1; j <= n; ++j) {
        // A value no reader takes as a finite number in a numeric variable,
        // or a position that overflowed, stops the run: the file is left as
        // it was.
        const double x = at.x[static_cast<std::size_t>(j - 1)], y = at.y[static_cast<std::size_t>(j - 1)];
        // Both checks run before any field of this record is appended, and the writer is not
        // committed on that path.
        std::string fault = AttributeValueFault(table, j);
        if (fault.empty() && (!std::isfinite(x) || !std::isfinite(y)))
            fault = FigureNotFiniteMessage({j, std::string(table.objname(j))}, "座標",
                                           NumberText(x) + "," + NumberText(y), NotFiniteRemedy::Correct);
        if (!fault.empty()) return RunStatus::Stop(std::move(fault));
        for (int k = 1; k <= table.valn(); ++k) AppendTextField(out, table.val(j, k));
        out += "point,";
        if (table.objname(j).empty()) {
            out += 'P';
            out += std::to_string(j);
        } else {
            AppendFieldText(out, table.objname(j));
        }
        out += ",1,";
        AppendNumberPrint(out, x);
        out += ',';
        AppendNumberPrint(out, y);
        out += "\r\n";
        // The buffer is flushed at 1 MiB, so memory does not grow with the table.
        if (out.size() >= (1 << 20)) {
            w.write(out);
            out.clear();
        }
    }
    w.write(out);
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(path));
    return RunStatus::Done();
}

}  // namespace tv
