// The order in which a reader takes the controls of a window: the tab order
// of the desktop program and the control a window focuses when it opens.
#pragma once

#include <cstddef>
#include <vector>

namespace tv {

class Control;

// A control's place in twips, in the coordinates of its container.
struct PlacedBox {
    int left = 0, top = 0, width = 0, height = 0;
};

// The boxes in reading order, as indices into `boxes`. The boxes are cut
// along the straight gaps that no box crosses: into columns, read from the
// left, where one of the rows such gaps would give holds more than one line
// (columns of blocks whose gaps happen to line up), else into rows, read from
// the top (a grid of boxes and their buttons reads row by row); the first part
// is read and the rest cut anew, so that a heading over columns, once read, no
// longer joins them. Boxes that no gap separates are read in rows of 120 twips, each
// row from the left.
std::vector<std::size_t> ReadingOrder(const std::vector<PlacedBox>& boxes);

// The controls of `controls` in reading order: the controls of the window (no
// container) first cut as above, and the controls inside a frame or picture box
// read where their container comes, right after it. Lines, timers and serial
// ports have no place and are left out.
std::vector<Control*> ControlsInReadingOrder(const std::vector<Control*>& controls);

}  // namespace tv
