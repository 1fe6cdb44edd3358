/*
 * Converts a GTOPO30 tile into a point-grid vector file in two stages. ReadGtopoHeader fills a
 * GtopoHeader from the keyword header, and GtopoConvert uses it to read, from the sample file,
 * only the byte runs that lie inside a GtopoRange. Cell centres come from RowLatitude and
 * ColumnLongitude, which the range checks, GtopoFirstLongitude, GtopoCellsOnGlobe and the writer
 * all share, so they agree on which cells are written. GtopoConvert runs its output and globe
 * checks before it opens the output, and on every stop it leaves the target as it was.
 */
#include "importers/gtopo30.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/projection_reach.h"
#include "importers/elevation_points.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Keywords fill a fixed field at the start of the line, so the value begins at the fourteenth
// character.
constexpr std::size_t kKeywordWidth = 13;

// Strips only spaces and tabs from both ends; a value that is all blanks becomes the empty string.
std::string TrimBlanks(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

std::string NotANumber(const char* keyword, const std::string& value) {
    return std::string("ヘッダファイルの ") + keyword + " の値が数値ではありません：" + value;
}

// A keyword missing from the header (null text) succeeds and leaves v untouched, so the 0 that
// GtopoHeader starts with stands.
bool ReadReal(const char* keyword, const std::string* text, double& v, std::string& message) {
    if (!text) return true;  // not in the header: 0
    if (!StrictNumber(*text, v)) {
        message = NotANumber(keyword, *text);
        return false;
    }
    return true;
}

// Accepts whole values only: "1200" passes and "1200.5" fails. A magnitude beyond 9e15 is refused
// before the cast, which keeps the count where a double still holds every whole number exactly.
bool ReadCount(const char* keyword, const std::string* text, std::int64_t& n, std::string& message) {
    double v = 0;
    if (!ReadReal(keyword, text, v, message)) return false;
    if (v != std::floor(v) || std::fabs(v) > 9e15) {
        message = std::string("ヘッダファイルの ") + keyword + " の値が整数ではありません：" + *text;
        return false;
    }
    n = static_cast<std::int64_t>(v);
    return true;
}

}  // namespace

RunStatus ReadGtopoHeader(const std::string& path, GtopoHeader& header) {
    NoteFileTaken(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) return RunStatus::Stop(CannotOpenMessage(FileNameOf(path)));
    struct Slot {
        const char* keyword;  // padded to 13 characters
        std::string value = {};
        bool seen = false;
    };
    // Each keyword is padded to exactly kKeywordWidth characters, so "XDIM" cannot match a longer
    // keyword that begins with it. A keyword met twice overwrites its slot, so the last occurrence
    // wins.
    Slot slots[] = {{"NROWS        "}, {"NCOLS        "}, {"ULXMAP       "},
                    {"ULYMAP       "}, {"XDIM         "}, {"YDIM         "}};
    std::string line;
    while (std::getline(in, line, '\n')) {
        // Drops the CR of a CRLF line end so that it does not become part of the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line shorter than the keyword field cannot carry a keyword and is skipped without
        // error.
        if (line.size() < kKeywordWidth) continue;
        const std::string_view key(line.data(), kKeywordWidth);
        for (Slot& s : slots)
            if (key == s.keyword) {
                s.value = SjisToUtf8(TrimBlanks(std::string_view(line).substr(kKeywordWidth)));
                s.seen = true;
            }
    }
    // Gives the value text of slot k, following the order of slots, or null when that keyword
    // never appeared.
    auto text = [&](int k) { return slots[k].seen ? &slots[k].value : nullptr; };
    GtopoHeader h;
    std::string m;
    // The checks stop at the first failing value, and its message is the one returned; header is
    // assigned only after all six pass.
    if (!ReadCount("NROWS", text(0), h.nrows, m) || !ReadCount("NCOLS", text(1), h.ncols, m) ||
        !ReadReal("ULXMAP", text(2), h.ulxmap, m) || !ReadReal("ULYMAP", text(3), h.ulymap, m) ||
        !ReadReal("XDIM", text(4), h.xdim, m) || !ReadReal("YDIM", text(5), h.ydim, m))
        return RunStatus::Stop(m);
    header = h;
    return RunStatus::Done();
}

namespace {

// Row 1 is the northern row, and each later row lies ydim further south: with ulymap 89.99583 and
// ydim 0.00833, row 3 is at 89.97917.
double RowLatitude(const GtopoHeader& h, std::int64_t i) { return h.ulymap - static_cast<double>(i - 1) * h.ydim; }
// Column 1 lies at ulxmap, and each later column adds xdim.
double ColumnLongitude(const GtopoHeader& h, std::int64_t j) { return h.ulxmap + static_cast<double>(j - 1) * h.xdim; }
// Inclusive at both ends: a value equal to low or to high counts as inside.
bool Inside(double v, double low, double high) { return !(v < low) && !(v > high); }

// The columns inside the longitude range: the longitude grows (or falls)
// steadily with the column, so they form one run [first, last].
struct ColumnSpan {
    // The defaults first 0 and last -1 make a new span empty until a column is taken.
    std::int64_t first = 0, last = -1;
    bool empty() const { return last < first; }
};

// Scans every column and keeps the first and last whose longitude is inside. With ncols 0 or less,
// the span stays empty.
ColumnSpan ColumnsInside(const GtopoHeader& h, const GtopoRange& r) {
    ColumnSpan s;
    for (std::int64_t j = 1; j <= h.ncols; ++j)
        if (Inside(ColumnLongitude(h, j), r.lonLow, r.lonHigh)) {
            if (s.empty()) s.first = j;
            s.last = j;
        }
    return s;
}

}  // namespace

std::optional<double> GtopoFirstLongitude(const GtopoHeader& header, const GtopoRange& range) {
    if (header.nrows <= 0 || header.ncols <= 0) return std::nullopt;
    // Longitude matters only if some row's latitude is inside the range; without such a row, no
    // cell is inside.
    bool anyRow = false;
    for (std::int64_t i = 1; i <= header.nrows && !anyRow; ++i)
        anyRow = Inside(RowLatitude(header, i), range.latLow, range.latHigh);
    if (!anyRow) return std::nullopt;
    // Every inside row holds the same columns, so the first inside column is also the first inside
    // cell in row-then-column order.
    for (std::int64_t j = 1; j <= header.ncols; ++j) {
        const double lon = ColumnLongitude(header, j);
        if (Inside(lon, range.lonLow, range.lonHigh)) return lon;
    }
    return std::nullopt;
}

RunStatus GtopoCellsOnGlobe(const GtopoHeader& header, const GtopoRange& range) {
    // An empty grid, or a range that holds no column, raises nothing.
    if (header.nrows <= 0 || header.ncols <= 0) return RunStatus::Done();
    const ColumnSpan span = ColumnsInside(header, range);
    if (span.empty()) return RunStatus::Done();
    // Columns count from 1, so 0 here means that no column of the span lies off the globe.
    std::int64_t offColumn = 0;
    for (std::int64_t j = span.first; j <= span.last && offColumn == 0; ++j)
        if (!LongitudeOnGlobe(ColumnLongitude(header, j))) offColumn = j;
    // The longitude does not change down a column: a column off the globe is
    // met in the first row written, a row off it at its first column.
    bool firstRow = true;
    for (std::int64_t i = 1; i <= header.nrows; ++i) {
        const double lat = RowLatitude(header, i);
        if (!Inside(lat, range.latLow, range.latHigh)) continue;
        std::int64_t j = 0;
        // Example: the first inside row is 5 and lies on the globe, and offColumn is 12, so the
        // run stops at row 5, column 12. With offColumn 0, later rows are tested only on their
        // latitude, and an off-globe row is reported at span.first.
        if (!LatitudeOnGlobe(lat)) j = span.first;
        else if (firstRow) j = offColumn;
        firstRow = false;
        if (j > 0)
            return RunStatus::Stop(FilePositionMessage(
                "行 " + std::to_string(i) + "　列 " + std::to_string(j) + " のセル", lat, ColumnLongitude(header, j)));
    }
    return RunStatus::Done();
}

std::string GtopoElevationText(std::int16_t sample, bool seaAsZero) {
    if (sample == kGtopoNoData) return seaAsZero ? "0" : "null";
    return NumberText(sample);
}

namespace {

class SampleFile {
public:
    // Closes the file only if open succeeded.
    ~SampleFile() {
        if (f_) std::fclose(f_);
    }
    bool open(const std::string& path) {
        path_ = path;
        f_ = std::fopen(path.c_str(), "rb");
        return f_ != nullptr;
    }
    // With an error_code, file_size reports failure as the all-ones value; here that becomes -1,
    // which then fails the length check in GtopoConvert.
    long long size() {
        std::error_code ec;
        return static_cast<long long>(std::filesystem::file_size(path_, ec));
    }
    // Seeks to an absolute byte offset and reads exactly n bytes; a failed seek or a short read
    // gives false.
    bool read(long long offset, char* to, std::size_t n) {
        return fseeko(f_, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(to, 1, n, f_) == n;
    }

private:
    std::FILE* f_ = nullptr;
    std::string path_;
};

}  // namespace

RunStatus GtopoConvert(const GtopoJob& job, const Feedback& progress) {
    const GtopoHeader& h = job.header;
    const std::string sampleName = FileNameOf(job.samplePath);
    // Both refusals come before the sample file is opened and before any output exists.
    if (RunStatus st = OutputOverInput(job.outPath, {job.samplePath}); !st) return st;
    if (RunStatus st = GtopoCellsOnGlobe(h, job.range); !st) return st;
    SampleFile in;
    if (!in.open(job.samplePath)) return RunStatus::Stop(CannotOpenMessage(sampleName));
    const bool cells = h.nrows > 0 && h.ncols > 0;
    if (cells) {
        // Each sample takes 2 bytes. The product is formed in double so that large counts cannot
        // overflow: 6000 rows × 4800 columns need 57,600,000 bytes.
        const double need = 2.0 * static_cast<double>(h.nrows) * static_cast<double>(h.ncols);
        if (static_cast<double>(in.size()) < need)
            return RunStatus::Stop("標高データのファイルが NROWS × NCOLS の値より短くなっています：" + sampleName);
    }

    TextWriter out;
    if (!out.open(job.outPath)) return RunStatus::Stop(CannotWriteMessage(job.outPath));
    out.writeLine("vector");
    // The comment line names UTM when cido0 is 0 and plane rectangular coordinates otherwise.
    out.writeLine(
        FieldText(std::string("GTOPO30 ") + (job.origin.cido0 == 0 ? "UTM座標 " : "平面直角座標 ") + job.baseName));
    out.writeLine(PointGridHeader("DEM"));

    const TransverseMercator tm = MakeProjection(job.origin, job.ellipsoid);
    const ProjectionReach reach(job.origin, job.ellipsoid);
    // With no cells, the span stays empty, so the row buffer, lon and inside stay empty and no row
    // is read.
    const ColumnSpan span = cells ? ColumnsInside(h, job.range) : ColumnSpan{};
    // Holds one row's span: two bytes for each column from first to last.
    std::vector<char> row(span.empty() ? 0 : static_cast<std::size_t>(2 * (span.last - span.first + 1)));
    std::vector<double> lon;
    std::vector<char> inside;
    // Longitudes are computed once per span column; k indexes the span, so the column number is
    // span.first + k.
    for (std::int64_t j = span.first; j <= span.last; ++j) {
        lon.push_back(ColumnLongitude(h, j));
        inside.push_back(Inside(lon.back(), job.range.lonLow, job.range.lonHigh) ? 1 : 0);
    }
    const std::string rowPrefix = job.baseName + "_";
    // A name taken from the file's name goes out in its field form; the
    // digits after it never change that form.
    const bool quoted = FieldTextNeedsQuotes(rowPrefix);
    const std::string zero = job.seaAsZero ? "0" : "null";
    std::string text, name;
    for (std::int64_t i = 1; i <= h.nrows; ++i) {
        // Reports tenths of a percent per row: row 1 of 8 gives Int(125) / 10 = 12.5.
        progress(NumberText(Int(static_cast<double>(i) / static_cast<double>(h.nrows) * 1000) / 10) + " %");
        const double lat = RowLatitude(h, i);
        // Rows outside the latitude range are never read, but progress is still reported for them
        // above.
        if (!Inside(lat, job.range.latLow, job.range.latHigh) || span.empty()) continue;
        // The byte offset of the row's first span column: with ncols 4800, row 2 and span.first
        // 10, it is 2 × (4800 + 9) = 9618.
        const long long offset = 2 * ((i - 1) * h.ncols + (span.first - 1));
        if (!in.read(offset, row.data(), row.size()))
            return RunStatus::Stop("標高データのファイルが読めません：" + sampleName);
        text.clear();
        const std::string rowName = rowPrefix + std::to_string(i) + "_";
        for (std::size_t k = 0; k < lon.size(); ++k) {
            if (!inside[k]) continue;
            const auto hi = static_cast<unsigned char>(row[2 * k]);
            const auto lo = static_cast<unsigned char>(row[2 * k + 1]);
            // Samples are signed 16-bit values, high byte first: hi 0x01 and lo 0x2C give 300.
            const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(hi << 8 | lo));
            if (sample == kGtopoNoData) text += zero;
            else AppendNumberText(text, sample);
            text += ",point,";
            if (quoted) {
                AppendFieldText(text, rowName + std::to_string(span.first + static_cast<std::int64_t>(k)));
            } else {
                text += rowName;
                text += std::to_string(span.first + static_cast<std::int64_t>(k));
            }
            text += ',';
            AppendNumberPrint(text, 1);
            text += ',';
            // The first cell beyond the projection's reach discards the partial output and stops
            // the run.
            if (!reach.holds(lat, lon[k])) {
                out.abandon();
                auto point = [&](std::size_t c) {
                    return sampleName + " の点「" + rowName +
                           std::to_string(span.first + static_cast<std::int64_t>(c)) + "」";
                };
                // The automatic zone takes its meridian from the first cell:
                // where that is the meridian used, the row's westmost and
                // eastmost cells of the range tell its span.
                if (!AutoZoneGivesSameOrigin(job.origin, GtopoFirstLongitude(h, job.range).value_or(lon[k])))
                    return RunStatus::Stop(ProjectionReachMessage(point(k), lon[k], reach.meridian()));
                // Collects the longitudes of the row's inside cells with their span indices, so
                // the message can name the westmost and eastmost points.
                LongitudeEnds ends(reach.meridian());
                for (std::size_t c = 0; c < lon.size(); ++c)
                    if (inside[c]) ends.take(lon[c], static_cast<long long>(c));
                return RunStatus::Stop(ProjectionSpanMessage(
                    ends, [&](long long c) { return point(static_cast<std::size_t>(c)); }, "「読込範囲」"));
            }
            double x = 0, y = 0;
            tm.project(lat, lon[k], x, y);
            AppendNumberPrint(text, x);
            text += ',';
            AppendNumberPrint(text, y);
            text += TextWriter::kLineEnd;
        }
        // Writes once per row. A failed write ends the loop, and commit then reports it.
        out.write(text);
        if (out.failed()) break;
    }
    // The target file is replaced only here, after every row was written.
    if (!out.commit()) return RunStatus::Stop(CannotWriteMessage(job.outPath));
    return RunStatus::Done();
}

}  // namespace tv
