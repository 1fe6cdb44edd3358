// The analysis of one hemispherical sky photograph: sky directions projected
// into the image circle, the blue-channel threshold (given, or found from
// the flat parts of the circle), the black-and-white picture with the
// sampled directions marked, and the share of sky light under the overcast
// sky.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instruments/sky_division.h"

namespace tv {

// Lens projections of the fisheye converter.
enum class LensProjection { Equidistant = 1, EquisolidAngle = 2, Orthographic = 3 };

struct ImageCircle {
    std::int64_t cx = 632, cy = 451, r = 430;  // pixels
    LensProjection projection = LensProjection::Equidistant;
};

// The blue channel of a photograph held as red, green, blue triples, row 1 at
// the bottom, column 1 at the left: B(x, y) for 1 <= x <= width, 1 <= y <= height.
struct PhotoView {
    int width = 0, height = 0;
    const std::uint8_t* rgb = nullptr;  // the first triple of row 1
    int blue(std::int64_t x, std::int64_t y) const {
        return rgb[(static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x - 1)) *
                       3 +
                   2];
    }
};

// A sky direction placed in the image circle, with its overcast-sky weight.
struct SkyPixel {
    std::int64_t px = 0, py = 0;
    double weight = 0;
};

// Pixel of a direction: radius by the projection, rounded half to even.
SkyPixel ProjectSkyPoint(const SkyPoint& p, const ImageCircle& c);
// Luminance of the CIE standard overcast sky at `zenith` degrees from the
// zenith, relative to the zenith.
double OvercastWeight(double zenithDeg);
std::vector<SkyPixel> ProjectSkyPoints(const std::vector<SkyPoint>& points, const ImageCircle& c);

// The threshold text of the photo list: "a" or "A" asks for the automatic
// threshold; otherwise a number. False for any other text.
bool ReadThresholdText(const std::string& text, bool& automatic, double& threshold);

struct AutoThreshold {
    long long counted = 0;  // pixels in the histogram
    bool tooFew = false;    // fewer than 20
    bool found = false;     // a split of ratio 0.5 or less
    int split = -1;         // t: bins 1..t (blue 0..t-1) are the dark class
    double ratio = 1e300;
    // The threshold T of "sky when B > T": the split's own blue value t
    // counts as sky, so T = t - 1.
    double threshold() const { return split - 1; }
};

// The histogram of blue values over the circle's pixels whose left and
// right neighbours are equal (any difference makes a slope of 36.87 degrees
// or more, beyond the 30 allowed), and the split of least within-class sum
// of squares (ties to the larger split).
AutoThreshold FindAutoThreshold(const PhotoView& photo, const ImageCircle& c);
// The same split of a histogram (256 counts, blue 0 first).
AutoThreshold SplitHistogram(const std::vector<long long>& histogram);

// Share of weighted sky directions inside the photograph whose blue value
// exceeds the threshold, in percent; `weightInside` gets the weight sum of
// the directions inside (0: no direction inside, no share).
double RelativeLight(const PhotoView& photo, const std::vector<SkyPixel>& sky, double threshold, double& weightInside);

// The black-and-white picture: 640 columns and `height` rows, each pixel
// white when its photograph pixel exceeds the threshold, the sampled
// directions in blue. Values: 0 black, 1 white, 2 blue; row 1 at the bottom.
inline constexpr int kBlackWhiteWidth = 640;
// 640 × H / W rounded half to even (below 1 for a very flat photograph).
std::int64_t BlackWhiteHeight(int width, int height);
std::vector<std::uint8_t> BlackWhitePicture(const PhotoView& photo, const std::vector<SkyPixel>& sky, double threshold,
                                            int height);

// One photograph analysed: the threshold (given, or found) and the light.
struct PhotoResult {
    bool automatic = false;
    AutoThreshold found;         // when automatic
    bool haveThreshold = false;  // given, or found with ratio 0.5 or less
    double threshold = 0;        // sky when B > threshold
    double light = 0;            // percent
    double weightInside = 0;     // 0: no sampled direction inside the photograph
    bool success() const { return haveThreshold && weightInside > 0; }
};

PhotoResult AnalysePhoto(const PhotoView& photo, bool automatic, double fixedThreshold, const ImageCircle& c,
                         const std::vector<SkyPixel>& sky);

// The result file's lines of a photograph (the too-few line, then the
// failure line, or the success line) and the log line after it.
std::vector<std::string> PhotoResultLines(const std::string& name, const PhotoResult& r);
std::string PhotoLogLine(const PhotoResult& r);

// "a.bmp" gives "a.-BW.bmp": the name less its last three characters.
std::string BlackWhiteName(const std::string& photoName);

}  // namespace tv
