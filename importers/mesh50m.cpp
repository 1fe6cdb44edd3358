/*
 * Reads one 50 m elevation sheet and writes it as a point file in plane coordinates.
 * FindSheetMedium and FirstLevelFolders search a folder listing for the medium's index file, its
 * DATA folder and its numbered folders. ReadMemSheet reads a header of fixed character positions:
 * the outline, the world-edition corners and one flag per row. It then reads one data line per
 * flagged row into a MemSheet. WriteMemPoints checks the sheet against the projection's reach,
 * places each cell centre through MemCellCentre and writes one point line per cell.
 */
#include "importers/mesh50m.h"

#include <algorithm>

#include "core/degrees.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "importers/elevation_points.h"
#include "importers/land_use_tiles.h"
#include "platform/textfile.h"

namespace tv {

namespace {

bool SameIgnoringCase(const std::string& a, const char* b) { return AsciiLower(a) == AsciiLower(b); }

}  // namespace

SheetMedium FindSheetMedium(const std::string& folder, const std::vector<std::string>& files,
                            const std::vector<std::string>& subfolders) {
    SheetMedium m;
    const auto index =
        std::find_if(files.begin(), files.end(), [](const std::string& f) { return SameIgnoringCase(f, "ZUMEI.CSV"); });
    const auto data = std::find_if(subfolders.rbegin(), subfolders.rend(),
                                   [](const std::string& d) { return SameIgnoringCase(d, "DATA"); });
    // Both ZUMEI.CSV and a DATA subfolder must be listed, in any letter case; otherwise m comes
    // back default-constructed. The first matching index file and the last matching DATA folder
    // are taken.
    if (index == files.end() || data == subfolders.rend()) return m;
    m.root = true;
    m.world = std::any_of(files.begin(), files.end(),
                          [](const std::string& f) { return SameIgnoringCase(f, "INFZUMEI.TXT"); });
    m.dataFolder = JoinPath(folder, *data);
    m.indexPath = JoinPath(folder, *index);
    return m;
}

std::vector<int> FirstLevelFolders(const std::vector<std::string>& subfolders) {
    std::vector<int> cells;
    for (const std::string& name : subfolders) {
        if (static_cast<int>(cells.size()) >= kMaxFirstLevelFolders) break;
        double v = 0;
        // A name counts when its last four characters pass StrictNumber as a whole number, so a
        // folder ending in "5339" gives 5339. At most kMaxFirstLevelFolders are kept, in listing
        // order.
        if (!StrictNumber(LastCharacters(name, 4), v) || v != static_cast<int>(v)) continue;
        cells.push_back(static_cast<int>(v));
    }
    return cells;
}

namespace {

constexpr int kFlagsAt = 226;    // position of the northern row's flag
constexpr int kCornersAt = 766;  // the world-datum corners
constexpr int kCornerWidth = 17;
constexpr int kTokyoHeaderLength = kFlagsAt + kSheetCells - 1;
constexpr int kWorldHeaderLength = kCornersAt + 4 * kCornerWidth - 2;  // the last corner may end after its seconds
// Data field c occupies characters 5c + 5 to 5c + 9 (10 to 14 for c = 1), so the last field ends
// at 9 + 5 kSheetCells.
constexpr int kDataLineLength = 9 + 5 * kSheetCells;

// A line of the file by character positions counted from 1.
class CharLine {
public:
    // Records where each character starts by skipping UTF-8 continuation bytes, so field positions
    // count characters and multibyte text before a field does not shift it.
    explicit CharLine(std::string text) : s_(std::move(text)) {
        for (std::size_t i = 0; i < s_.size(); ++i)
            if ((static_cast<unsigned char>(s_[i]) & 0xC0) != 0x80) starts_.push_back(i);
    }
    int length() const { return static_cast<int>(starts_.size()); }
    // pos must lie within 1 to length(); a span running past the last character is cut at the end
    // of the line.
    std::string_view mid(int pos, int width) const {
        const auto b = static_cast<std::size_t>(pos - 1);
        const auto e = static_cast<std::size_t>(pos - 1 + width);
        const std::size_t from = starts_[b];
        const std::size_t to = e < starts_.size() ? starts_[e] : s_.size();
        return std::string_view(s_).substr(from, to - from);
    }

private:
    std::string s_;
    std::vector<std::size_t> starts_;
};

// A number field: blanks are ignored, a sign may lead, an empty field is 0.
bool FixedNumber(std::string_view f, int& v) {
    std::string t;
    for (char c : f)
        if (c != ' ') t += c;
    std::size_t at = 0;
    bool neg = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        neg = t[0] == '-';
        at = 1;
        if (t.size() == 1) return false;
    }
    if (t.size() - at > 9) return false;
    int n = 0;
    for (; at < t.size(); ++at) {
        if (t[at] < '0' || t[at] > '9') return false;
        n = n * 10 + (t[at] - '0');
    }
    v = neg ? -n : n;
    return true;
}

class MemReader {
public:
    explicit MemReader(const std::string& path) : file_(FileNameOf(path)) {}

    std::string notANumber(long long line, int pos) const {
        return "標高ファイルの " + std::to_string(line) + " 行目 " + std::to_string(pos) +
               " 文字目が数値ではありません：" + file_;
    }
    std::string tooShort(long long line) const {
        return "標高ファイルの " + std::to_string(line) + " 行目が短すぎます：" + file_;
    }
    std::string endsEarly() const { return "標高ファイルが途中で終わっています：" + file_; }

    bool number(const CharLine& l, long long line, int pos, int width, int& v, std::string& message) const {
        if (FixedNumber(l.mid(pos, width), v)) return true;
        message = notANumber(line, pos);
        return false;
    }

    // Degrees, minutes and seconds (seconds in tenths when tenths) at pos.
    bool angle(const CharLine& l, int pos, int secondsWidth, bool tenths, double& a, std::string& message) const {
        int d = 0, m = 0, s = 0;
        if (!number(l, 1, pos, 3, d, message) || !number(l, 1, pos + 3, 2, m, message) ||
            !number(l, 1, pos + 5, secondsWidth, s, message))
            return false;
        a = DecimalDegrees(d, m, tenths ? s / 10.0 : static_cast<double>(s));
        return true;
    }

private:
    std::string file_;
};

}  // namespace

RunStatus ReadMemSheet(const std::string& path, bool worldEdition, MemSheet& sheet, const Feedback& progress) {
    MemReader fmt(path);
    TextReader in;
    if (!in.open(path)) return RunStatus::Stop(CannotOpenMessage(FileNameOf(path)));
    std::string text;
    if (!in.readLine(text)) return RunStatus::Stop(fmt.endsEarly());
    const CharLine header(std::move(text));
    if (header.length() < (worldEdition ? kWorldHeaderLength : kTokyoHeaderLength))
        return RunStatus::Stop(fmt.tooShort(1));
    // Parsed into a local sheet and moved into `sheet` only at the end, so a stopped read leaves
    // `sheet` as it was.
    MemSheet s;
    std::string m;
    // The outline takes 7 characters each from position 30: south, west, north, east.
    if (!fmt.angle(header, 30, 2, false, s.south, m) || !fmt.angle(header, 37, 2, false, s.west, m) ||
        !fmt.angle(header, 44, 2, false, s.north, m) || !fmt.angle(header, 51, 2, false, s.east, m))
        return RunStatus::Stop(m);
    if (worldEdition)
        for (int k = 0; k < 4; ++k) {
            // Corner k starts 17 characters after corner k - 1, with its latitude at `at` and its
            // longitude 8 further on. k runs SW, SE, NW, NE, as the messages below name them.
            const int at = kCornersAt + k * kCornerWidth;
            if (!fmt.angle(header, at, 3, true, s.cornerLat[static_cast<std::size_t>(k)], m) ||
                !fmt.angle(header, at + 8, 3, true, s.cornerLon[static_cast<std::size_t>(k)], m))
                return RunStatus::Stop(m);
        }
    // A sheet whose outline lies off the globe would place its points
    // thousands of kilometres away.
    const std::string sheetName = "標高ファイル " + FileNameOf(path) + " の";
    if (std::string off = FilePositionMessage(sheetName + "南西隅", s.south, s.west); !off.empty())
        return RunStatus::Stop(off);
    if (std::string off = FilePositionMessage(sheetName + "北東隅", s.north, s.east); !off.empty())
        return RunStatus::Stop(off);
    if (worldEdition) {
        static const char* const corners[4] = {"世界測地系の南西隅", "世界測地系の南東隅", "世界測地系の北西隅",
                                               "世界測地系の北東隅"};
        for (std::size_t k = 0; k < 4; ++k)
            if (std::string off = FilePositionMessage(sheetName + corners[k], s.cornerLat[k], s.cornerLon[k]);
                !off.empty())
                return RunStatus::Stop(off);
    }
    std::string_view flags = header.mid(kFlagsAt, kSheetCells);
    for (int k = 0; k < kSheetCells; ++k)
        if (flags[static_cast<std::size_t>(k)] < '0' || flags[static_cast<std::size_t>(k)] > '9')
            return RunStatus::Stop(fmt.notANumber(1, kFlagsAt + k));

    const std::size_t cells = static_cast<std::size_t>(kSheetCells) * kSheetCells;
    s.kind.assign(cells, CellKind::Empty);
    s.value.assign(cells, 0);
    long long lineNo = 1;
    // Flags run north first: flag 0 belongs to row kSheetCells, the northern row, while row 1 is
    // the southern row.
    for (int r = kSheetCells; r >= 1; --r) {
        progress(PercentText(Percent(kSheetCells - r, kSheetCells)));
        const char flag = flags[static_cast<std::size_t>(kSheetCells - r)];
        const std::size_t row = static_cast<std::size_t>(r - 1) * kSheetCells;
        // '0' makes the whole row sea and consumes no data line; only '1' reads one.
        if (flag == '0') {
            std::fill_n(s.kind.begin() + static_cast<std::ptrdiff_t>(row), kSheetCells, CellKind::Sea);
            continue;
        }
        if (flag != '1') continue;  // no line: the row stays empty
        if (!in.readLine(text)) return RunStatus::Stop(fmt.endsEarly());
        ++lineNo;
        const CharLine data(std::move(text));
        if (data.length() < kDataLineLength) return RunStatus::Stop(fmt.tooShort(lineNo));
        for (int c = 1; c <= kSheetCells; ++c) {
            int v = 0;
            if (!fmt.number(data, lineNo, 5 * c + 5, 5, v, m)) return RunStatus::Stop(m);
            const std::size_t k = row + static_cast<std::size_t>(c - 1);
            // Negative values mark sea but are still kept in value; zero and above are land.
            s.kind[k] = v < 0 ? CellKind::Sea : CellKind::Land;
            s.value[k] = v;
        }
    }
    sheet = std::move(s);
    return RunStatus::Done();
}

double MemReferenceLongitude(const MemSheet& s, bool worldPath) {
    // World sheets use the mean of the four corner longitudes; other sheets use the mean of the
    // west and east edges.
    if (worldPath) return MeanLongitude(s.cornerLon);
    return MeanLongitude({s.west, s.east});
}

void MemCellCentre(const MemSheet& s, bool worldPath, int c, int r, double& lat, double& lon) {
    const double n = kSheetCells;
    if (worldPath) {
        // Bilinear placement between the four corners: a runs along the southern and northern
        // edges, and b runs from the southern point to the northern one. c = 1 gives a = 0.5, half
        // a cell in from the western corners.
        const double a = c - 1 + 0.5, b = r - 1 + 0.5;
        const double latS = a * ((s.cornerLat[1] - s.cornerLat[0]) / n) + s.cornerLat[0];
        const double lonS = a * ((s.cornerLon[1] - s.cornerLon[0]) / n) + s.cornerLon[0];
        const double latN = a * ((s.cornerLat[3] - s.cornerLat[2]) / n) + s.cornerLat[2];
        const double lonN = a * ((s.cornerLon[3] - s.cornerLon[2]) / n) + s.cornerLon[2];
        lat = latS + b * ((latN - latS) / n);
        lon = lonS + (lonN - lonS) / n * b;
        return;
    }
    // A regular grid: column c's centre lies (c - 0.5) cell widths east of west, so c = 1 sits
    // half a cell in; latitude is found the same way from south.
    lon = (s.east - s.west) / n * (c - 1) + s.west + (s.east - s.west) / n / 2;
    lat = s.south + (s.north - s.south) / n * (r - 1) + (s.north - s.south) / n / 2;
}

RunStatus WriteMemPoints(const MemSheet& s, const MemWriteJob& job, const Feedback& progress) {
    if (RunStatus st = OutputOverInput(job.outPath, {job.readPath}); !st) return st;
    const TransverseMercator tm = MakeProjection(job.origin, job.ellipsoid);
    const ProjectionReach reach(job.origin, job.ellipsoid);
    const std::string sheetName = "標高ファイル " + FileNameOf(job.readPath) + " の";
    const std::string tail = LastCharacters(job.inputPath, 10);
    std::string comment = "国土地理院「数値地図50mメッシュ（標高）」 ";
    comment += job.worldPath ? "世界測地系" : "日本測地系";
    comment += tail;
    SheetCorners corners;
    if (job.worldPath) {
        // Both branches list the corners as SW, NW, SE, NE, so the reach check and the comment see
        // one order.
        corners = {s.cornerLat[0], s.cornerLon[0], s.cornerLat[2], s.cornerLon[2],
                   s.cornerLat[1], s.cornerLon[1], s.cornerLat[3], s.cornerLon[3]};
    } else {
        corners = {s.south, s.west, s.north, s.west, s.south, s.east, s.north, s.east};
    }
    // The whole sheet is checked against the projection's reach before the file is opened, so an
    // outlying sheet writes nothing.
    if (std::string m = SheetCornersBeyondReach(
            sheetName, corners, reach, AutoZoneGivesSameOrigin(job.origin, MemReferenceLongitude(s, job.worldPath)));
        !m.empty())
        return RunStatus::Stop(m);
    AppendCornerComment(comment, corners, tm);
    TextWriter out;
    if (!out.open(job.outPath)) return RunStatus::Stop(CannotWriteMessage(job.outPath));
    out.writeLine("vector");
    out.writeLine(FieldText(comment));
    out.writeLine(PointGridHeader("DEM"));

    // Point names: the first six of the last ten characters of inputPath, then "x", column, "y",
    // row; c = 3, r = 12 gives prefix + "3y12".
    const std::string prefix = FirstCharacters(tail, 6) + "x";
    const char* sea = job.seaAsZero ? "0" : "null";
    std::string text, elevation, name;
    for (int r = 1; r <= kSheetCells; ++r) {
        progress(PercentText(Percent(r, kSheetCells)));
        text.clear();
        const std::string rowName = "y" + std::to_string(r);
        for (int c = 1; c <= kSheetCells; ++c) {
            const std::size_t k = static_cast<std::size_t>(r - 1) * kSheetCells + static_cast<std::size_t>(c - 1);
            elevation.clear();
            // Land is stored in tenths, so 1234 writes 123.4; sea writes "0" or "null"; an Empty
            // cell leaves the field blank.
            if (s.kind[k] == CellKind::Land) AppendNumberText(elevation, s.value[k] / 10.0);
            else if (s.kind[k] == CellKind::Sea) elevation = sea;
            name = prefix;
            name += std::to_string(c);
            name += rowName;
            double lat = 0, lon = 0, x = 0, y = 0;
            MemCellCentre(s, job.worldPath, c, r, lat, lon);
            // Catches a centre beyond reach inside a sheet whose corners passed; the partial file
            // is abandoned.
            if (!reach.holds(lat, lon)) {
                out.abandon();
                return RunStatus::Stop(ProjectionReachMessage(sheetName + "点「" + name + "」", lon, reach.meridian()));
            }
            tm.project(lat, lon, x, y);
            AppendMeshPointLine(text, elevation, name, x, y);
            text += TextWriter::kLineEnd;
        }
        out.write(text);
        // The loop stops at the first failed write; commit's result then decides the outcome.
        if (out.failed()) break;
    }
    if (!out.commit()) return RunStatus::Stop(CannotWriteMessage(job.outPath));
    return RunStatus::Done();
}

}  // namespace tv
