// The column that the elevation importer windows share: the coordinate-system
// block with its labels ("座標系の原点", "緯度（10進）", "経度（10進）", "度"),
// then the frame "海面のとりあつかい" with its options "標高０m" and "欠損値".
#pragma once

#include "kit/coord_block.h"
#include "platform/controls.h"

namespace tv {

struct OriginColumn {
    CoordSystemBlock& block;
    Label& heading;
    Label& latitude;
    Label& latitudeUnit;
    Label& longitude;
    Label& longitudeUnit;
    Frame& sea;
    OptionButton& seaZero;
    OptionButton& seaMissing;
};

// Sets the captions and places the column at (left, top), `width` wide, in
// twips; returns the bottom of the column.
int PlaceOriginColumn(const OriginColumn& c, int left, int top, int width);

}  // namespace tv
