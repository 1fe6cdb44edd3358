/*
 * Turns a 10 m mesh ".hgf" file into a point-grid vector file in three steps. SplitHgfName and
 * CheckHgfName take the sheet code and its outline from the file name; ReadHgfGrid loads the
 * header counts and every value into an HgfGrid; WriteHgfPoints places each value at the centre of
 * its cell within the outline and projects it. The file stores rows from the north, but rows are
 * written from the south, so the writer reaches values through HgfGrid::at. The projection's reach
 * is checked at the sheet corners before the output is opened, and again at each cell.
 */
#include "importers/hgf10m.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "core/file_common.h"
#include "core/numform.h"
#include "importers/elevation_points.h"
#include "platform/textfile.h"

namespace tv {

// Splits at every dot, keeping empty parts. "533945.dem.hgf" gives code "533945", kind "dem" and
// extension "hgf"; "533945.hgf" gives code "533945" with kind "dem". A name with no dot becomes
// all extension with an empty code.
HgfName SplitHgfName(const std::string& fileName) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t dot = fileName.find('.', at);
        parts.push_back(fileName.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    HgfName n;
    const std::size_t k = parts.size();
    n.extension = parts[k - 1];
    // With four or more parts, only the last three count: "a.533945.dem.hgf" takes the code
    // "533945".
    if (k >= 3) {
        n.kind = parts[k - 2];
        n.code = parts[k - 3];
    } else {
        n.kind = "dem";
        if (k == 2) n.code = parts[0];
    }
    return n;
}

RunStatus CheckHgfName(const HgfName& name, MeshBounds& outline) {
    // The extension is compared case-sensitively, so "HGF" is refused; outline is set only when
    // both checks pass.
    if (name.extension != "hgf") return RunStatus::Stop("ファイルのタイプが正しくありません");
    std::optional<MeshBounds> b = MeshSecondLevelBounds(name.code);
    if (!b) return RunStatus::Stop("ファイル名の地図コードが２次メッシュの６桁の数字ではありません：" + name.code);
    outline = *b;
    return RunStatus::Done();
}

namespace {

// A CR counts as a separator, so CRLF line ends split values just as LF does.
bool Separator(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The next header line (up to a line feed, which is consumed).
bool HeaderLine(const std::string& data, std::size_t& at, std::string_view& line) {
    if (at >= data.size()) return false;
    std::size_t lf = data.find('\n', at);
    if (lf == std::string::npos) lf = data.size();
    line = std::string_view(data).substr(at, lf - at);
    // After a last line with no LF, at becomes size() + 1, which the min(at, size) below clamps.
    at = lf + 1;
    return true;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The count of a "%COLS" or "%ROWS" line: the rest from its sixth character.
bool HeaderCount(std::string_view line, long long& n) {
    // Skips the five-character tag and trailing CR, spaces and tabs, then accepts only whole
    // numbers from 1 to 1e15: "%COLS 1125\r" gives 1125, while "%ROWS 0" and "%ROWS 2.5" fail.
    std::string_view rest = line.substr(std::min<std::size_t>(5, line.size()));
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    double v = 0;
    if (!StrictNumber(rest, v) || !(v >= 1) || v > 1e15 || v != std::floor(v)) return false;
    n = static_cast<long long>(v);
    return true;
}

}  // namespace

RunStatus ReadHgfGrid(const std::string& path, HgfGrid& grid, const Feedback& progress) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return RunStatus::Stop(CannotOpenMessage(FileNameOf(path)));
    // The whole file is read into memory in one go.
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    std::string_view line;
    if (!HeaderLine(data, at, line) || !StartsWith(line, "%HGF"))
        return RunStatus::Stop("ファイルのフォーマットが正しくありません");
    HgfGrid g;
    if (!HeaderLine(data, at, line) || !StartsWith(line, "%COLS") || !HeaderCount(line, g.columns))
        return RunStatus::Stop("ファイルの列数指定が正しくありません");
    if (!HeaderLine(data, at, line) || !StartsWith(line, "%ROWS") || !HeaderCount(line, g.rows))
        return RunStatus::Stop("ファイルの行数指定が正しくありません");

    const double cells = static_cast<double>(g.columns) * static_cast<double>(g.rows);
    // Each value takes at least one character and one separator, so the file holds at most about
    // size/2 + 1 values. Reserving the smaller bound keeps a huge header count from reserving
    // memory the file cannot fill.
    const auto want = static_cast<std::size_t>(std::min(cells, static_cast<double>(data.size() / 2 + 1)));
    g.values.reserve(want);
    const char* p = data.data() + std::min(at, data.size());
    const char* const end = data.data() + data.size();
    long long count = 0;
    // Stops after columns × rows values; anything after them is never parsed.
    while (static_cast<double>(count) < cells) {
        while (p < end && Separator(*p)) ++p;
        if (p == end) break;
        const char* s = p;
        while (p < end && !Separator(*p)) ++p;
        // Reports progress once per row, at the row's first value: with 1125 columns, value 2250
        // starts row 3 and reports 2 rows done.
        if (count % g.columns == 0)
            progress("読込 " +
                     PercentText(Percent(static_cast<double>(count / g.columns), static_cast<double>(g.rows))));
        double v = 0;
        const std::string_view token(s, static_cast<std::size_t>(p - s));
        if (!StrictNumber(token, v))
            return RunStatus::Stop("ファイルの " + std::to_string(count + 1) + " 番目の値が数値ではありません：" +
                                   SjisToUtf8(token));
        g.values.push_back(v);
        ++count;
    }
    // Running out of values before the count is reached reports how many were found.
    if (static_cast<double>(count) < cells)
        return RunStatus::Stop("ファイルの値が列数×行数（" + std::to_string(g.columns) + "×" + std::to_string(g.rows) +
                               "）より少なく，" + std::to_string(count) + " 個しかありません");
    // grid is replaced only when every value was read.
    grid = std::move(g);
    return RunStatus::Done();
}

RunStatus WriteHgfPoints(const HgfGrid& grid, const HgfWriteJob& job, const Feedback& progress) {
    if (RunStatus st = OutputOverInput(job.outPath, {job.inputPath}); !st) return st;
    const TransverseMercator tm = MakeProjection(job.origin, job.ellipsoid);
    const ProjectionReach reach(job.origin, job.ellipsoid);
    const MeshBounds& b = job.outline;
    const std::string sheetName = "ファイル " + FileNameOf(job.inputPath) + " の";
    // The corners in the order south-west, north-west, south-east, north-east, as latitude and
    // longitude pairs.
    const SheetCorners corners{b.south, b.west, b.north, b.west, b.south, b.east, b.north, b.east};
    // A corner beyond reach refuses the run before the output opens. The last argument says
    // whether the automatic zone takes its origin from the sheet's middle longitude.
    if (std::string m = SheetCornersBeyondReach(sheetName, corners, reach,
                                                AutoZoneGivesSameOrigin(job.origin, HgfReferenceLongitude(b)));
        !m.empty())
        return RunStatus::Stop(m);
    std::string comment = "北海道地図（株）GISMAP Terrain (10mメッシュ" + job.name.extension + ") " + job.name.code +
                          "." + job.name.kind + "." + job.name.extension;
    AppendCornerComment(comment, corners, tm);
    TextWriter out;
    if (!out.open(job.outPath)) return RunStatus::Stop(CannotWriteMessage(job.outPath));
    std::string attribute = job.name.kind;
    // Uppercases ASCII letters only, so "dem" becomes the attribute "DEM".
    std::transform(attribute.begin(), attribute.end(), attribute.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    out.writeLine("vector");
    out.writeLine(FieldText(comment));
    out.writeLine(PointGridHeader(attribute));

    const long long C = grid.columns, R = grid.rows;
    // Cell size is the outline divided by the counts, and centres sit half a cell in: with 1125
    // columns, column 1 lies at west + dx/2.
    const double dx = (b.east - b.west) / static_cast<double>(C);
    const double dy = (b.north - b.south) / static_cast<double>(R);
    std::vector<double> lon(static_cast<std::size_t>(C));
    for (long long c = 1; c <= C; ++c)
        lon[static_cast<std::size_t>(c - 1)] = b.west + dx * static_cast<double>(c - 1) + dx / 2;
    // Point names join the code, "x", the column and the row name: "533945x3y7".
    const std::string prefix = job.name.code + "x";
    std::string text, elevation, name;
    for (long long r = 1; r <= R; ++r) {
        progress("書込 " + PercentText(Percent(static_cast<double>(r), static_cast<double>(R))));
        // Here row 1 is the southern row; HgfGrid::at maps it to the last row in the file.
        const double lat = b.south + dy * static_cast<double>(r - 1) + dy / 2;
        const std::string rowName = "y" + std::to_string(r);
        text.clear();
        for (long long c = 1; c <= C; ++c) {
            // Values are stored in 0.1 m, so 1234 becomes 123.4. The zero test runs after the
            // division, so only a stored 0 is written "null".
            const double v = grid.at(c, r) / 10;
            elevation.clear();
            if (job.zeroAsMissing && v == 0) elevation = "null";
            else AppendNumberText(elevation, v);
            name = prefix;
            name += std::to_string(c);
            name += rowName;
            double x = 0, y = 0;
            const double cellLon = lon[static_cast<std::size_t>(c - 1)];
            // The reach is tested at each cell as well as at the corners; a cell beyond it
            // discards the partial output.
            if (!reach.holds(lat, cellLon)) {
                out.abandon();
                return RunStatus::Stop(
                    ProjectionReachMessage(sheetName + "点「" + name + "」", cellLon, reach.meridian()));
            }
            tm.project(lat, cellLon, x, y);
            AppendMeshPointLine(text, elevation, name, x, y);
            text += TextWriter::kLineEnd;
        }
        out.write(text);
        if (out.failed()) break;
    }
    // The target is replaced only when commit succeeds.
    if (!out.commit()) return RunStatus::Stop(CannotWriteMessage(job.outPath));
    return RunStatus::Done();
}

}  // namespace tv
