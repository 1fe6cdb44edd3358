// One sky photograph: directions into the image circle, the automatic
// threshold, the share of sky light and the black-and-white picture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "core/numform.h"
#include "instruments/pelunor_analysis.h"

namespace tv {
namespace {

// A photograph in memory with the blue value given per pixel.
struct Photo {
    int width, height;
    std::vector<std::uint8_t> rgb;
    // The blue callback gets 1-based coordinates (1..w, 1..h); its int result is cast to a byte,
    // so it should stay within 0..255.
    Photo(int w, int h, const std::function<int(int, int)>& blue) : width(w), height(h), rgb(3u * w * h) {
        for (int y = 1; y <= h; ++y) {
            for (int x = 1; x <= w; ++x) {
                // Pixels are stored row after row, three bytes each: (1,1) starts at index 0,
                // (2,1) at 3 and (1,2) at 3 × w.
                std::uint8_t* p = &rgb[3u * ((y - 1u) * w + (x - 1u))];
                p[0] = 7;  // red and green never count
                p[1] = 250;
                p[2] = static_cast<std::uint8_t>(blue(x, y));
            }
        }
    }
    // The view points into rgb, so it is valid only while this Photo lives and rgb is not resized.
    PhotoView view() const { return {width, height, rgb.data()}; }
};

// With the default circle the zenith lands on (632, 451) and the horizon 430 pixels away. Azimuth
// 90 goes to +x, 270 to −x, 0 to +y and 180 to −y. At 45 degrees the equidistant lens gives 632 +
// 215 = 847, and the orthographic one reaches the same point at 30 degrees, since sin 30 × 430 =
// 215.
TEST(PelunorProjection, DefaultCircle) {
    struct Case {
        LensProjection lens;
        double zenith, azimuth;
        std::int64_t px, py;
    };
    const Case cases[] = {
        {LensProjection::Equidistant, 0, 123, 632, 451},     {LensProjection::EquisolidAngle, 0, 0, 632, 451},
        {LensProjection::Orthographic, 0, 270, 632, 451},    {LensProjection::Equidistant, 90, 90, 1062, 451},
        {LensProjection::Equidistant, 90, 180, 632, 21},     {LensProjection::Equidistant, 90, 0, 632, 881},
        {LensProjection::EquisolidAngle, 90, 90, 1062, 451}, {LensProjection::Orthographic, 90, 270, 202, 451},
        {LensProjection::Equidistant, 45, 90, 847, 451},     {LensProjection::Orthographic, 30, 90, 847, 451},
    };
    for (const Case& c : cases) {
        ImageCircle circle;
        circle.projection = c.lens;
        const SkyPixel s = ProjectSkyPoint({c.zenith, c.azimuth}, circle);
        EXPECT_EQ(s.px, c.px) << c.zenith << " " << c.azimuth;
        EXPECT_EQ(s.py, c.py) << c.zenith << " " << c.azimuth;
    }
}

// Three reference values, checked to within 5e-5.
TEST(PelunorProjection, OvercastWeights) {
    EXPECT_DOUBLE_EQ(OvercastWeight(0), 1);
    EXPECT_NEAR(OvercastWeight(60), .6652, 5e-5);
    EXPECT_NEAR(OvercastWeight(90), .3349, 5e-5);
}

// "a" in either case selects the automatic threshold. Numbers, including negative ones and ones
// padded with spaces, are fixed thresholds. "auto", the empty text and trailing junk are refused.
// The value is compared only for fixed thresholds.
TEST(PelunorThreshold, TextsOfTheList) {
    struct Case {
        const char* text;
        bool ok, automatic;
        double value;
    };
    const Case cases[] = {
        {"a", true, true, 0},        {"A", true, true, 0},      {"120", true, false, 120}, {"-1", true, false, -1},
        {" 255 ", true, false, 255}, {"auto", false, false, 0}, {"", false, false, 0},     {"12x", false, false, 0},
    };
    for (const Case& c : cases) {
        bool automatic = false;
        double v = 0;
        EXPECT_EQ(ReadThresholdText(c.text, automatic, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(automatic, c.automatic);
            if (!automatic) {
                EXPECT_EQ(v, c.value);
            }
        }
    }
}

// A fish-eye photograph: a sky disc of value `sky` with canopy blobs of
// value `canopy` inside it, outside the circle 0.
Photo TwoTone(int sky, int canopy) {
    // The size and the circle (centre 632, 451, radius 430) match the default ImageCircle, so the
    // default projection falls on this disc.
    return Photo(1264, 902, [=](int x, int y) {
        const double dx = x - 632, dy = y - 451;
        if (dx * dx + dy * dy > 430.0 * 430) return 0;
        // Canopy is everything more than 200 rows below the centre, plus a vertical band 100 to
        // 250 columns right of it.
        if (dy > 200 || (dx > 100 && dx < 250)) return canopy;
        return sky;
    });
}

TEST(PelunorThreshold, TwoTonesPutTheWholeSkyOnTheWhiteSide) {
    // Every split between the two values has ratio 0; the larger one wins,
    // and the sky's own value must stay sky.
    const Photo p = TwoTone(200, 50);
    const AutoThreshold a = FindAutoThreshold(p.view(), ImageCircle());
    ASSERT_TRUE(a.found);
    EXPECT_EQ(a.split, 200);
    EXPECT_EQ(a.ratio, 0);
    // The threshold is one below the split, so the split value 200 itself counts as sky.
    EXPECT_EQ(a.threshold(), 199);
    const std::vector<SkyPixel> sky = ProjectSkyPoints(GlobeDivePoints(10000), ImageCircle());
    double inside = 0;
    // The canopy blobs cover part of the disc, so the share of sky light must fall strictly
    // between the two extremes.
    const double light = RelativeLight(p.view(), sky, a.threshold(), inside);
    EXPECT_GT(light, 20);
    EXPECT_LT(light, 80);
}

TEST(PelunorThreshold, OnlyFlatNeighboursEnterTheHistogram) {
    // Blue = x / 2: the neighbours on either side always differ by 1, a
    // slope of 36.87 degrees, so nothing is counted.
    const Photo ramp(200, 200, [](int x, int) { return x / 2; });
    // A circle of radius 90 around (100, 100) fits inside the 200 × 200 photograph.
    ImageCircle c{100, 100, 90, LensProjection::Equidistant};
    AutoThreshold a = FindAutoThreshold(ramp.view(), c);
    EXPECT_EQ(a.counted, 0);
    EXPECT_TRUE(a.tooFew);
    EXPECT_FALSE(a.found);
    // A flat photograph counts every pixel of the circle but has no spread.
    const Photo flat(200, 200, [](int, int) { return 90; });
    a = FindAutoThreshold(flat.view(), c);
    // The circle holds about π × 90² ≈ 25,400 pixels.
    EXPECT_GT(a.counted, 20000);
    EXPECT_FALSE(a.tooFew);
    EXPECT_FALSE(a.found);
}

TEST(PelunorThreshold, FewerThanTwentyPixels) {
    const Photo p(8, 8, [](int, int) { return 100; });  // pixels 2..6 of a circle of radius 1
    const AutoThreshold a = FindAutoThreshold(p.view(), ImageCircle{4, 4, 1, LensProjection::Equidistant});
    // Rows 3 to 5 of a radius-1 circle around (4, 4) give 1 + 3 + 1 = 5 pixels, below the minimum
    // of twenty.
    EXPECT_EQ(a.counted, 5);
    EXPECT_TRUE(a.tooFew);
}

// The histogram as the rule states it, slope angles by arc cosine, for
// comparison with the counting of equal neighbours.
std::vector<long long> LiteralHistogram(const Photo& p, const ImageCircle& c) {
    // There is one bin per blue value, 0..255.
    std::vector<long long> h(256, 0);
    const PhotoView v = p.view();
    for (std::int64_t y = c.cy - c.r; y <= c.cy + c.r; ++y) {
        // This is the half-width of the row, rounded to the nearest pixel, so each row spans cx −
        // w..cx + w.
        const std::int64_t w = std::llrint(std::sqrt(double(c.r * c.r - (y - c.cy) * (y - c.cy))));
        for (std::int64_t x = c.cx - w; x <= c.cx + w; ++x) {
            // This skips pixels whose neighbours at x ± 1 would leave the photograph, keeping x
            // and y within 2..size − 2.
            if (x < 2 || x > p.width - 2 || y < 2 || y > p.height - 2) continue;
            const double d = (v.blue(x + 1, y) - v.blue(x - 1, y)) / 2.0;
            const double cc = 1 / (1 + d * d);
            // A d of 0 makes cc exactly 1, which is taken directly as a slope of 0.
            const double slope = cc == 1 ? 0 : std::acos(cc) / kPelunorPi * 180;
            // Because blue values are integers, d is a multiple of 0.5. A d of 0.5 gives cc = 0.8,
            // about 36.87 degrees, so only equal neighbours pass the 30-degree limit.
            if (slope < 30) ++h[static_cast<std::size_t>(v.blue(x, y))];
        }
    }
    return h;
}

TEST(PelunorThreshold, NoisyGradientUnderLeavesMatchesTheLiteralRule) {
    // The fixed seed makes the noise the same on every run. The generator is called in pixel order
    // while the Photo is built.
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> noise(0, 2);
    const Photo p(700, 520, [&](int x, int y) {
        const double dx = x - 350, dy = y - 260;
        if (dx * dx + dy * dy > 240.0 * 240) return 0;
        const double leaf = std::sin(x * .05) * std::cos(y * .07);
        if (leaf > .4) return 40 + noise(gen);
        // The sky runs from about 110 at the top to 190 at the bottom, plus noise. The leaves sit
        // at 40..42, so the split must fall between the two.
        return std::min(255, 150 + static_cast<int>(dy / 6) + noise(gen));
    });
    // The radius of 250 exceeds the 240 of the sky disc, so the scan also takes in black pixels
    // around it. Rows 10..510 still lie within the photograph.
    const ImageCircle c{350, 260, 250, LensProjection::Equidistant};
    const AutoThreshold a = FindAutoThreshold(p.view(), c);
    // Feeding the arc-cosine histogram to SplitHistogram must reproduce the count, the split and
    // the ratio of FindAutoThreshold.
    const AutoThreshold literal = SplitHistogram(LiteralHistogram(p, c));
    EXPECT_EQ(a.counted, literal.counted);
    EXPECT_EQ(a.split, literal.split);
    EXPECT_EQ(a.ratio, literal.ratio);
    EXPECT_TRUE(a.found);
    EXPECT_GT(a.split, 43);
    EXPECT_LT(a.split, 120);
}

TEST(PelunorLight, FixedThresholdsAndCirclesOffThePhotograph) {
    const Photo p = TwoTone(200, 50);
    const std::vector<SkyPoint> points = GlobeDivePoints(2000);
    const std::vector<SkyPixel> sky = ProjectSkyPoints(points, ImageCircle());
    double inside = 0;
    // A threshold of 255 leaves no sky and −1 makes everything sky, giving 0 and 100 percent.
    EXPECT_EQ(RelativeLight(p.view(), sky, 255, inside), 0);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(RelativeLight(p.view(), sky, -1, inside), 100);
    ImageCircle off;
    // Moving the centre to x = 5000 puts every sky point off the photograph, so no point is inside
    // and the light is 0.
    off.cx = 5000;
    EXPECT_EQ(RelativeLight(p.view(), ProjectSkyPoints(points, off), 100, inside), 0);
    EXPECT_EQ(inside, 0);
}

TEST(PelunorPicture, BlackWhiteWithBlueMarks) {
    // The height is 640 × height / width, rounded: 640 × 902 / 1264 ≈ 456.7 gives 457, and a half
    // (640 / 1280) gives 0.
    EXPECT_EQ(BlackWhiteHeight(1264, 902), 457);
    EXPECT_EQ(BlackWhiteHeight(1280, 1), 0);
    // Left half sky (200), right half canopy (50).
    const Photo p(1280, 960, [](int x, int) { return x <= 640 ? 200 : 50; });
    const int h = static_cast<int>(BlackWhiteHeight(p.width, p.height));
    ASSERT_EQ(h, 480);
    const ImageCircle c{640, 480, 400, LensProjection::Equidistant};
    const std::vector<SkyPixel> sky = ProjectSkyPoints({{0, 0}, {90, 90}}, c);
    const std::vector<std::uint8_t> bw = BlackWhitePicture(p.view(), sky, 100, h);
    ASSERT_EQ(bw.size(), 640u * 480);
    // Picture coordinates are 1-based and stored row-major. Here each picture pixel covers two
    // photograph columns.
    auto at = [&](int i, int j) { return bw[(j - 1) * 640u + (i - 1)]; };
    EXPECT_EQ(at(1, 1), 1);
    // Picture column 300 maps to photograph column 600, which is sky (1). Column 321 maps to 642,
    // which is canopy (0).
    EXPECT_EQ(at(300, 400), 1);
    EXPECT_EQ(at(321, 400), 0);
    EXPECT_EQ(at(640, 480), 0);
    EXPECT_EQ(at(320, 240), 2);  // the zenith at (640, 480) of the photograph
    EXPECT_EQ(at(520, 240), 2);  // the horizon at azimuth 90: (1040, 480)
}

TEST(PelunorPicture, NameLosesItsLastThreeCharacters) {
    // The last three characters are dropped whatever their case, and "-BW.bmp" is appended.
    // Characters are counted, not bytes, so the five-character name keeps two.
    EXPECT_EQ(BlackWhiteName("a.bmp"), "a.-BW.bmp");
    EXPECT_EQ(BlackWhiteName("dir/photo.BMP"), "dir/photo.-BW.bmp");
    EXPECT_EQ(BlackWhiteName("写真一二三"), "写真-BW.bmp");
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(PelunorPhoto, ResultLinesOfEveryOutcome) {
    const std::vector<SkyPixel> sky = ProjectSkyPoints(GlobeDivePoints(500), ImageCircle());
    const Photo twoTone = TwoTone(200, 50);
    // Arguments in order: automatic threshold, fixed value (unused here), circle and projected
    // points.
    PhotoResult r = AnalysePhoto(twoTone.view(), true, 0, ImageCircle(), sky);
    ASSERT_TRUE(r.success());
    EXPECT_EQ(r.threshold, 199);
    const std::string light = NumberPrint(r.light);
    // The result line uses NumberPrint for the light, while the log line uses NumberText.
    EXPECT_EQ(PhotoResultLines("p.bmp", r), (std::vector<std::string>{"p.bmp, 199 ," + light}));
    EXPECT_EQ(PhotoLogLine(r), "  閾値: 199    光:" + NumberText(r.light));

    r = AnalysePhoto(twoTone.view(), false, 255, ImageCircle(), sky);
    EXPECT_EQ(PhotoResultLines("p.bmp", r), (std::vector<std::string>{"p.bmp, 255 , 0 "}));
    r = AnalysePhoto(twoTone.view(), false, -1, ImageCircle(), sky);
    // The −1 follows the comma directly, where the positive 255 has a leading space.
    EXPECT_EQ(PhotoResultLines("p.bmp", r), (std::vector<std::string>{"p.bmp,-1 , 100 "}));

    // Too few flat pixels: both lines; a circle off the photograph: the
    // failure line although the threshold is valid.
    const Photo ramp(200, 200, [](int x, int) { return x / 2; });
    // The ramp gives the automatic threshold no flat pixels, so both failure lines appear.
    r = AnalysePhoto(ramp.view(), true, 0, ImageCircle{100, 100, 90, LensProjection::Equidistant}, sky);
    EXPECT_EQ(PhotoResultLines("r.bmp", r), (std::vector<std::string>{"r.bmp,閾値失敗,", "r.bmp, 閾値決定失敗,"}));
    EXPECT_EQ(PhotoLogLine(r), "  閾値決定失敗");
    ImageCircle off;
    off.cy = -3000;
    // With cy = −3000 no sky point lies on the photograph, so the run fails even with a valid
    // fixed threshold.
    r = AnalysePhoto(twoTone.view(), false, 100, off, ProjectSkyPoints(GlobeDivePoints(500), off));
    EXPECT_EQ(PhotoResultLines("o.bmp", r), (std::vector<std::string>{"o.bmp, 閾値決定失敗,"}));
}

}  // namespace
}  // namespace tv
