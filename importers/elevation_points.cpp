/*
 * Holds the stateless text and file helpers of the elevation importers. They build the point-grid
 * header and point records, append the projected corner comment, check a sheet's four corners
 * against the projection's reach, propose output names, cut UTF-8 text by characters, and find an
 * input file regardless of letter case. The writers append to a caller's string and add no line
 * end.
 */
#include "importers/elevation_points.h"

#include <filesystem>
#include <system_error>

#include "core/file_common.h"
#include "core/numform.h"
#include "importers/land_use_tiles.h"

namespace tv {

std::string PointGridHeader(std::string_view attribute) {
    std::string h(attribute);
    h += ", type$, name$, NodeNum, x1, y1";
    return h;
}

// With elevation "12.3" the record reads "12.3, point, ", then the name's field text, ", 1,", x,
// "," and y, each number in its print form.
void AppendMeshPointLine(std::string& out, std::string_view elevation, std::string_view name, double x, double y) {
    out.append(elevation);
    out += ", point, ";
    AppendFieldText(out, name);
    out += ", 1,";
    AppendNumberPrint(out, x);
    out += ',';
    AppendNumberPrint(out, y);
}

namespace {
// Projects the corner with tm before printing, so the comment shows plane coordinates, not
// latitude and longitude.
void AppendCorner(std::string& out, const char* label, double lat, double lon, const TransverseMercator& tm) {
    double x = 0, y = 0;
    tm.project(lat, lon, x, y);
    out += label;
    out += "x=";
    AppendNumberPrint(out, x);
    out += " y=";
    AppendNumberPrint(out, y);
}
}  // namespace

void AppendCornerComment(std::string& out, const SheetCorners& c, const TransverseMercator& tm) {
    AppendCorner(out, "　左下", c.swLat, c.swLon, tm);
    AppendCorner(out, "　左上", c.nwLat, c.nwLon, tm);
    AppendCorner(out, "　右下", c.seLat, c.seLon, tm);
    AppendCorner(out, "　右上", c.neLat, c.neLon, tm);
}

std::string SheetCornersBeyondReach(const std::string& sheet, const SheetCorners& c, const ProjectionReach& reach,
                                    bool fromCorners) {
    const struct {
        const char* name;
        double lat, lon;
    } corners[4] = {{"南西隅", c.swLat, c.swLon},
                    {"北西隅", c.nwLat, c.nwLon},
                    {"南東隅", c.seLat, c.seLon},
                    {"北東隅", c.neLat, c.neLon}};
    // The corners are tried in the order SW, NW, SE, NE, and the first one outside the reach
    // decides the refusal.
    for (const auto& k : corners) {
        if (reach.holds(k.lat, k.lon)) continue;
        if (!fromCorners) return ProjectionReachMessage(sheet + k.name, k.lon, reach.meridian());
        LongitudeEnds ends(reach.meridian());
        // All four longitudes go in under their indices 0–3, whichever corner failed, so the
        // message callback can map an index back to its corner name.
        for (int n = 0; n < 4; ++n) ends.take(corners[n].lon, n);
        return ProjectionSpanMessage(ends, [&](long long n) { return sheet + corners[n].name; });
    }
    return {};
}

// Cuts bytes, not characters. A name no longer than `cut` leaves only the suffix: ("ab", 4,
// ".csv") gives ".csv".
std::string OutputNameFromInput(const std::string& fileName, std::size_t cut, const std::string& suffix) {
    return fileName.substr(0, fileName.size() > cut ? fileName.size() - cut : 0) + suffix;
}

namespace {
// In UTF-8 a continuation byte has the bit pattern 10xxxxxx.
bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

// Each step moves back one byte and then past continuation bytes to a lead byte. For "ab日" with n
// = 1, `at` goes 5→4→3→2 and gives "日".
std::string LastCharacters(std::string_view utf8, std::size_t n) {
    std::size_t at = utf8.size();
    for (std::size_t k = 0; k < n && at > 0; ++k) {
        --at;
        while (at > 0 && ContinuationByte(utf8[at])) --at;
    }
    return std::string(utf8.substr(at));
}

// Each step passes a lead byte and its continuation bytes. "533945" with n = 4 gives "5339".
std::string FirstCharacters(std::string_view utf8, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < n && at < utf8.size(); ++k) {
        ++at;
        while (at < utf8.size() && ContinuationByte(utf8[at])) ++at;
    }
    return std::string(utf8.substr(0, at));
}

std::string FindInputNoCase(const std::string& path) {
    std::error_code ec;
    // The error_code form keeps a missing or unreadable path from throwing.
    if (std::filesystem::is_regular_file(path, ec)) return path;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return FindFileNoCase(".", path);
    const std::string name = path.substr(slash + 1);
    // A path ending in "/" names no file and gives empty. A path with its only slash first is
    // searched in "/".
    if (name.empty()) return {};
    return FindFileNoCase(slash == 0 ? "/" : path.substr(0, slash), name);
}

}  // namespace tv
