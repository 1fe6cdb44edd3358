// The foliage densities of a canopy run from its beam counters, their
// logarithmic slicer values, the result file and "slicer.dat".
//
//   CanopyDensities f = FoliageDensities(grid, counters);
//   WriteCanopyFiles("Result.csv", "slicer.dat", grid, f, info, GroundZ);   // both or neither
//
// A voxel without enough data holds -255 (slicer value 255).
#pragma once

#include <string>
#include <vector>

#include "core/run_status.h"
#include "instruments/canopy_trace.h"

namespace tv {

inline constexpr float kNoDensity = -255;

// Per voxel number (1..SubNo; index 0 unused), single precision.
struct CanopyDensities {
    std::vector<float> FolDen;      // from the tenths the beams passed
    std::vector<float> FolDenEven;  // assuming foliage spread evenly in the voxel
    std::vector<float> FolDenLow;   // the same with the hits lowered by their square root
    std::vector<float> FolDenHigh;  // and raised by it
    std::vector<int> slicer;        // Int(Log10(FD / max FD) * 50 + 200), 0 below, 255 missing
    double maxFolDen = 0;
};

// E(h) = -ln(1 - h/N) * N / S with N = 100 h, at least 100: the density of h
// hits over S metres of beam inside the voxel. -255 when S is 0 (the beams
// all stopped at the voxel's face).
double EvenDensity(double h, double S);

// The densities of every voxel, then the slicer values.
CanopyDensities FoliageDensities(const CanopyGrid& g, const CanopyCounters& c);
// The slicer value of a density given the largest one; a ratio within the
// single precision of the densities of a whole step takes that step.
int SlicerValue(double v, double maxFolDen);

// What the result file says of the run beside the densities.
struct CanopyResultInfo {
    std::string date;          // line 1
    std::string rawData;       // the raw-data file's path
    std::string maxDistText;   // "Max dist" as typed
    std::string grCancelText;  // "Above the lowest hit" as typed
    CanopyChecks checks;
};

// The result file, replaced whole: the run's parameters, one record per
// voxel, the slicer matrix (top layer and largest row first) and, with
// ground cancellation from file data, the ground table.
RunStatus WriteCanopyResult(const std::string& path, const CanopyGrid& g, const CanopyDensities& f,
                            const CanopyResultInfo& info, const std::vector<float>& GroundZ);
// One slicer value a line, bottom layer first, rows, then columns.
RunStatus WriteSlicerFile(const std::string& path, const CanopyGrid& g, const CanopyDensities& f);
// The result file and the slicer file of one run, the same bytes as the two
// above, replaced together or neither (CommitAll): a run that fails on one
// never leaves the other replaced beside an older one. The message names the
// file that failed.
RunStatus WriteCanopyFiles(const std::string& resultPath, const std::string& slicerPath, const CanopyGrid& g,
                           const CanopyDensities& f, const CanopyResultInfo& info, const std::vector<float>& GroundZ);

}  // namespace tv
