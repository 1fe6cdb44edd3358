/*
 * Captions the shared coordinate-system and sea-handling column and lays it out top to bottom in
 * twips. It returns the bottom edge, so the caller can place the next controls beneath it.
 */
#include "importers/origin_column.h"

namespace tv {

int PlaceOriginColumn(const OriginColumn& c, int left, int top, int width) {
    c.heading.setCaption("座標系の原点");
    c.latitude.setCaption("緯度（10進）");
    c.longitude.setCaption("経度（10進）");
    c.latitudeUnit.setCaption("度");
    c.longitudeUnit.setCaption("度");
    c.sea.setCaption("海面のとりあつかい");
    c.seaZero.setCaption("標高０m");
    c.seaMissing.setCaption("欠損値");

    constexpr int kCaption = 1260, kUnit = 300, kButton = 560, kGap = 40;
    const int boxLeft = left + kCaption + kGap;
    // The text box takes whatever width is left after the caption, unit, button and four gaps. For
    // width 6000: 6000 − 1260 − 300 − 560 − 160 = 3720.
    const int boxWidth = width - kCaption - kUnit - kButton - 4 * kGap;
    const int unitLeft = boxLeft + boxWidth + kGap;
    c.heading.move(left, top, width, 255);
    c.block.List2.move(left, top + 280, width, 1100);
    c.latitude.move(left, top + 1480, kCaption, 255);
    c.block.Text1.move(boxLeft, top + 1440, boxWidth, 300);
    c.latitudeUnit.move(unitLeft, top + 1480, kUnit, 255);
    c.longitude.move(left, top + 1840, kCaption, 255);
    c.block.Text2.move(boxLeft, top + 1800, boxWidth, 300);
    c.longitudeUnit.move(unitLeft, top + 1840, kUnit, 255);
    // The button sits at the right edge and spans both coordinate rows, from top + 1440 down to
    // top + 2100.
    c.block.Command3.move(left + width - kButton, top + 1440, kButton, 660);
    // The description has the lines of the longest row (the twelfth
    // system's list of cities).
    c.block.Label17.move(left, top + 2180, width, 1900);
    c.block.Frame1000.move(left, top + 4160, width, 660);
    // The options get fixed x values of 120 and width / 2 and are not shifted by left or top.
    c.block.Option1001.move(120, 280, 1800, 300);
    c.block.Option1002.move(width / 2, 280, 1800, 300);
    c.sea.move(left, top + 4920, width, 660);
    c.seaZero.move(120, 280, 1800, 300);
    c.seaMissing.move(width / 2, 280, 1800, 300);
    // This is the bottom of the sea frame: top + 4920 + 660.
    return top + 5580;
}

}  // namespace tv
