// A grid index of boxes for the aggregation windows: it hands out the items
// whose box may meet a query box, a superset that the caller narrows with its
// own exact test, so an indexed loop gives what the loop over every item
// gives. Items come out in ascending order, each once.
#pragma once

#include <cmath>
#include <vector>

#include "core/vector_data.h"

namespace tv {

struct Box {
    double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
    bool empty() const { return !(xmin <= xmax && ymin <= ymax); }
    void add(double x, double y) {
        if (x < xmin) xmin = x;
        if (x > xmax) xmax = x;
        if (y < ymin) ymin = y;
        if (y > ymax) ymax = y;
    }
    // Every side moved outward by d.
    Box widened(double d) const { return Box{xmin - d, ymin - d, xmax + d, ymax + d}; }
    bool meets(const Box& o) const { return xmin <= o.xmax && o.xmin <= xmax && ymin <= o.ymax && o.ymin <= ymax; }
};

// The extent of every node of every part of figure j (empty without nodes).
Box FigureBox(const VectorData& d, int j);

// Two point figures measured as the kernel measures them (the distance of
// node 1 of part 1 of each), without preparing either: true when both are
// points with a node, d then holds the distance.
inline bool PointPairDistance(const VectorData& a, int i, const VectorData& b, int j, double& d) {
    if (a.objtype(i) != "point" || b.objtype(j) != "point" || a.noden(i) < 1 || b.noden(j) < 1 ||
        a.Polygonnode(i, 1) < 1 || b.Polygonnode(j, 1) < 1)
        return false;
    const double x = a.nodex(i, 1, 1), y = a.nodey(i, 1, 1);
    const double xi = b.nodex(j, 1, 1), yi = b.nodey(j, 1, 1);
    d = std::sqrt((x - xi) * (x - xi) + (y - yi) * (y - yi));
    return true;
}

// A margin added to a distance before boxes are compared, so that rounding in
// the sums of box sides never drops an item whose measured distance is within
// the distance.
double BoxSlack(const Box& b, double d);

class BoxGrid {
public:
    BoxGrid() = default;
    // Items 0..n-1; an empty box is never handed out, a box that is not
    // finite always is.
    explicit BoxGrid(const std::vector<Box>& boxes);

    // The items whose box meets q, ascending.
    void query(const Box& q, std::vector<int>& out) const;
    int size() const { return n_; }
    // True when no box is handed out by a finite query.
    bool noneIndexed() const { return nx_ == 0; }
    // The side of a grid cell (the larger of the two).
    double cellSide() const { return cw_ > ch_ ? cw_ : ch_; }
    // The extent of every finite box.
    const Box& extent() const { return extent_; }

private:
    int cellX(double x) const;
    int cellY(double y) const;

    int n_ = 0;
    std::vector<Box> boxes_;
    std::vector<int> always_;  // boxes that are not finite
    Box extent_;
    double x0_ = 0, y0_ = 0, cw_ = 1, ch_ = 1;
    int nx_ = 0, ny_ = 0;
    std::vector<int> start_;  // nx * ny + 1
    std::vector<int> items_;
    mutable std::vector<unsigned> stamp_;
    mutable unsigned tick_ = 0;
};

}  // namespace tv
