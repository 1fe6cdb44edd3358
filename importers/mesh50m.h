// The 50 m mesh elevation medium: the medium's root (sheet index
// "ZUMEI.CSV", data folder "DATA", and "INFZUMEI.TXT" on the world-datum
// edition) and its sheet files ".MEM" of 200 x 200 elevations, written as a
// point-grid vector file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/coord_systems.h"
#include "core/projection.h"
#include "core/run_status.h"
#include "core/feedback.h"

namespace tv {

inline constexpr int kSheetCells = 200;  // columns and rows of a sheet
inline constexpr int kMaxFirstLevelFolders = 1000;

// What a folder is as a medium. A root holds "ZUMEI.CSV" among its files and
// a subfolder "DATA" (both compared in upper case; of several such
// subfolders the last listed counts); it is of the world-datum edition when
// its files also hold "INFZUMEI.TXT".
struct SheetMedium {
    bool root = false;
    bool world = false;
    std::string dataFolder;  // folder + "/" + the "DATA" subfolder
    std::string indexPath;   // the sheet index in the folder
};
SheetMedium FindSheetMedium(const std::string& folder, const std::vector<std::string>& files,
                            const std::vector<std::string>& subfolders);

// The first-level cells of the data folder: the last four characters of each
// subfolder name as a number (names that end in no number are left out), at
// most 1,000 folders.
std::vector<int> FirstLevelFolders(const std::vector<std::string>& subfolders);

// The entries of a read sheet file.
enum class CellKind : char { Land, Sea, Empty };

struct MemSheet {
    // Outline in the Tokyo datum, decimal degrees.
    double south = 0, west = 0, north = 0, east = 0;
    // World-datum corners (world-datum edition only): south-west,
    // south-east, north-west, north-east, as latitude and longitude.
    std::array<double, 4> cornerLat{}, cornerLon{};
    // Cell (c, r), c from 1 (west), r from 1 (south), at (r - 1) * 200 + c - 1:
    // its kind and, on land, the value in 0.1 m.
    std::vector<CellKind> kind;
    std::vector<int> value;
};

// Reads a sheet file: the header record (outline, the 200 row flags from the
// north, and the world-datum corners when `worldEdition`), then one data line
// per row flagged 1, in flag order. A row flagged 0 is sea; a row flagged
// another digit has no line and stays empty; a negative value is sea.
// Feedback " 12 %" per row. A message, naming the file, when it cannot be
// opened, ends before its layout does, or holds something other than a
// number where the layout has one; and when a corner of the outline or a
// world-datum corner lies off the globe (FilePositionMessage).
RunStatus ReadMemSheet(const std::string& path, bool worldEdition, MemSheet& sheet, const Feedback& progress);

// The longitude from which the automatic zone is taken: the mean
// (MeanLongitude) of the four world-datum corners on the world path, of the
// west and east edges else.
double MemReferenceLongitude(const MemSheet& sheet, bool worldPath);

// The centre of cell (c, r): bilinear between the world-datum corners on the
// world path, within the Tokyo outline else.
void MemCellCentre(const MemSheet& sheet, bool worldPath, int c, int r, double& lat, double& lon);

struct MemWriteJob {
    std::string inputPath;  // as the user named it: the comment and the point names take its last ten characters
    std::string readPath;   // the file read, which the output may not replace
    std::string outPath;
    bool worldPath = false;
    bool seaAsZero = true;  // sea written "0", else "null"
    ProjectionOrigin origin;
    Ellipsoid ellipsoid = Ellipsoid::Bessel;
};

// Writes the 40,000 points, rows from the south, each from the west.
// Feedback " 12 %" per row. The output replaces its target only when
// complete.
RunStatus WriteMemPoints(const MemSheet& sheet, const MemWriteJob& job, const Feedback& progress);

}  // namespace tv
