// The third-level mesh vegetation data of the national vegetation surveys: a
// data file of one vegetation code per mesh cell ("veg04mesh.csv" or
// "veg05mesh.csv") and four legend tables in the same folder. VegetationRun
// streams the data file into a point grid of the cell centres inside a range
// of plane coordinates, with the numbers derived from each code and the
// legend names.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/coord_systems.h"
#include "core/run_status.h"
#include "core/feedback.h"

namespace tv {

inline constexpr const char* kVegKubun = "veg_kubun.csv";
inline constexpr const char* kVegSyuyaku = "veg_syuyaku.csv";
inline constexpr const char* kVegSizendo = "veg_sizendo.csv";
inline constexpr const char* kVegGunraku = "veg_gunraku.csv";

// "veg04mesh.csv" for the 4th survey, "veg05mesh.csv" for the 5th.
std::string VegetationDataFile(int survey);

// The numbers of a vegetation code: the division (a digit, "A" for 10), two
// two-digit numbers and an optional letter.
struct VegetationCode {
    int division = 0;          // k
    std::string divisionText;  // k as written: "1" ... "9", "10"
    long long group = 0;       // k * 100 + characters 2-3
    long long community = 0;   // group * 100 + characters 4-5
    double detailed = 0;       // community + (character 6 - 64) / 100 when it is the last
};
// False when the first character is neither a digit nor "A", or characters
// 2 to 5 are not all digits.
bool ParseVegetationCode(std::string_view code, VegetationCode& out);

// The legend tables, keyed for the look-ups of a run; each key keeps the
// first row that holds it, as a search from the first row finds it.
struct VegetationLegends {
    struct Community {
        std::string name;   // field 3
        std::string group;  // field 4, the group code
        int grade = 0;      // field 5, the naturalness grade
    };
    std::unordered_map<int, std::string> divisions;          // veg_kubun: field 1 -> field 3
    std::unordered_map<std::string, std::string> groups;     // veg_syuyaku: field 1 -> field 2
    std::unordered_map<std::string, Community> communities;  // veg_gunraku: field 2 -> its row
};

// Reads the four legend files of the folder; `stage` is told the name of each
// before it is read ("区分ファイル", ...) and the empty text at the end. A file
// that cannot be opened, or a division number or grade that is not an
// integer, gives a message naming the file and the row.
RunStatus ReadVegetationLegends(const std::string& folder, VegetationLegends& legends, const Feedback& stage);

struct VegetationSettings {
    std::string folder;  // the data folder
    int survey = 5;      // 4 or 5
    std::string output;
    double xFrom = -500000, xTo = 500000, yFrom = -500000, yTo = 500000;
    // The origin of the run; with zoneFromData the first record's zone gives
    // the meridian (origin latitude and longitude both 0).
    ProjectionOrigin origin;
    bool zoneFromData = false;
    Ellipsoid ellipsoid = Ellipsoid::Bessel;
};

struct VegetationResult : RunStatus {
    // The meridian that the first record chose (zoneFromData): the window
    // writes it into its origin box.
    bool zoneChosen = false;
    double meridian = 0;
    long long records = 0;  // data records read
    long long written = 0;  // points written
};

// Reads the legends and streams the data file into the output. `progress`
// is told " 0 %", the legend stages, and every 1000 records " 5000 行". A
// vegetation code missing from the community table, a mesh code that is not
// eight digits or a code that cannot be read abandon the run with a message,
// and the output stays as it was: it is replaced only when the whole data
// file has been read. Files that cannot be opened write nothing. So does a
// cell beyond the projection's reach that may lie in the range: the refusal
// names it (ProjectionReachMessage), or, where the automatic zone gives the
// meridian used from the first record (AutoZoneGivesSameOrigin), the
// westmost and eastmost cells read (ProjectionSpanMessage).
VegetationResult VegetationRun(const VegetationSettings& s, const Feedback& progress);

}  // namespace tv
