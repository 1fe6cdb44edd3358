// Step 3 of the control-point converter: a grid over a rectangle of real
// coordinates, each cell coloured from the image through the fitted mapping.
#pragma once

#include <functional>
#include <string>

#include "core/raster_data.h"
#include "core/raster_grid.h"
#include "core/vector_file.h"
#include "core/feedback.h"
#include "core/run_status.h"
#include "core/rgb_image.h"
#include "mapimages/map_fit.h"

namespace tv {

// Option1..Option5: "間引", "平均", "最頻", "最大", "最小".
enum class ResampleMethod { Thin = 1, Mean, Mode, Max, Min };

struct BmpResampleSettings {
    OutputGrid grid;  // fit frame, from readSizecalc
    int imageType = 0;
    double groundZ = 0;  // camera branch: ground height in the fit frame
    ResampleMethod method = ResampleMethod::Mean;
    std::string comment;  // "BMP file " and the image's name
    int threads = 0;      // threads sampling (0: as the work and the cores allow)
};

// Cells a run may hold (three variables each); a larger grid is refused
// before sampling.
inline constexpr long long kMaxResampleCells = 60'000'000;

// The resampled image as numbers: the grid with its edges in real units and
// the channels "red", "green", "blue" (missing cells NaN).
struct ResampledImage {
    RasterSize size;
    std::string comment;
    RasterGrid channel[3];
};

// Samples the image into `out`; the same refusal as ResampleImage.
RunStatus ResampleGrids(const RgbImage& image, const FitState& fit, const BmpResampleSettings& settings,
                        ResampledImage& out, const Feedback& feedback = {});

// Writes a resampled image as a raster file (the file ResampleImage's data
// set writes), without building the data set's texts.
RunStatus ResampledFileWrite(const std::string& filename, const ResampledImage& image, const FileContext& ctx);

// Samples the image into `out` ("red", "green", "blue", edges in real units).
// The progress text before each output column e (1..pixelx) is the whole
// percent of the columns reached (" 37%"). Refuses a grid with more than
// kMaxResampleCells cells.
RunStatus ResampleImage(const RgbImage& image, const FitState& fit, const BmpResampleSettings& settings,
                        RasterData& out, const Feedback& feedback = {});

}  // namespace tv
