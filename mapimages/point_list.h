// The control-point list "tmpPointList.txt": the image type, the number of
// the next point, then one record per point (image x, image y, real x, real
// y and, for oblique photographs, real z).
#pragma once

#include <string>
#include <vector>

#include "core/field_reader.h"
#include "core/run_status.h"
#include "mapimages/map_fit.h"

namespace tv {

inline constexpr const char* kPointListFile = "tmpPointList.txt";
// Rows of the control-point table.
inline constexpr int kMaxControlPoints = 100;

// The fields of a control-point file (this list, the corner list of
// OldmapRead), read one number at a time.
class PointFileFields {
public:
    // Refused with "ポイントファイルが読めません　<path>" when the file
    // cannot be opened.
    RunStatus open(const std::string& path);
    // The next field as a number; false at the end or for a field that is
    // not one.
    bool number(double& v);
    // The refusal of a file whose contents are wrong:
    // "ポイントファイルの内容が正しくありません　<path>".
    RunStatus bad() const;

private:
    FieldReader in_;
    std::string path_;
};

struct PointList {
    int ImageType = 0;
    std::vector<ControlPoint> points;  // at most kMaxControlPoints
};

// Writes the list, replacing `path` whole; false when it cannot be written.
bool WritePointList(const std::string& path, const PointList& list);

// Reads a list into `out`; refuses, with `out` unchanged, a missing file, a
// first line other than 0 or 1, a count below 1 or above 101, fewer records
// than announced, and fields that are not numbers. Lines after the announced
// records are not read.
RunStatus ReadPointList(const std::string& path, PointList& out);

// The fixed list of "直接", six lines: the count line announces four, so
// the three points (1, 1), (1, 100), (100, 1) are read, each at its own
// image position; the fourth record is never read.
bool WriteDirectPointList(const std::string& path);

}  // namespace tv
