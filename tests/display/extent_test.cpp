#include <gtest/gtest.h>

#include <string>

#include "core/raster_data.h"
#include "core/vector_data.h"
#include "display/extent.h"

namespace tv {
namespace {

using Why = SizeCalcResult::Why;

TEST(SizeCalc, WorkedExamples) {
    struct Case {
        const char *xf, *xt, *yf, *yt, *pixel, *scale;
        long long px, py, dpm;
        double xto, yto;
        const char* label;
    } cases[] = {
        // The window's own example: 40 cm, 100 pixels, 250 dpm, 0.02 MB.
        {"0", "1000", "0", "1000", "10", "2500", 100, 100, 250, 1000, 1000,
         " 40cm× 40cm   100pixel× 100pixel   250dpm   .02MB"},
        // An extent that is not a whole number of pixels is cut back.
        {"0", "1005", "0", "1000", "10", "2500", 100, 100, 250, 1000, 1000,
         " 40cm× 40cm   100pixel× 100pixel   250dpm   .02MB"},
        {"0", "1000", "0", "500", "10", "25000", 100, 50, 2500, 1000, 500,
         " 4cm× 2cm   100pixel× 50pixel   2500dpm   .01MB"},
        // 1 / (3 / 2500) = 833.33 rounds to 833; the y range keeps its 999.
        {"0", "999", "0", "999", "3", "2500", 333, 333, 833, 999, 999,
         " 39cm× 39cm   333pixel× 333pixel   833dpm   .31MB"},
        // Halves round to the even neighbour: 1 / (4 / 10) = 2.5 gives 2.
        {"0", "40", "0", "40", "4", "10", 10, 10, 2, 40, 40, " 400cm× 400cm   10pixel× 10pixel   2dpm   0MB"},
        // Reversed y: the counts go negative and the label says so.
        {"0", "100", "100", "0", "10", "2500", 10, -10, 250, 100, 0, " 4cm×-4cm   10pixel×-10pixel   250dpm  -.01MB"},
        // Blanks around the numbers (number text in the boxes) are read.
        {" 0", " 1000", " 0", " 1000", " 10", "2500", 100, 100, 250, 1000, 1000,
         " 40cm× 40cm   100pixel× 100pixel   250dpm   .02MB"},
    };
    for (const Case& c : cases) {
        OutGeometry g;
        SizeCalcResult r = SizeCalc(c.xf, c.xt, c.yf, c.yt, c.pixel, c.scale, g);
        SCOPED_TRACE(std::string(c.xt) + " / " + c.pixel + " / " + c.scale);
        EXPECT_EQ(r.erf, 0);
        EXPECT_TRUE(r.labelChanged);
        EXPECT_EQ(r.label, c.label);
        EXPECT_EQ(g.outpixelx, c.px);
        EXPECT_EQ(g.outpixely, c.py);
        EXPECT_EQ(g.outdpm, c.dpm);
        EXPECT_DOUBLE_EQ(g.outxto, c.xto);
        EXPECT_DOUBLE_EQ(g.outyto, c.yto);
    }
}

TEST(SizeCalc, BoxesThatGiveNoPictureChangeNothing) {
    struct Case {
        const char *xf, *xt, *pixel, *scale;
        Why why;
    } cases[] = {
        {"", "1000", "10", "2500", Why::EmptyBox},
        {"0", "1000", "", "2500", Why::EmptyBox},
        {"0", "1000", "10", "", Why::EmptyBox},
        {"0", "1000", "0", "2500", Why::ZeroPixelOrScale},
        {"0", "1000", "10", "0", Why::ZeroPixelOrScale},
        {"0", "abc", "10", "2500", Why::NotNumber},
        {"0", "1000", "10m", "2500", Why::NotNumber},
        // More pixels than any picture could hold, or a resolution beyond the header's field.
        {"0", "1e30", "1", "2500", Why::TooLarge},
        {"0", "1", "1e-9", "1e9", Why::TooLarge},
    };
    for (const Case& c : cases) {
        OutGeometry g;
        g.outxfrom = 5;
        g.outxto = 6;
        g.outpixelx = 7;
        g.outdpm = 8;
        SizeCalcResult r = SizeCalc(c.xf, c.xt, "0", "1000", c.pixel, c.scale, g);
        SCOPED_TRACE(std::string(c.xt) + " / " + c.pixel + " / " + c.scale);
        EXPECT_EQ(r.erf, 1);
        EXPECT_EQ(r.why, c.why);
        EXPECT_FALSE(r.labelChanged);
        EXPECT_EQ(g.outxfrom, 5);
        EXPECT_EQ(g.outxto, 6);
        EXPECT_EQ(g.outpixelx, 7);
        EXPECT_EQ(g.outdpm, 8);
    }
}

TEST(SizeCalc, ZeroWidthLeavesTheLabel) {
    // A width of 0, or under one pixel (cut back to 0 pixels), is no width.
    for (const char* xto : {"0", "5"}) {
        OutGeometry g;
        SizeCalcResult r = SizeCalc("0", xto, "0", "1000", "10", "2500", g);
        EXPECT_EQ(r.erf, 1);
        EXPECT_EQ(r.why, Why::ZeroWidth);
        EXPECT_FALSE(r.labelChanged);
        EXPECT_EQ(g.outpixelx, 0);
        EXPECT_EQ(g.outxto, 0);
    }
    // A height under one pixel is not caught here: the run refuses it.
    OutGeometry g;
    SizeCalcResult r = SizeCalc("0", "1000", "0", "5", "10", "2500", g);
    EXPECT_EQ(r.erf, 0);
    EXPECT_EQ(g.outpixely, 0);
}

TEST(Extent, OptionsMarginAndUnion) {
    const Extent display{0, 100, 0, 50};
    const Extent background{-50, 80, 10, 60};
    struct Case {
        ExtentSource option;
        bool hasBackground;
        Extent want;
    } cases[] = {
        {ExtentSource::Display, true, display},
        {ExtentSource::Union, true, {-50, 100, 0, 60}},
        {ExtentSource::Background, true, background},
        // Without a background every option gives the display file's extent.
        {ExtentSource::Union, false, display},
        {ExtentSource::Background, false, display},
    };
    for (const Case& c : cases) {
        Extent e = ChooseExtent(c.option, c.hasBackground, display, background);
        EXPECT_EQ(e.xmin, c.want.xmin);
        EXPECT_EQ(e.xmax, c.want.xmax);
        EXPECT_EQ(e.ymin, c.want.ymin);
        EXPECT_EQ(e.ymax, c.want.ymax);
    }
    Extent m = WidenByMargin(Extent{0, 1000, 0, 500});
    EXPECT_DOUBLE_EQ(m.xmin, -25);
    EXPECT_DOUBLE_EQ(m.xmax, 1025);
    EXPECT_DOUBLE_EQ(m.ymin, -12.5);
    EXPECT_DOUBLE_EQ(m.ymax, 512.5);
    // A second application widens again from the widened range.
    m = WidenByMargin(m);
    EXPECT_DOUBLE_EQ(m.xmin, -51.25);
    EXPECT_DOUBLE_EQ(m.xmax, 1051.25);
}

TEST(Extent, DataExtentOfVectorAndRasterFiles) {
    VectorData d;
    d.dimension(VectorSize{1, 0, 3, 0, 0});
    d.addFigure("point", "P1");
    d.addPart("");
    d.addNode(5000, -7);
    d.addFigure("area", "A1");
    d.addPart("out");
    d.addNode(-3, 0);
    d.addNode(10, 3000);
    d.addNode(0, 10);
    d.addPart("in");
    d.addNode(1, 1);
    Extent e = VectorDataExtent(d);
    EXPECT_EQ(e.xmin, -3);
    EXPECT_EQ(e.xmax, 5000);
    EXPECT_EQ(e.ymin, -7);
    EXPECT_EQ(e.ymax, 3000);

    VectorData empty;
    e = VectorDataExtent(empty);
    EXPECT_EQ(e.xmin, 1e300);
    EXPECT_EQ(e.xmax, -1e300);

    RasterData r;
    r.dimension(RasterSize{1, 4, 10, 50, 2, -20, 0});
    e = RasterDataExtent(r);
    EXPECT_EQ(e.xmin, 10);
    EXPECT_EQ(e.xmax, 50);
    EXPECT_EQ(e.ymin, -20);
    EXPECT_EQ(e.ymax, 0);
    EXPECT_EQ(MeanCellSize(r), 10);  // (20 / 2 + 40 / 4) / 2
}

}  // namespace
}  // namespace tv
