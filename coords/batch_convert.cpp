/*
 * Turns each figure of a vector data set into projected plane coordinates, taken either from
 * latitude and longitude variables or from regional mesh codes. A read step (ReadLatLongs or
 * ReadMeshCells) fills one entry per figure at index j − 1. A reach check tests those entries
 * against a ProjectionReach built once. A conversion step then writes a fresh data set: the
 * input's attributes, then structure and coordinate columns. Each check stops at the first bad
 * figure with a RunStatus message naming it through RecordName. The conversion steps index the
 * entries without checks, so they expect a successful read covering every figure.
 */
#include "coords/batch_convert.h"

#include <cmath>

#include "core/degrees.h"
#include "core/missing_value.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/projection.h"
#include "core/projection_reach.h"
#include "core/variables.h"

namespace tv {

namespace {

// Names figure j (counted from 1) by its number and name, e.g. 3 and "A" give "3番目の図形（A）".
std::string RecordName(const VectorData& d, int j) {
    std::string m = std::to_string(j);
    m += "番目の図形（";
    m += d.objname(j);
    m += "）";
    return m;
}

// The output's header: the attributes of `in`, then the structure columns and
// the coordinate names given.
void DimensionOutput(const VectorData& in, std::initializer_list<const char*> coordinates, int nodes, VectorData& out) {
    // Only the first valn names are taken as attributes; the structure and coordinate columns
    // follow them in place of any further input names.
    std::vector<std::string> header(in.valnames().begin(), in.valnames().begin() + in.valn());
    for (const char* n : {"type$", "name$", "NodeNum"}) header.emplace_back(n);
    for (const char* n : coordinates) header.emplace_back(n);
    VectorSize size;
    size.valn = in.valn();
    size.objn = in.objn();
    // maxline counts the columns after the attributes: 3 structure columns plus the coordinate
    // names, so 5 for points and 11 for four-node polygons.
    size.maxline = static_cast<int>(header.size()) - in.valn();
    size.maxpolygon = 1;
    size.maxnode = nodes;
    size.totalParts = in.objn();
    // Each figure has one part and a fixed node count, so the node total is figures × nodes; the
    // count is widened to long long before multiplying.
    size.totalNodes = static_cast<long long>(in.objn()) * nodes;
    out.dimension(size);
    out.setHeader(std::move(header), in.valn());
    out.filetype = "vector";
}

// Attributes keep their column numbers because the output header starts with the same valn names.
void CopyValues(const VectorData& in, int j, VectorData& out) {
    for (int k = 1; k <= in.valn(); ++k) out.setVal(j, k, in.val(j, k));
}

// Only spaces are stripped; tabs and other blanks stay in the text.
std::string_view WithoutBlanksAround(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

}  // namespace

RunStatus ReadLatLongs(const VectorData& d, const LatLongColumns& columns, LatLongs& out) {
    const int objn = d.objn();
    // Each part refers to its name inside `columns`, which must outlive this call; a column of 0
    // means the part is not read.
    struct Part {
        const std::string& name;
        VariableBox box;
        const char* what;
        int column = 0;
    };
    Part lat[3] = {{columns.latDegrees, {"緯度（度）の変数", "緯　度", "→度"}, "緯度"},
                   {columns.latMinutes, {"緯度（分）の変数", "緯　度", "→分"}, "緯度の分"},
                   {columns.latSeconds, {"緯度（秒）の変数", "緯　度", "→秒"}, "緯度の秒"}};
    Part lon[3] = {{columns.lonDegrees, {"経度（度）の変数", "経　度", "→度"}, "経度"},
                   {columns.lonMinutes, {"経度（分）の変数", "経　度", "→分"}, "経度の分"},
                   {columns.lonSeconds, {"経度（秒）の変数", "経　度", "→秒"}, "経度の秒"}};
    // The degrees are needed, minutes and seconds may be left out; a name
    // the data set lacks is refused in every box.
    for (Part* p : {&lat[0], &lon[0]})
        if (RunStatus r = NeededVariable(d, p->name, p->box, p->column); !r) return r;
    for (Part* p : {&lat[1], &lat[2], &lon[1], &lon[2]})
        if (RunStatus r = OptionalVariable(d, p->name, p->box, p->column); !r) return r;
    // Every figure starts at 0 degrees, so a stop part way through leaves the later entries at 0.
    out.lat.assign(static_cast<std::size_t>(objn), 0);
    out.lon.assign(static_cast<std::size_t>(objn), 0);
    // The parts as the file gives them: "d度m分s秒" (a part left out is not
    // told, an empty one is 0).
    auto partsGiven = [](const Part* parts, const std::string_view* texts) {
        static const char* const units[3] = {"度", "分", "秒"};
        std::string g;
        for (int p = 0; p < 3; ++p) {
            if (parts[p].column == 0) continue;
            g += IsMissingValue(texts[p]) ? std::string_view("0") : WithoutBlanksAround(texts[p]);
            g += units[p];
        }
        return g;
    };
    // The value as the file gives it, for the refusal of a position off the
    // globe: the degrees as they stand, or "d度m分s秒（decimal）" when minutes
    // or seconds are read.
    auto given = [&partsGiven](const Part* p, const std::string_view* texts, double degrees) {
        // With degrees alone, the trimmed text is shown as it stands; otherwise the parts are
        // followed by the decimal value, e.g. "35度30分0秒（35.5 度）".
        if (p[1].column == 0 && p[2].column == 0) return std::string(WithoutBlanksAround(texts[0]));
        return partsGiven(p, texts) + "（" + PlainText(degrees) + " 度）";
    };
    for (int j = 1; j <= objn; ++j) {
        // Views for parts that are not read stay empty; partsGiven skips them through their column
        // of 0.
        std::string_view texts[2][3];
        double degrees[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const Part* parts = k == 0 ? lat : lon;
            double v[3] = {0, 0, 0};
            for (int p = 0; p < 3; ++p) {
                if (parts[p].column == 0) continue;
                std::string_view text = d.val(j, parts[p].column);
                texts[k][p] = text;
                // A missing minute or second keeps its 0 in v, and the loop goes on.
                if (IsMissingValue(text)) {
                    // Missing minutes and seconds are 0; missing degrees
                    // leave no position at all.
                    if (p == 0)
                        return RunStatus::Stop(RecordName(d, j) + "の" + parts[p].what + "がありません（" +
                                               (text.empty() ? std::string("空欄") : std::string(text)) +
                                               "）．ファイルの" + parts[p].what +
                                               "を確かめてください　ファイルは書き出していません");
                } else if (!StrictNumber(text, v[p])) {
                    return RunStatus::Stop(RecordName(d, j) + "の" + parts[p].what + "の値が数値ではありません：" +
                                           std::string(text));
                }
            }
            // Minutes or seconds whose sign contradicts the degrees leave no
            // one angle.
            if (DegreesSignsContradict(v[0], v[1], v[2]))
                return RunStatus::Stop(RecordName(d, j) + "の" + parts[0].what +
                                       "の符号が度と分・秒で食い違っています（" + partsGiven(parts, texts[k]) + "）．" +
                                       kDegreesSignsAdvice + "　ファイルは書き出していません");
            // Latitude is built first, then longitude; a fault in either angle stops before the
            // globe test, which needs both.
            degrees[k] = DecimalDegrees(v[0], v[1], v[2]);
        }
        // Figures before the stopping one are already stored in out.
        if (!PositionOnGlobe(degrees[0], degrees[1]))
            return RunStatus::Stop(FilePositionMessage(RecordName(d, j), degrees[0], degrees[1],
                                                       given(lat, texts[0], degrees[0]),
                                                       given(lon, texts[1], degrees[1])));
        out.lat[static_cast<std::size_t>(j - 1)] = degrees[0];
        out.lon[static_cast<std::size_t>(j - 1)] = degrees[1];
    }
    return RunStatus::Done();
}

namespace {

// The refusal of figure i (from 0) beyond reach. Where the automatic zone
// takes the meridian used from these figures (their reference longitude, as
// the window passes it to the zone rule), applying it again chooses the same
// one: the span of the figures is told instead, from the westmost figure (its
// `west`) to the eastmost (its `east`).
template <class West, class East>
RunStatus FigureBeyondReach(const VectorData& d, std::size_t i, double lon, const ProjectionOrigin& origin,
                            double reference, std::size_t figures, West&& west, East&& east) {
    // When the automatic zone would pick a different meridian, the message names only this figure,
    // its longitude and the meridian in use.
    if (!AutoZoneGivesSameOrigin(origin, reference))
        return RunStatus::Stop(ProjectionReachMessage(RecordName(d, static_cast<int>(i) + 1), lon, origin.ckeido0));
    LongitudeEnds ends(origin.ckeido0);
    // Each figure's west and east ends are offered with its index, so the span message can name
    // the extreme figures by number.
    for (std::size_t k = 0; k < figures; ++k) {
        ends.take(west(k), static_cast<long long>(k));
        ends.take(east(k), static_cast<long long>(k));
    }
    return RunStatus::Stop(
        ProjectionSpanMessage(ends, [&d](long long k) { return RecordName(d, static_cast<int>(k) + 1); }));
}

}  // namespace

RunStatus LatLongsWithinReach(const VectorData& d, const LatLongs& at, const ProjectionOrigin& origin, Ellipsoid e) {
    // The reach is built once; figures are tested in order, and the first one out of reach stops
    // the check.
    const ProjectionReach reach(origin, e);
    for (std::size_t i = 0; i < at.lat.size(); ++i)
        if (!reach.holds(at.lat[i], at.lon[i])) {
            auto lon = [&at](std::size_t k) { return at.lon[k]; };
            // A point has a single longitude, so one accessor serves as both its west and its
            // east; the reference is the mean longitude of all figures.
            return FigureBeyondReach(d, i, at.lon[i], origin, MeanLongitude(at.lon), at.lon.size(), lon, lon);
        }
    return RunStatus::Done();
}

RunStatus MeshCellsWithinReach(const VectorData& d, const std::vector<MeshBounds>& cells,
                               const ProjectionOrigin& origin, Ellipsoid e) {
    const ProjectionReach reach(origin, e);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const MeshBounds& c = cells[i];
        // All four corners are tested in the order south-west, south-east, north-west, north-east;
        // the longitude of the first failing corner is reported.
        for (double lat : {c.south, c.north})
            for (double lon : {c.west, c.east})
                if (!reach.holds(lat, lon))
                    return FigureBeyondReach(
                        d, i, lon, origin, MeanMiddleLongitude(cells), cells.size(),
                        [&cells](std::size_t k) { return cells[k].west; },
                        [&cells](std::size_t k) { return cells[k].east; });
    }
    return RunStatus::Done();
}

// Any ellipsoid other than Bessel is labelled as the world datum, and any utm value other than 1
// as plane rectangular.
std::string ProjectionComment(Ellipsoid e, const ProjectionOrigin& origin) {
    std::string s = e == Ellipsoid::Bessel ? "日本測地系　" : "世界測地系　";
    s += origin.utm == 1 ? "UTM　" : "平面直角座標　";
    s += "原点 経度＝";
    AppendNumberText(s, origin.ckeido0);
    s += " 緯度＝";
    AppendNumberText(s, origin.cido0);
    return s;
}

void GeoPointsToPlane(const VectorData& in, const LatLongs& at, const ProjectionOrigin& origin, Ellipsoid e,
                      VectorData& out, const Feedback& progress) {
    const int objn = in.objn();
    // Each figure gets one node; the projection is built once and used for all figures.
    DimensionOutput(in, {"xy1", "xy2"}, 1, out);
    const TransverseMercator tm = MakeProjection(origin, e);
    ProgressTicker ticker(progress, "", " %", objn);
    for (int j = 1; j <= objn; ++j) {
        // Feedback is stepped before each figure's work.
        ticker.at(j);
        double x = 0, y = 0;
        tm.project(at.lat[static_cast<std::size_t>(j - 1)], at.lon[static_cast<std::size_t>(j - 1)], x, y);
        out.addFigure("point", in.objname(j));
        CopyValues(in, j, out);
        out.addPart("");
        out.addNode(x, y);
    }
}

// Cells are sized and reset first, so a stop leaves earlier cells filled and later ones at their
// default.
RunStatus ReadMeshCells(const VectorData& d, int column, std::vector<MeshBounds>& cells) {
    const int objn = d.objn();
    cells.assign(static_cast<std::size_t>(objn), MeshBounds{});
    for (int j = 1; j <= objn; ++j) {
        std::string_view code = d.val(j, column);
        const MeshCell cell = MeshCodeToCell(code);
        if (!cell.ok()) return RunStatus::Stop(RecordName(d, j) + "のメッシュ番号を読めません：" + std::string(code));
        cells[static_cast<std::size_t>(j - 1)] = cell.cell();
    }
    return RunStatus::Done();
}

double MeanMiddleLongitude(const std::vector<MeshBounds>& cells) {
    std::vector<double> middles;
    middles.reserve(cells.size());
    // E.g. west 139.75 and east 139.7625 give a middle of 139.75625; MeanLongitude then averages
    // these middles.
    for (const MeshBounds& c : cells) middles.push_back((c.west + c.east) / 2);
    return MeanLongitude(middles);
}

void MeshCellsToPlane(const VectorData& in, int column, const std::vector<MeshBounds>& cells, bool polygons,
                      const ProjectionOrigin& origin, Ellipsoid e, VectorData& out, const Feedback& progress) {
    const int objn = in.objn();
    if (polygons) DimensionOutput(in, {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"}, 4, out);
    else DimensionOutput(in, {"xy1", "xy2"}, 1, out);
    const TransverseMercator tm = MakeProjection(origin, e);
    ProgressTicker ticker(progress, "", " %", objn);
    std::string name;
    for (int j = 1; j <= objn; ++j) {
        ticker.at(j);
        const MeshBounds& c = cells[static_cast<std::size_t>(j - 1)];
        // South-west, south-east, north-east, north-west.
        double x[4], y[4];
        // Corners are stored south-west, south-east, north-east, north-west; the polygon branch
        // below reorders them.
        tm.project(c.south, c.west, x[0], y[0]);
        tm.project(c.south, c.east, x[1], y[1]);
        tm.project(c.north, c.east, x[2], y[2]);
        tm.project(c.north, c.west, x[3], y[3]);
        name.assign("mc");
        // The code text is appended exactly as the file holds it, without trimming.
        name += in.val(j, column);
        out.addFigure(polygons ? "polygon" : "point", name);
        CopyValues(in, j, out);
        if (polygons) {
            out.addPart("out");
            // Indices 0, 3, 2, 1 give the nodes south-west, north-west, north-east, south-east, in
            // one part named "out".
            for (int k : {0, 3, 2, 1}) out.addNode(x[k], y[k]);
        } else {
            out.addPart("");
            // A point is the mean of the four projected corners, not the projected middle of the
            // cell.
            out.addNode((x[0] + x[1] + x[2] + x[3]) / 4, (y[0] + y[1] + y[2] + y[3]) / 4);
        }
    }
}

}  // namespace tv
