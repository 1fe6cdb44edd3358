// The control-point converter's fits: a similarity transform from real
// coordinates to image pixels for maps and aerial photographs, a pinhole
// camera for oblique photographs, and the mapping of a real position to the
// image pixel it shows.
//
// Real coordinates enter the fits in the fit frame: v' = (v - RealMin) /
// RealRange × 1000, RealRange being the larger of the x and y extents of the
// control points. Every fitted parameter is expressed in that frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/run_status.h"

namespace tv {

class Feedback;

struct ControlPoint {
    double pixelX = 0, pixelY = 0;  // image pixels, y upwards from the bottom row
    double realX = 0, realY = 0, realZ = 0;
};

// Everything a fit leaves in the window: the frame, the map transform, the
// camera model (MapScale and MapRotation serve both) and the footprint.
struct FitState {
    double RealMinX = 0, RealMinY = 0, RealMinZ = 0, RealRange = 0;
    double SkewAngle = 0, SkewScale = 0;
    double MapScale = 0, MapRotation = 0;
    double ShiftX = 0, ShiftY = 0;
    double CameraX = 0, CameraY = 0, CameraZ = 0;
    double CameraAzimuth = 0, CameraTilt = 0;
    double ImageCentreX = 0, ImageCentreY = 0;
    double FootprintX[4] = {0, 0, 0, 0};
    double FootprintY[4] = {0, 0, 0, 0};
    bool footprint = false;  // a map fit has set the footprint

    double toFrameX(double v) const { return (v - RealMinX) / RealRange * 1000; }
    double toFrameY(double v) const { return (v - RealMinY) / RealRange * 1000; }
    double toFrameZ(double v) const { return (v - RealMinZ) / RealRange * 1000; }
    double toRealX(double w) const { return w / 1000 * RealRange + RealMinX; }
    double toRealY(double w) const { return w / 1000 * RealRange + RealMinY; }
};

// Direction of (dx, dy) in 0..2π; (0, 0) has none and gives 0.
double Direction(double dx, double dy);

// The fit frame of the points: false when they share one real position
// (RealRange 0), which cannot be put into a frame.
bool FitFrameOf(const std::vector<ControlPoint>& points, FitState& state);

// Pixel position of a fit-frame point under the map transform, rounded half
// to even.
void MapToPixel(const FitState& s, double realX, double realY, int& ppX, int& ppY);
// The same before rounding.
void MapToPixelExact(const FitState& s, double realX, double realY, double& px, double& py);

// Camera projection of a fit-frame point: false when it is behind the camera
// (depth t above -1E-200). u, v are the projection-plane position.
bool CameraProject(double cx, double cy, double cz, double az, double el, double X, double Y, double Z, double& u,
                   double& v, double* depth = nullptr);

// Image pixel of a fit-frame point: the map branch (imageType 0) or the
// camera branch at ground height groundZ (fit frame; imageType 1). False only
// from the camera branch when the point cannot be seen (ppX, ppY unchanged).
bool RealToPixel(const FitState& s, int imageType, double groundZ, double realX, double realY, int& ppX, int& ppY);

// ---------------------------------------------------------------- map fit

struct MapFitSettings {
    int bmppixelx = 0, bmppixely = 0;
    // Check1 "座標ゆらぎ", read again at every point of every trial and after
    // every cycle.
    std::function<bool()> jitter;
    bool inner = false;  // Option8 "内側" selected
    std::string logFile = "BmpLoad.log.csv";
    int threads = 0;        // threads evaluating trials (0: as the work and the cores allow)
    bool fourLanes = true;  // four trials at once where the processor allows
};

struct MapFitResult : RunStatus {
    FitState state;  // the new frame and parameters (only when ok)
    double bestError = 1E+300;
    std::string boxes[5];    // Text2..Text6
    std::string logMessage;  // the log could not be written
};

// The map fit. `previous` supplies the camera parameters, which a map fit
// keeps. Fewer than 3 points: not ok, no message. Points that share one real
// position, or a trial with fewer than 2 accepted pairs: "ポイントが重なっています"
// and nothing of the fit is kept. Feedback gets the texts of Label21 and a
// yield before every trial.
MapFitResult MapFit(const std::vector<ControlPoint>& points, const FitState& previous, const MapFitSettings& settings,
                    const Feedback& progress);

// The greatest integer not above v × 100, divided by 100 (labels show errors so).
double CutTwo(double v);

// ---------------------------------------------------------------- grid

struct OutputGrid {
    int pixelx = 0, pixely = 0;
    double xfrom = 0, xto = 0, yfrom = 0, yto = 0;  // fit frame
};

// The output grid from the five range boxes (west, east, south, north, cell
// size, real units): false when they give none (an empty box, "-", text that
// is not a number, no fit frame, a cell not above 0, an empty rectangle,
// fewer than one cell, or more cells than a grid can count).
bool readSizecalc(const std::string boxes[5], const FitState& s, OutputGrid& grid);
// Label29's text: " 333 pixel  × 333 pixel  ".
std::string GridSizeText(const OutputGrid& grid);

// ---------------------------------------------------------------- camera fit

struct CameraFitSettings {
    int bmppixelx = 0, bmppixely = 0;
    std::string logFile = "BmpLoad.log.csv";
};

struct CameraFitResult : RunStatus {
    FitState state;
    double bestError = 1E+300;
    int candidates = 0;
    std::string label;  // Label21 at the end
    std::string logMessage;
};

// The first phase over the 100 × 100 × 100 cells: the score of each cell
// (negative where unscored) and the best score. Points in the fit frame.
struct CameraScan {
    std::vector<double> score;  // (i - 1) * 10000 + (j - 1) * 100 + (k - 1)
    double best = 1E+300;
    double mx = 0, my = 0, mz = 0, H = 0;
};
// row(i, best) is called before column i is taken into the best score
// (columns are scanned on `threads` threads, 0: as the work and the cores
// allow; four cells at a time where the processor allows and `fourCells`).
// The scores do not depend on either.
CameraScan CameraFirstPhase(const std::vector<ControlPoint>& framePoints, const std::function<void(int, double)>& row,
                            int threads = 0, bool fourCells = true);

// The camera fit (at least 5 points with x, y and z). Points that share one
// real position: "ポイントが重なっています", nothing kept. No candidates: ok with
// error 1E+300 and the model as it was. Feedback gets the texts of Label21
// and a yield once per column of the first phase, twice per position after.
CameraFitResult CameraFit(const std::vector<ControlPoint>& points, const FitState& previous,
                          const CameraFitSettings& settings, const Feedback& progress);

}  // namespace tv
