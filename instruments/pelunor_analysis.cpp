/*
 * Analyses one sky photograph in a fixed order. Sky directions are first projected to pixels of
 * the image circle, each carrying its overcast-sky weight. A blue-channel threshold is then either
 * taken as given or found by splitting the blue histogram of level pixels inside the circle. The
 * share of weight whose blue exceeds the threshold gives the light. AnalysePhoto chains these
 * steps, and the formatting functions turn its PhotoResult into file and log lines.
 * BlackWhitePicture reuses the same sky pixels and threshold to draw the marked picture.
 */
#include "instruments/pelunor_analysis.h"

#include <algorithm>
#include <cmath>

#include "core/numform.h"

namespace tv {

// All three projections put the horizon (zenith 90) on the circle's edge: equidistant gives r,
// equisolid gives sqrt(2) r sin 45 = r, and orthographic gives r sin 90 = r. Azimuth 0 points
// along +y (up, since row 1 is at the bottom) and 90 points along +x. Example, equidistant with
// the default circle (632, 451, 430): zenith 45 and azimuth 90 give rho 215, so px 847 and py 451.
SkyPixel ProjectSkyPoint(const SkyPoint& p, const ImageCircle& c) {
    const double theta = p.zenith / 180 * kPelunorPi;
    const double phi = p.azimuth / 180 * kPelunorPi;
    const double r = static_cast<double>(c.r);
    double rho = 0;
    switch (c.projection) {
        case LensProjection::Equidistant: rho = p.zenith / 90 * r; break;
        case LensProjection::EquisolidAngle: rho = std::sqrt(2.0) * r * std::sin(theta / 2); break;
        case LensProjection::Orthographic: rho = r * std::sin(theta); break;
    }
    SkyPixel s;
    s.px = RoundHalfEvenInt(static_cast<double>(c.cx) + rho * std::sin(phi));
    s.py = RoundHalfEvenInt(static_cast<double>(c.cy) + rho * std::cos(phi));
    s.weight = OvercastWeight(p.zenith);
    return s;
}

// Normalised so the zenith gives exactly 1. At 60 degrees the weight is (1 + 4 e^-1.4) / (1 + 4
// e^-0.7) = 1.986 / 2.986, about 0.665, and it falls towards about 0.335 near the horizon.
double OvercastWeight(double zenithDeg) {
    const double theta = zenithDeg / 180 * kPelunorPi;
    return (1 + 4 * std::exp(-0.7 / std::cos(theta))) / (1 + 4 * std::exp(-0.7));
}

std::vector<SkyPixel> ProjectSkyPoints(const std::vector<SkyPoint>& points, const ImageCircle& c) {
    std::vector<SkyPixel> out;
    out.reserve(points.size());
    for (const SkyPoint& p : points) out.push_back(ProjectSkyPoint(p, c));
    return out;
}

// On "a" or "A" the threshold is left untouched. On any other text, automatic is false and the
// result is whatever StrictNumber reports.
bool ReadThresholdText(const std::string& text, bool& automatic, double& threshold) {
    automatic = text == "a" || text == "A";
    if (automatic) return true;
    return StrictNumber(text, threshold);
}

// The total uses bin numbers 1..256 rather than blue values; the shift by one changes no sum of
// squares. If every counted pixel shares one value, every ratio is 0/0 (NaN), which never passes
// the <= test, so no split is found.
AutoThreshold SplitHistogram(const std::vector<long long>& histogram) {
    AutoThreshold a;
    // Bin i (1..256) holds blue value i - 1.
    double n = 0, sum = 0;
    for (int i = 1; i <= 256; ++i) {
        n += static_cast<double>(histogram[static_cast<std::size_t>(i - 1)]);
        sum += static_cast<double>(histogram[static_cast<std::size_t>(i - 1)]) * i;
    }
    a.counted = static_cast<long long>(n);
    if (n < 20) {
        a.tooFew = true;
        return a;
    }
    auto count = [&](int i) { return static_cast<double>(histogram[static_cast<std::size_t>(i - 1)]); };
    auto squares = [&](int from, int to, double mean) {
        double s = 0;
        for (int i = from; i <= to; ++i) s += (i - mean) * (i - mean) * count(i);
        return s;
    };
    const double total = squares(1, 256, sum / n);
    for (int t = 2; t <= 254; ++t) {
        double n1 = 0, m1 = 0;
        for (int i = 1; i <= t; ++i) {
            n1 += count(i);
            m1 += count(i) * i;
        }
        const double n2 = n - n1, m2 = sum - m1;
        // Splits that leave three or fewer pixels on either side are skipped.
        if (!(n1 > 3 && n2 > 3)) continue;
        const double ratio = (squares(1, t, m1 / n1) + squares(t + 1, 256, m2 / n2)) / total;
        // Using <= keeps the largest of equal splits. Example: 100 pixels at blue 10 and 100 at
        // blue 200 give ratio 0 for every t from 11 to 200. The split stays 200, so the threshold
        // is 199 and blue 200 counts as sky.
        if (ratio <= a.ratio) {
            a.ratio = ratio;
            a.split = t;
        }
    }
    a.found = a.split > 0 && a.ratio <= 0.5;
    return a;
}

AutoThreshold FindAutoThreshold(const PhotoView& photo, const ImageCircle& c) {
    std::vector<long long> histogram(256, 0);
    const std::int64_t W = photo.width, H = photo.height;
    // Rows and columns outside 2..H-2 and 2..W-2 are skipped, so the loops
    // start and end there.
    const std::int64_t y0 = std::max<std::int64_t>(c.cy - c.r, 2), y1 = std::min<std::int64_t>(c.cy + c.r, H - 2);
    // Each row is cut to the circle's chord, half-width round(sqrt(r² - dy²)). With the default
    // circle, row 451 covers columns 202..1062. A circle lying entirely outside the photograph
    // counts nothing and so ends as tooFew.
    for (std::int64_t y = y0; y <= y1; ++y) {
        const double dy = static_cast<double>(y - c.cy), rr = static_cast<double>(c.r);
        const std::int64_t w = RoundHalfEvenInt(std::sqrt(rr * rr - dy * dy));
        const std::int64_t x0 = std::max<std::int64_t>(c.cx - w, 2), x1 = std::min<std::int64_t>(c.cx + w, W - 2);
        if (x0 > x1) continue;
        // row points at the blue byte of column 1; p[-3] and p[3] are then the blue bytes of
        // columns x-1 and x+1.
        const std::uint8_t* row = photo.rgb + (static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(W)) * 3 + 2;
        for (std::int64_t x = x0; x <= x1; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x - 1) * 3;
            if (p[-3] == p[3]) ++histogram[*p];
        }
    }
    return SplitHistogram(histogram);
}

// Only pixels in columns 1..width-1 and rows 1..height-1 count. Example: an open direction of
// weight 1.0 and a covered one of 0.5 give 100 × 1 / 1.5 = 66.7 percent.
double RelativeLight(const PhotoView& photo, const std::vector<SkyPixel>& sky, double threshold, double& weightInside) {
    double all = 0, open = 0;
    for (const SkyPixel& s : sky) {
        if (s.px < 1 || s.px > photo.width - 1 || s.py < 1 || s.py > photo.height - 1) continue;
        all += s.weight;
        if (photo.blue(s.px, s.py) > threshold) open += s.weight;
    }
    weightInside = all;
    return all > 0 ? 100 * open / all : 0;
}

// Example: a 1264 × 902 photograph gives 640 × 902 / 1264 = 456.7, so 457 rows.
std::int64_t BlackWhiteHeight(int width, int height) {
    return RoundHalfEvenInt(static_cast<double>(kBlackWhiteWidth) * height / width);
}

std::vector<std::uint8_t> BlackWhitePicture(const PhotoView& photo, const std::vector<SkyPixel>& sky, double threshold,
                                            int height) {
    const std::size_t w = kBlackWhiteWidth, h = static_cast<std::size_t>(height);
    std::vector<std::uint8_t> out(w * h, 0);
    const double W = photo.width, H = photo.height;
    std::vector<std::int64_t> xs(w);
    // Each output column i samples photograph column round(W × i / 640); for W 1264, column 1
    // samples column 2 and column 640 samples column 1264. Samples that round to 0 are drawn
    // black.
    for (std::size_t i = 1; i <= w; ++i) xs[i - 1] = RoundHalfEvenInt(W * static_cast<double>(i) / 640);
    for (std::size_t j = 1; j <= h; ++j) {
        const std::int64_t y = RoundHalfEvenInt(H * static_cast<double>(j) / height);
        std::uint8_t* row = &out[(j - 1) * w];
        for (std::size_t i = 0; i < w; ++i) {
            const int b = (y < 1 || xs[i] < 1) ? 0 : photo.blue(xs[i], y);
            row[i] = b > threshold ? 1 : 0;
        }
    }
    // The marks are drawn after the thresholding, so they overwrite black or white. A mark whose
    // scaled position falls outside the picture is skipped.
    for (const SkyPixel& s : sky) {
        if (s.px < 1 || s.px > photo.width - 1 || s.py < 1 || s.py > photo.height - 1) continue;
        const std::int64_t mx = RoundHalfEvenInt(static_cast<double>(s.px) / W * 640);
        const std::int64_t my = RoundHalfEvenInt(static_cast<double>(s.py) / H * height);
        if (mx < 1 || my < 1 || mx > static_cast<std::int64_t>(w) || my > height) continue;
        out[static_cast<std::size_t>(my - 1) * w + static_cast<std::size_t>(mx - 1)] = 2;
    }
    return out;
}

PhotoResult AnalysePhoto(const PhotoView& photo, bool automatic, double fixedThreshold, const ImageCircle& c,
                         const std::vector<SkyPixel>& sky) {
    PhotoResult r;
    r.automatic = automatic;
    // An automatic run with no split leaves haveThreshold false and light and weightInside at 0,
    // so success() fails.
    if (automatic) {
        r.found = FindAutoThreshold(photo, c);
        r.haveThreshold = r.found.found;
        if (r.haveThreshold) r.threshold = r.found.threshold();
    } else {
        r.haveThreshold = true;
        r.threshold = fixedThreshold;
    }
    if (r.haveThreshold) r.light = RelativeLight(photo, sky, r.threshold, r.weightInside);
    return r;
}

std::vector<std::string> PhotoResultLines(const std::string& name, const PhotoResult& r) {
    std::vector<std::string> lines;
    // A tooFew photograph never has a split, so it always gets two lines: this one and then the
    // failure line.
    if (r.automatic && r.found.tooFew) lines.push_back(name + ",閾値失敗,");
    if (!r.success()) lines.push_back(name + ", 閾値決定失敗,");
    else lines.push_back(name + "," + NumberPrint(r.threshold) + "," + NumberPrint(r.light));
    return lines;
}

std::string PhotoLogLine(const PhotoResult& r) {
    if (!r.success()) return "  閾値決定失敗";
    return "  閾値:" + NumberText(r.threshold) + "    光:" + NumberText(r.light);
}

// Each pass steps back one byte, then over any continuation bytes (10xxxxxx), so a multibyte
// character counts as one. Example: for "a.bmp", end goes 5 → 4 → 3 → 2. A name of three
// characters or fewer leaves just "-BW.bmp".
std::string BlackWhiteName(const std::string& photoName) {
    // Three characters of UTF-8 text, each a lead byte and its continuations.
    std::size_t end = photoName.size();
    for (int c = 0; c < 3 && end > 0; ++c) {
        do --end;
        while (end > 0 && (static_cast<unsigned char>(photoName[end]) & 0xC0) == 0x80);
    }
    return photoName.substr(0, end) + "-BW.bmp";
}

}  // namespace tv
