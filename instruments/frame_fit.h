// The total-station window's transform, its table of four control points
// and "controlpoints.csv", and the four ways of making the transform: from
// point 1 alone ("translation"), by the grid searches "transl+azm" and
// "trn+azm+alt" over the points with data, and from the window's boxes
// ("direct input"). A fit computes into a result of its own; the window takes
// it only when the fit completes, so a fit that stops leaves the transform in
// force as it was.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "instruments/instrument_frame.h"

namespace tv {

// The transform in force in the total-station window (lengths in cm).
struct StationTransform {
    Vec3 translation{0, 0, 0};
    // After direct input: the three position boxes' texts, which "SAVE"
    // writes as texts.
    std::optional<std::array<std::string, 3>> translationTexts;
    Mat3 tmuv = Identity3();
    Vec3 rotation{0, 0, 0};  // rotationx, rotationy, rotationz (degrees)

    // "SAVE": "transdata.csv" from this transform.
    RunStatus save(const std::string& path) const;
};

// One control point: machine coordinates (cm, empty until measured or
// loaded) and true coordinates (the texts of its boxes when measured, or the
// values loaded).
struct FrameControlPoint {
    std::array<RecordValue, 3> machine;
    std::array<RecordValue, 3> truth;
};
using ControlTable = std::array<FrameControlPoint, 4>;

inline constexpr const char* kControlPointsFile = "controlpoints.csv";
// Four records of seven fields: machine x, y, z, true x, y, z, and 1 when the
// point has data (0 otherwise).
RunStatus WriteControlPoints(const std::string& path, const ControlTable& table, const std::array<bool, 4>& hasData);
struct ControlPointsRead : RunStatus {
    ControlTable table;
    std::array<bool, 4> hasData{};  // field 7 is 1
};
ControlPointsRead ReadControlPoints(const std::string& path);

// A point as the fits use it: machine m and true p (cm).
struct FitPoint {
    Vec3 m{0, 0, 0};
    Vec3 p{0, 0, 0};
};
// The points with data among 1 to 4, in order, each coordinate taken as a
// number; the message names the first value that is not a number.
struct FitPoints : RunStatus {
    std::vector<FitPoint> points;
    std::vector<int> numbers;  // which points (1 to 4)
};
FitPoints TakeFitPoints(const ControlTable& table, const std::array<bool, 4>& hasData);

// A fit's result: the transform and what the window shows.
struct FitResult : RunStatus {
    StationTransform transform;
    std::array<std::string, 3> angleTexts{"0", "0", "0"};  // Text1..Text3
    std::array<std::string, 3> positionTexts;              // Text20..Text22: the mount's centre, true
    std::string result;                                    // Label44
    std::string kind;                                      // Label66
    double misfit = 0;                                     // summed squared distances (cm^2)
    int n = 0;                                             // points used
};

// The misfit of a transform over the points: the summed squared distance
// between MachineTrue of each machine point and its true point.
double Misfit(const std::vector<FitPoint>& points, const Mat3& tmuv, const Vec3& translation);

// "translation": translation := p(1) - m(1), the identity matrix.
FitResult FitTranslation(const FrameControlPoint& point1);
// "transl+azm" and "trn+azm+alt" over the points (at least 2 and 3). The
// progress texts go to the Feedback (" 40% of itr 2/3"); "Error (rmax <
// rmin)" stops the fit.
FitResult FitTranslAzm(const std::vector<FitPoint>& points, const Feedback& feedback);
FitResult FitTrnAzmAlt(const std::vector<FitPoint>& points, const Feedback& feedback);
// "direct input": the position boxes as the translation (kept as texts), the
// matrix Rz of the azimuth box; the recorded angles stay. A box that does
// not hold a number gives the message.
FitResult DirectInput(const StationTransform& current, const std::array<std::string, 3>& position,
                      const std::string& azimuth);

}  // namespace tv
