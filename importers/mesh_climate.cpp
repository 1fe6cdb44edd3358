/*
 * Maps each climate element to its fixed-width layout, turns one block into its values and its
 * mesh square, and streams a whole data file into a vector file. ClimateRun reads the input into a
 * large buffer, takes whole blocks from it, and decodes each block's code with ClimateSquare. It
 * keeps a square when ClimateSquareSelected accepts it, checks its four corners against the
 * projection's reach, and writes the values from ClimateValues followed by the projected polygon.
 * Output goes through a TextWriter that is committed only after the whole input has been read
 * without a fault; every failure abandons it.
 */
#include "importers/mesh_climate.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/projection_reach.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// The rows must follow the order of ClimateElement, because ClimateLayoutOf indexes this table by
// the enum's value. Each valueCount matches the fields ClimateValues reads: 13 groups × 3 = 39 for
// temperature, 12 + 3 = 15 for precipitation, and 7 for snow depth.
const ClimateLayout kLayouts[] = {
    {"MTEMP.DAT", "MTEMP.csv", "気象庁　1kmメッシュ気候統計　気温（度）", 165, 39},
    {"MPREC.DAT", "MPREC.csv", "気象庁　1kmメッシュ気候統計　降水量（mm）", 72, 15},
    {"MSNOW.DAT", "MSNOW.csv", "気象庁　1kmメッシュ気候統計　最深積雪深（cm）", 37, 7},
};

// A field that holds no number becomes NaN. The writer turns it into an empty field, so the row
// keeps its column count.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// The number in characters `from` to `from + width - 1` (counted from 1) of
// the block; NaN when they hold none.
double Field(std::string_view block, int from, int width) {
    // Positions count from 1, so Field(block, 9, 4) reads indices 8 to 11. The furthest field read
    // is temperature's last, at characters 161 to 164, which stays inside a 165-character block.
    double v = 0;
    if (!StrictNumber(block.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(width)), v) ||
        !std::isfinite(v))
        return kMissing;
    return v;
}

// Bytes that may follow the last block without being part of one: line ends,
// blanks and the end-of-file mark of old media.
bool OnlyFileEnd(std::string_view rest) {
    // A file may end with a partial block only when that remainder consists of these bytes.
    for (char c : rest)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\x1a') return false;
    return true;
}

// Block numbers count from 1. The caller passes the block just taken, or res.blocks + 1 for a
// block cut off by the end of the file.
std::string BlockName(const std::string& file, long long block) {
    return file + "の" + std::to_string(block) + "番目のブロック";
}

// Used as the unique_ptr deleter, so the input file is closed on every return from ClimateRun.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// Does no range check; it relies on the enum holding exactly the three values 0 to 2.
const ClimateLayout& ClimateLayoutOf(ClimateElement e) { return kLayouts[static_cast<int>(e)]; }

std::optional<ClimateElement> ClimateElementOfFile(std::string_view name) {
    // Compares exactly, so "mtemp.dat" matches no element.
    for (ClimateElement e : {ClimateElement::Temperature, ClimateElement::Precipitation, ClimateElement::SnowDepth})
        if (name == ClimateLayoutOf(e).dataFile) return e;
    return std::nullopt;
}

std::string ClimateHeader(ClimateElement e) {
    std::string h;
    switch (e) {
        case ClimateElement::Temperature:
            // Each month adds three names, which gives 36, and the year adds 3 more, for 39 in
            // all. This is the same order in which ClimateValues pushes the values.
            for (int n = 1; n <= 12; ++n) {
                const std::string m = std::to_string(n) + "月, ";
                h += "最高気温" + m + "最低気温" + m + "平均気温" + m;
            }
            h += "年最高気温, 年最低気温, 年平均気温,";
            break;
        case ClimateElement::Precipitation:
            for (int n = 1; n <= 12; ++n) h += "降水量" + std::to_string(n) + "月, ";
            h += "年降水量, 暖候期降水量, 寒候期降水量,";
            break;
        case ClimateElement::SnowDepth:
            h += "最深積雪12月,最深積雪1月,最深積雪2月,最深積雪3月,最深積雪寒気候期,最深積雪多雪年,最深積雪少雪年,";
            break;
    }
    // Every element's list ends with a comma, so the figure columns follow on directly.
    return h + "type$, name$, NodeNum, x1,y1,x2,y2,x3,y3,x4,y4";
}

void ClimateValues(ClimateElement e, std::string_view block, std::vector<double>& values) {
    values.clear();
    switch (e) {
        case ClimateElement::Temperature:
            // Group i (12 months, then the year) from character 12i - 3:
            // maximum, minimum and mean in tenths of a degree.
            for (int i = 1; i <= 13; ++i)
                for (int k = 0; k < 3; ++k) values.push_back(Field(block, 12 * i - 3 + 4 * k, 4) / 10);
            break;
        case ClimateElement::Precipitation:
            // Month i sits at 4i + 5, from 9 to 53. The three 5-character totals at 57, 62 and 67
            // end at 71, inside the 72-character block.
            for (int i = 1; i <= 12; ++i) values.push_back(Field(block, 4 * i + 5, 4));
            for (int from : {57, 62, 67}) values.push_back(Field(block, from, 5));
            break;
        case ClimateElement::SnowDepth:
            for (int i = 1; i <= 7; ++i) values.push_back(Field(block, 4 * i + 5, 4));
            break;
    }
}

std::optional<MeshBounds> ClimateSquare(std::string_view code8) {
    if (code8.size() != 8) return std::nullopt;
    char digits[8];
    bool any = false;
    for (std::size_t i = 0; i < 8; ++i) {
        const char c = code8[i];
        if (c == ' ') {
            // A blank counts as zero, so "5339 5 1" is read as "53390501". A code made only of
            // blanks is rejected by the `any` check.
            digits[i] = '0';
        } else if (c >= '0' && c <= '9') {
            digits[i] = c;
            any = true;
        } else {
            return std::nullopt;
        }
    }
    if (!any) return std::nullopt;
    return MeshThirdLevelBounds(std::string_view(digits, 8));
}

bool ClimateSquareSelected(const MeshBounds& b, const ClimateRange& r) {
    // A square passes when one of its latitude edges and one of its longitude edges fall inside
    // the range, that is, when some corner lies inside the range.
    const bool south = r.latFrom <= b.south && b.south <= r.latTo;
    const bool north = r.latFrom <= b.north && b.north <= r.latTo;
    const bool west = r.lonFrom <= b.west && b.west <= r.lonTo;
    const bool east = r.lonFrom <= b.east && b.east <= r.lonTo;
    return (south || north) && (west || east);
}

std::string ClimateReadText(long long blocks) { return "読込：" + NumberText(static_cast<double>(blocks)); }
std::string ClimateWrittenText(long long squares) { return "書込：" + NumberText(static_cast<double>(squares)); }

ClimateResult ClimateRun(const ClimateSettings& s, const Feedback& read, const Feedback& written) {
    ClimateResult res;
    const ClimateLayout& layout = ClimateLayoutOf(s.element);
    std::string inName = std::filesystem::path(s.input).filename().string();
    // A path with no file-name part, such as one ending in a separator, is named in messages as
    // given.
    if (inName.empty()) inName = s.input;
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(s.input.c_str(), "rb"));
    std::error_code ec;
    // A directory is refused even when fopen succeeds on it. Passing `ec` stops is_directory from
    // throwing.
    if (!in || std::filesystem::is_directory(s.input, ec)) {
        res.ok = false;
        res.message = CannotOpenMessage(inName);
        return res;
    }
    // Checked before the output is opened, so an output that names the input never touches it.
    if (RunStatus st = OutputOverInput(s.output, {s.input}); !st) {
        res.ok = false;
        res.message = st.message;
        return res;
    }
    std::string outName = std::filesystem::path(s.output).filename().string();
    if (outName.empty()) outName = s.output;
    TextWriter out;
    if (!out.open(s.output)) {
        res.ok = false;
        res.message = CannotWriteMessage(outName);
        return res;
    }
    out.writeLine("vector");
    out.writeLine(layout.comment);
    out.writeLine(ClimateHeader(s.element));

    const TransverseMercator tm = MakeProjection(s.origin, s.ellipsoid);
    const ProjectionReach reach(s.origin, s.ellipsoid);
    const auto size = static_cast<std::size_t>(layout.blockSize);
    // Whole blocks are taken from a buffer of many; a block cut by the
    // buffer's end moves to its front before the next read.
    std::vector<char> buf(size * 4096);
    // `have` is the number of bytes held in the buffer; `at` is where the next unread block
    // starts.
    std::size_t have = 0, at = 0;
    bool fileEnd = false;
    std::vector<double> values;
    std::string line;
    std::string fault;
    for (;;) {
        // When less than a block is left, the remainder moves to the front and the rest of the
        // buffer is refilled. For example, with size 72, at 294900 and have 294912, 12 bytes move
        // and have becomes 12. Only a read of zero bytes marks the end of the file, so short reads
        // simply loop again.
        if (have - at < size && !fileEnd) {
            std::copy(buf.begin() + static_cast<std::ptrdiff_t>(at), buf.begin() + static_cast<std::ptrdiff_t>(have),
                      buf.begin());
            have -= at;
            at = 0;
            const std::size_t n = std::fread(buf.data() + have, 1, buf.size() - have, in.get());
            have += n;
            if (n == 0) fileEnd = true;
            continue;
        }
        // The file has ended with fewer bytes than a block. Anything other than line ends, blanks
        // or the end-of-file mark counts as a cut block.
        if (have - at < size) {
            if (!OnlyFileEnd(std::string_view(buf.data() + at, have - at)))
                fault = BlockName(inName, res.blocks + 1) + "の途中でファイルが終わっています";
            break;
        }
        const std::string_view block(buf.data() + at, size);
        at += size;
        ++res.blocks;
        // Both counters are reported together, after blocks 1000, 2000, and so on.
        if (res.blocks % kClimateReportEvery == 0) {
            read(ClimateReadText(res.blocks));
            written(ClimateWrittenText(res.written));
        }
        const std::string_view code = block.substr(0, 8);
        const std::optional<MeshBounds> b = ClimateSquare(code);
        if (!b) {
            fault =
                BlockName(inName, res.blocks) + "のメッシュコードが数字ではありません：「" + SjisToUtf8(code) + "」";
            break;
        }
        // Squares that are skipped still count as blocks read.
        if (!ClimateSquareSelected(*b, s.range)) continue;
        // The corners go south-west, north-west, north-east, south-east, which is the polygon's
        // vertex order in the output.
        const MeshLatLong corners[4] = {
            {b->south, b->west}, {b->north, b->west}, {b->north, b->east}, {b->south, b->east}};
        for (const MeshLatLong& k : corners)
            if (!reach.holds(k.lat, k.lon)) {
                fault = ProjectionReachMessage(
                    BlockName(inName, res.blocks) + "（メッシュコード「" + SjisToUtf8(code) + "」）", k.lon,
                    reach.meridian(), true, AutoMeridianFrom::LongitudeRange);
                break;
            }
        if (!fault.empty()) break;
        ++res.written;
        ClimateValues(s.element, block, values);
        line.clear();
        // Every value is followed by a comma, even when it is missing, so the columns stay aligned
        // with the header.
        for (double v : values) {
            if (!std::isnan(v)) AppendNumberPrint(line, v);
            line += ',';
        }
        line += "polygon,";
        // The code is written as read. Only the messages convert it with SjisToUtf8.
        line.append(code);
        line += ",4,";
        for (int k = 0; k < 4; ++k) {
            double x = 0, y = 0;
            tm.project(corners[k].lat, corners[k].lon, x, y);
            if (k) line += ',';
            AppendNumberPrint(line, x);
            line += ',';
            AppendNumberPrint(line, y);
        }
        out.writeLine(line);
        // A write failure stops the loop here; it is reported after the read error and data checks
        // below.
        if (out.failed()) break;
    }
    // A read error is checked first and overrides any data fault, being reported as an input that
    // cannot be opened.
    if (std::ferror(in.get())) {
        out.abandon();
        res.ok = false;
        res.message = CannotOpenMessage(inName);
        return res;
    }
    // A fault in the data, found after some squares, leaves the output as it
    // was: the squares before it are not written.
    if (!fault.empty()) {
        out.abandon();
        res.ok = false;
        res.message = fault;
        // Nothing reaches the target, so no squares are reported as written.
        res.written = 0;
        return res;
    }
    // A failed commit also abandons the output and reports that the output cannot be written.
    if (out.failed() || !out.commit()) {
        out.abandon();
        res.ok = false;
        res.message = CannotWriteMessage(outName);
        return res;
    }
    return res;
}

}  // namespace tv
