/*
 * Resamples an RGB image onto a regular grid laid over a rectangle of fit-frame coordinates. Each
 * output cell is mapped to image pixels through the fitted transform, using either one centre
 * sample or a 3 × 3 pattern of sub-samples, and the chosen method combines the samples into three
 * channel grids. ResampleGrids does the sampling and gives the grid edges in real units.
 * ResampleImage turns that result into a RasterData with named channels, and ResampledFileWrite
 * writes the same grids straight to a file. Mapper works out the trigonometry once, and every
 * sample then reuses it.
 */
#include "mapimages/bmp_resample.h"

#include <algorithm>
#include <cmath>

#include "core/numform.h"
#include "core/raster_file.h"
#include "core/raster_grid.h"
#include "platform/parallel.h"

namespace tv {

namespace {

// One pixel's three channel values; the defaulted equality lets the Mode method compare samples as
// whole colours.
struct Colour {
    int r, g, b;
    bool operator==(const Colour&) const = default;
};

// The map branch of the pixel mapping with its sines and cosines taken once:
// the same arithmetic as MapToPixelExact, so the same pixels.
class Mapper {
public:
    // Holds the FitState by reference, so the state must outlive the Mapper, as it does inside
    // ResampleGrids.
    Mapper(const FitState& s, int imageType, double groundZ)
        : s_(s),
          type_(imageType),
          z_(groundZ),
          ca_(std::cos(s.SkewAngle)),
          sa_(std::sin(s.SkewAngle)),
          cr_(std::cos(s.MapRotation)),
          sr_(std::sin(s.MapRotation)) {}
    // For image types other than 1, the point is turned by SkewAngle and stretched by SkewScale
    // along the turned x axis. It is then turned back, rotated by MapRotation, scaled by MapScale
    // and shifted. With no angles, k = 1, S = 2 and shift (10, 5), the point (3, 4) gives the
    // pixel (16, 13).
    bool operator()(double X, double Y, int& ppX, int& ppY) const {
        if (type_ == 1) return RealToPixel(s_, 1, z_, X, Y, ppX, ppY);
        const double k = s_.SkewScale, S = s_.MapScale;
        const double x1 = X * ca_ - Y * sa_;
        const double y1 = X * sa_ + Y * ca_;
        const double x2 = k * x1 * ca_ + y1 * sa_;
        const double y2 = -k * x1 * sa_ + y1 * ca_;
        const double px = S * (x2 * cr_ - y2 * sr_) + s_.ShiftX;
        const double py = S * (x2 * sr_ + y2 * cr_) + s_.ShiftY;
        // Positions that are NaN, or too large for int, are refused before the cast; the negated
        // comparison also catches NaN.
        if (!(std::fabs(px) < 2e9) || !(std::fabs(py) < 2e9)) return false;
        ppX = static_cast<int>(RoundHalfEven(px));
        ppY = static_cast<int>(RoundHalfEven(py));
        return true;
    }

private:
    const FitState& s_;
    int type_;
    double z_;
    double ca_, sa_, cr_, sr_;
};

}  // namespace

RunStatus ResampleGrids(const RgbImage& image, const FitState& fit, const BmpResampleSettings& settings,
                        ResampledImage& out, const Feedback& feedback) {
    const OutputGrid& g = settings.grid;
    // The product is taken in long long so it cannot overflow int; a 10000 × 7000 grid gives
    // 70,000,000 cells, which is more than the limit, so it is refused.
    if (static_cast<long long>(g.pixelx) * g.pixely > kMaxResampleCells)
        return RunStatus::Stop("出力グリッドが大きすぎます（" + std::to_string(g.pixelx) + " × " +
                               std::to_string(g.pixely) + "）．セルサイズを大きくしてください");
    RasterGrid* channel = out.channel;
    // Each channel starts as a fresh grid; cells that no sample reaches keep that starting value.
    for (int c = 0; c < 3; ++c) channel[c] = RasterGrid(g.pixelx, g.pixely);
    const Mapper map(fit, settings.imageType, settings.groundZ);
    const int W = image.width(), H = image.height();
    // The cell size in the fit frame: xfrom 0, xto 100 and pixelx 50 give dx = 2.
    const double dx = (g.xto - g.xfrom) / g.pixelx, dy = (g.yto - g.yfrom) / g.pixely;
    // Cell e spans (e − 1)·dx .. e·dx from xfrom, so these fractions put sub-samples at about 1/6,
    // 1/2 and 5/6 of the cell; with e = 1 and dx = 2, xs is 0.3334, 1.0, 1.6666.
    const double frac[3] = {0.8333, 0.5, 0.1667};

    // Cells are independent: they are taken in column bands a few columns
    // wide, row by row within a band, so that the grid rows stay in cache.
    // The bands are sampled on several threads; progress is told per column
    // on the calling thread, in order, a band ahead of the band done.
    constexpr int kBand = 64;
    // Rounds up: pixelx 130 gives 3 bands, columns 1–64, 65–128 and 129–130.
    const int bands = (g.pixelx + kBand - 1) / kBand;
    // Sends one percent text per column of the band, truncated by Int; a band number past the end
    // sends nothing.
    const auto tell = [&](int band) {
        if (band >= bands) return;
        for (int e = band * kBand + 1; e <= std::min(g.pixelx, band * kBand + kBand); ++e)
            feedback(NumberText(Int(e * 100.0 / g.pixelx)) + "%");
    };
    const auto sampleBand = [&](int band) {
        Colour samples[9];
        const int e0 = band * kBand + 1;
        const int e1 = std::min(g.pixelx, e0 + kBand - 1);
        for (int f = 1; f <= g.pixely; ++f) {
            double ys[3];
            for (int b = 0; b < 3; ++b) ys[b] = g.yfrom + dy * (f - frac[b]);
            for (int e = e0; e <= e1; ++e) {
                double xs[3];
                for (int a = 0; a < 3; ++a) xs[a] = g.xfrom + dx * (e - frac[a]);
                // Fails when the mapping refuses the point or the pixel lies outside the image;
                // image.at counts from 1, hence the + 1.
                auto sample = [&](double x, double y, Colour& c) {
                    int px = 0, py = 0;
                    if (!map(x, y, px, py)) return false;
                    if (px < 0 || px >= W || py < 0 || py >= H) return false;
                    c = {image.at(px + 1, py + 1, 1), image.at(px + 1, py + 1, 2), image.at(px + 1, py + 1, 3)};
                    return true;
                };
                int valid = 0;
                // Thin takes only the centre sub-sample; the other methods pack up to 9 valid
                // samples at the front of samples.
                if (settings.method == ResampleMethod::Thin) {
                    if (sample(xs[1], ys[1], samples[0])) valid = 1;
                } else {
                    for (int a = 0; a < 3; ++a)
                        for (int b = 0; b < 3; ++b)
                            if (sample(xs[a], ys[b], samples[valid])) ++valid;
                }
                if (valid == 0) continue;  // stays missing
                double v[3];
                switch (settings.method) {
                    case ResampleMethod::Thin: v[0] = samples[0].r, v[1] = samples[0].g, v[2] = samples[0].b; break;
                    case ResampleMethod::Mean: {
                        double s[3] = {0, 0, 0};
                        for (int q = 0; q < valid; ++q) {
                            s[0] += samples[q].r;
                            s[1] += samples[q].g;
                            s[2] += samples[q].b;
                        }
                        for (int c = 0; c < 3; ++c) v[c] = s[c] / valid;
                        break;
                    }
                    // Counts each distinct colour. Only a strictly larger count replaces top, so a
                    // tie goes to the colour met first: the samples A, B, A, B give A.
                    case ResampleMethod::Mode: {
                        Colour distinct[9];
                        int count[9];
                        int kinds = 0;
                        for (int q = 0; q < valid; ++q) {
                            int at = 0;
                            while (at < kinds && !(distinct[at] == samples[q])) ++at;
                            if (at == kinds) {
                                distinct[kinds] = samples[q];
                                count[kinds++] = 1;
                            } else {
                                ++count[at];
                            }
                        }
                        int top = 0;
                        for (int q = 1; q < kinds; ++q)
                            if (count[q] > count[top]) top = q;
                        v[0] = distinct[top].r, v[1] = distinct[top].g, v[2] = distinct[top].b;
                        break;
                    }
                    // Each channel is taken on its own, so the result may join channels from
                    // different samples.
                    case ResampleMethod::Max:
                    case ResampleMethod::Min: {
                        const bool max = settings.method == ResampleMethod::Max;
                        for (int c = 0; c < 3; ++c) v[c] = max ? -1e300 : 1e300;
                        for (int q = 0; q < valid; ++q) {
                            const double s[3] = {double(samples[q].r), double(samples[q].g), double(samples[q].b)};
                            for (int c = 0; c < 3; ++c)
                                if (max ? s[c] > v[c] : s[c] < v[c]) v[c] = s[c];
                        }
                        break;
                    }
                }
                for (int c = 0; c < 3; ++c) channel[c].at(f, e) = v[c];
            }
        }
    };
    // The thread count comes from the setting and from an estimate of the work, about 200 per
    // cell.
    const unsigned threads = WorkerThreads(settings.threads, static_cast<double>(g.pixelx) * g.pixely * 200);
    tell(0);
    // Bands finish in order on the calling thread. After band b, tell reports the columns of band
    // b + 1, so the text for each column comes before that column is done.
    ParallelOrdered(0, bands - 1, threads, sampleBand, [&](int band) {
        tell(band + 1);
        return true;
    });
    RasterSize& size = out.size;
    size.valn = 3;
    size.pixelx = g.pixelx;
    size.pixely = g.pixely;
    // The grid edges go back from the fit frame to real units.
    size.xfrom = fit.toRealX(g.xfrom);
    size.xto = fit.toRealX(g.xto);
    size.yfrom = fit.toRealY(g.yfrom);
    size.yto = fit.toRealY(g.yto);
    out.comment = settings.comment;
    return RunStatus::Done();
}

namespace {
const char* const kChannelNames[3] = {"red", "green", "blue"};
}  // namespace

RunStatus ResampleImage(const RgbImage& image, const FitState& fit, const BmpResampleSettings& settings,
                        RasterData& out, const Feedback& feedback) {
    ResampledImage r;
    const RunStatus status = ResampleGrids(image, fit, settings, r, feedback);
    // On refusal, out is left as it was.
    if (!status) return status;
    out.clear();
    out.dimension(r.size);
    out.filetype = "raster";
    out.comment = r.comment;
    for (int c = 0; c < 3; ++c) {
        // Channel variables are numbered from 1.
        out.setValname(c + 1, kChannelNames[c]);
        WriteRasterGrid(out, c + 1, r.channel[c]);
    }
    return RunStatus::Done();
}

RunStatus ResampledFileWrite(const std::string& filename, const ResampledImage& image, const FileContext& ctx) {
    // Writes the grids directly, without first building a RasterData.
    return RasterGridFileWrite(filename, image.comment, image.size,
                               {kChannelNames[0], kChannelNames[1], kChannelNames[2]},
                               {&image.channel[0], &image.channel[1], &image.channel[2]}, ctx);
}

}  // namespace tv
