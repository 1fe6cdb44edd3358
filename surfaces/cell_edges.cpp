/*
 * Finds the sides between class-0 and class-1 cells of a grid and links them into lines and rings
 * of points. CellEdges keeps the classes column-major, padded by one cell on every side. It
 * numbers each cell side where the classes differ and gives every number a record of predecessor,
 * successor and two points; build or buildByColumn must run before any trace. TraceIsolines
 * follows open lines from the frame and closed loops inside it, and TraceClassRings closes every
 * class region against the zero padding and nests its holes. RingNodes and IsolineNodes read the
 * linked records back as coordinate lists.
 */
#include "surfaces/cell_edges.h"

#include <algorithm>
#include <cstring>

#include <span>

#include "core/geometry.h"

namespace tv {

namespace {
// Traced edges between two yields.
constexpr int kYieldEvery = 4096;
}  // namespace

// h_ is the padded column height. The padding rows and columns are zeroed here and never written
// by the builds, so class-1 cells at the frame always meet a boundary.
CellEdges::CellEdges(const CellGeometry& g, const Feedback& feedback) : g_(g), feedback_(feedback), h_(g.pixely + 2) {
    const std::size_t n = static_cast<std::size_t>(g.pixelx + 2) * static_cast<std::size_t>(h_);
    cls_.assign(n, 0);
    numV_.assign(n, 0);
    numH_.assign(n, 0);
    columnClass_.assign(static_cast<std::size_t>(g.pixelx + 2), 0);
    columnEdges_.assign(static_cast<std::size_t>(g.pixelx + 2), kNoEdges);
}

// Numbers, continuing from n, the vertical edges between columns c-1 and c and the horizontal
// edges between rows r-1 and r of column c; matching classes get 0. Example: column c-1 all 0 and
// column c holding 1 only in row 2, with py = 3, give nv[2] = n+1, nh[2] = n+2, nh[3] = n+3.
void CellEdges::numberColumn(int c, int& n) {
    const int py = g_.pixely;
    const std::uint8_t* here = &cls_[idx(0, c)];
    const std::uint8_t* west = &cls_[idx(0, c - 1)];
    std::int32_t* nv = &numV_[idx(0, c)];
    std::int32_t* nh = &numH_[idx(0, c)];
    nv[0] = nh[0] = 0;
    for (int r = 1; r <= py + 1; ++r) {
        nv[r] = west[r] != here[r] ? ++n : 0;
        nh[r] = here[r - 1] != here[r] ? ++n : 0;
    }
    columnEdges_[static_cast<std::size_t>(c)] = kMixed;
}

void CellEdges::finishBuild(int n) {
    edges_ = n;
    visited_.assign(static_cast<std::size_t>(n) + 1, 0);
    visited_[0] = 1;  // "no edge" counts as visited, so it never starts a trace
    rec.assign(static_cast<std::size_t>(n) + 1, EdgeRecord{});
}

// cls is row-major with pixelx values per row. It is copied into the padded column-major array,
// and every column is marked mixed so that all are numbered in full.
void CellEdges::build(const std::vector<std::uint8_t>& cls) {
    const int px = g_.pixelx, py = g_.pixely;
    for (int c = 1; c <= px; ++c) {
        std::uint8_t* col = &cls_[idx(0, c)];
        for (int r = 1; r <= py; ++r)
            col[r] =
                cls[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(px) + static_cast<std::size_t>(c - 1)];
        columnClass_[static_cast<std::size_t>(c)] = kMixed;
    }
    int n = 0;
    for (int c = 1; c <= px + 1; ++c) {
        if (c % 64 == 0) feedback_.yield();
        numberColumn(c, n);
    }
    finishBuild(n);
}

// uniform(c) returns 0 or 1 when column c is all of that class, and any other value otherwise;
// only in that other case does column write the py classes of rows 1 to py.
void CellEdges::buildByColumn(const std::function<int(int)>& uniform,
                              const std::function<void(int, std::uint8_t*)>& column) {
    const int px = g_.pixelx, py = g_.pixely;
    const std::size_t rows = static_cast<std::size_t>(py);
    for (int c = 1; c <= px; ++c) {
        std::uint8_t& held = columnClass_[static_cast<std::size_t>(c)];
        const int u = uniform(c);
        if (u == 0 || u == 1) {
            // A uniform column already holding its class is left as it is, which saves the fill
            // when the object is rebuilt with unchanged columns.
            if (held != u) std::memset(&cls_[idx(1, c)], u, rows);
            held = static_cast<std::uint8_t>(u);
        } else {
            column(c, &cls_[idx(1, c)]);
            held = kMixed;
        }
    }
    int n = 0;
    for (int c = 1; c <= px + 1; ++c) {
        if (c % 64 == 0) feedback_.yield();
        const std::uint8_t west = columnClass_[static_cast<std::size_t>(c - 1)];
        const std::uint8_t here = columnClass_[static_cast<std::size_t>(c)];
        // Full numbering is needed when py is below 1, when the column is mixed, or when its class
        // differs from the west column's, since edges can then run along the shared side.
        if (py < 1 || here == kMixed || west != here) {
            numberColumn(c, n);
            continue;
        }
        // Both columns one class: no edge between them, and within the column
        // only the frame edges south and north of a class-1 column.
        std::uint8_t& edges = columnEdges_[static_cast<std::size_t>(c)];
        std::int32_t* nv = &numV_[idx(0, c)];
        std::int32_t* nh = &numH_[idx(0, c)];
        // Only arrays that last held full numbering need clearing. After the shortcut, only nh[1]
        // and nh[py+1] can be nonzero, and those are reset next.
        if (edges == kMixed) {
            std::fill(nv, nv + h_, 0);
            std::fill(nh, nh + h_, 0);
        }
        nh[1] = nh[py + 1] = 0;
        // A class-1 column meets the zero padding below row 1 and above row py. With py = 3 this
        // gives nh[1] = n+1 and nh[4] = n+2.
        if (here == 1) {
            nh[1] = ++n;
            nh[py + 1] = ++n;
            edges = kFrameEdges;
        } else {
            edges = kNoEdges;
        }
    }
    finishBuild(n);
}

int CellEdges::number(const EdgeStep& s) const {
    if (!inside(s.r, s.c)) return 0;
    return s.vertical() ? numV_[idx(s.r, s.c)] : numH_[idx(s.r, s.c)];
}

// Returns the vertex a step reaches. A vertical edge (r, c) runs along x(c-1) from y(r-1) to y(r),
// and a horizontal edge (r, c) runs along y(r-1) from x(c-1) to x(c).
EdgePoint CellEdges::endVertex(const EdgeStep& s) const {
    switch (s.dir) {
        case Travel::Up: return {g_.x(s.c - 1), g_.y(s.r)};
        case Travel::Down: return {g_.x(s.c - 1), g_.y(s.r - 1)};
        case Travel::Right: return {g_.x(s.c), g_.y(s.r - 1)};
        case Travel::Left: break;
    }
    return {g_.x(s.c - 1), g_.y(s.r - 1)};
}

EdgePoint CellEdges::midpoint(const EdgeStep& s) const {
    if (s.vertical()) return {g_.x(s.c - 1), g_.y(s.r - 1) + g_.dy / 2};
    return {g_.x(s.c - 1) + g_.dx / 2, g_.y(s.r - 1)};
}

// Returns the lower or western end, which is where a step starts only for Up and Right, the
// directions rings start with here.
EdgePoint CellEdges::startVertex(const EdgeStep& s) const { return {g_.x(s.c - 1), g_.y(s.r - 1)}; }

// Picks the step after s among the three edges at its end vertex, where one boundary continues the
// line. Three boundaries mean a saddle: the turn goes toward the side holding class 1, so class-1
// cells touching only at a corner fall into separate rings. Zero or two boundaries give false.
bool CellEdges::next(const EdgeStep& s, EdgeStep& out) const {
    const int r = s.r, c = s.c;
    auto cls = [this](int rr, int cc) { return inside(rr, cc) ? B(rr, cc) : 0; };
    EdgeStep left, straight, right, saddle;
    switch (s.dir) {
        case Travel::Up:
            left = {Travel::Left, r + 1, c - 1};
            straight = {Travel::Up, r + 1, c};
            right = {Travel::Right, r + 1, c};
            saddle = cls(r, c) == 1 ? right : left;
            break;
        case Travel::Down:
            left = {Travel::Right, r, c};
            straight = {Travel::Down, r - 1, c};
            right = {Travel::Left, r, c - 1};
            saddle = cls(r, c) == 1 ? left : right;
            break;
        case Travel::Right:
            left = {Travel::Up, r, c + 1};
            straight = {Travel::Right, r, c + 1};
            right = {Travel::Down, r - 1, c + 1};
            saddle = cls(r, c) == 1 ? left : right;
            break;
        case Travel::Left:
            left = {Travel::Down, r - 1, c};
            straight = {Travel::Left, r, c - 1};
            right = {Travel::Up, r, c};
            saddle = cls(r, c) == 1 ? right : left;
            break;
    }
    const bool bl = boundary(left), bs = boundary(straight), br = boundary(right);
    const int count = bl + bs + br;
    if (count == 3) {
        out = saddle;
        return true;
    }
    if (count != 1) return false;
    out = bl ? left : bs ? straight : right;
    return true;
}

// ---------------------------------------------------------------- isolines

namespace {

// Follows a chain from the current edge, whose record has its predecessor and
// first point already, until the frame (frameTest) or back at the ring's
// first edge. Returns the last edge's number.
struct Tracer {
    CellEdges& e;
    bool cut;
    long long steps = 0;

    // Links cur to nxt: cur's successor and second point, nxt's predecessor
    // and first point.
    void link(const EdgeStep& cur, const EdgeStep& nxt, int curNum, int nxtNum) {
        EdgeRecord& a = e.rec[static_cast<std::size_t>(curNum)];
        a.succ = nxtNum;
        a.second = cut ? e.midpoint(nxt) : e.endVertex(cur);
        EdgeRecord& b = e.rec[static_cast<std::size_t>(nxtNum)];
        // pred -1 marks a ring's first edge. ring sets that edge's predecessor itself once the
        // ring closes, and its first point is kept.
        if (b.pred != -1) {
            b.pred = curNum;
            b.first = a.second;
        }
        if (++steps % kYieldEvery == 0) e.feedback().yield();
    }

    // True when the step's end vertex lies on the frame, such as an Up edge in the top row.
    bool endsOnFrame(const EdgeStep& s) const {
        const CellGeometry& g = e.geometry();
        switch (s.dir) {
            case Travel::Up: return s.r == g.pixely;
            case Travel::Down: return s.r == 1;
            case Travel::Right: return s.c == g.pixelx;
            case Travel::Left: return s.c == 1;
        }
        return true;
    }

    // A chain that begins at the frame with this edge (already linked to its
    // start record).
    void chain(EdgeStep cur) {
        for (;;) {
            const int curNum = e.number(cur);
            if (endsOnFrame(cur)) {
                EdgeRecord& a = e.rec[static_cast<std::size_t>(curNum)];
                a.second = e.endVertex(cur);
                a.succ = 0;
                return;
            }
            EdgeStep nxt;
            if (!e.next(cur, nxt) || e.visited(nxt)) {
                // No way on (cannot happen on a consistent grid): end here.
                EdgeRecord& a = e.rec[static_cast<std::size_t>(curNum)];
                a.second = e.endVertex(cur);
                a.succ = 0;
                return;
            }
            e.markVisited(nxt);
            link(cur, nxt, curNum, e.number(nxt));
            cur = nxt;
        }
    }

    // A ring from its first edge; returns false when it could not be closed.
    bool ring(const EdgeStep& start) {
        // The last link must reach firstNum. Its second point then equals the first point set
        // here, either the start vertex or the start midpoint.
        const int firstNum = e.number(start);
        EdgeRecord& f = e.rec[static_cast<std::size_t>(firstNum)];
        f.pred = -1;
        f.first = cut ? e.midpoint(start) : e.startVertex(start);
        EdgeStep cur = start;
        for (;;) {
            const int curNum = e.number(cur);
            EdgeStep nxt;
            if (!e.next(cur, nxt)) return false;
            const int nxtNum = e.number(nxt);
            if (nxtNum == firstNum) {
                link(cur, nxt, curNum, nxtNum);
                e.rec[static_cast<std::size_t>(firstNum)].pred = curNum;
                return true;
            }
            if (e.visited(nxt)) return false;
            e.markVisited(nxt);
            link(cur, nxt, curNum, nxtNum);
            cur = nxt;
        }
    }
};

}  // namespace

// Traces the lines between classes inside the frame: first open chains from interior edges
// touching the frame, then closed loops of interior edges. For each line, chains gets the record
// to read it from. That is a start record appended to rec for a chain, or the first edge's number
// for a loop.
void TraceIsolines(CellEdges& e, bool cutCorners, std::vector<int>& chains) {
    chains.clear();
    const CellGeometry& g = e.geometry();
    const int px = g.pixelx, py = g.pixely;
    Tracer t{e, cutCorners};
    // Border chains: the four lists of frame-touching edges, one cursor over
    // them (edges only ever become visited, so the first unvisited one never
    // lies before the cursor).
    struct Start {
        EdgeStep step;
        EdgePoint frame;
    };
    // Maps cursor k onto the frame-touching edges: Up edges of row 1, Down edges of row py, Right
    // edges of column 1 and Left edges of column px. With px = 4 and py = 3, k = 0..2 are Up, 3..5
    // Down, 6..7 Right and 8..9 Left.
    auto listEntry = [&](long long k, Start& s) {
        const long long n1 = px - 1, n3 = py - 1;
        if (k < n1) {
            int c = static_cast<int>(k) + 2;
            s = {{Travel::Up, 1, c}, {g.x(c - 1), g.yfrom}};
        } else if ((k -= n1) < n1) {
            int c = static_cast<int>(k) + 2;
            s = {{Travel::Down, py, c}, {g.x(c - 1), g.y(py)}};
        } else if ((k -= n1) < n3) {
            int r = static_cast<int>(k) + 2;
            s = {{Travel::Right, r, 1}, {g.xfrom, g.y(r - 1)}};
        } else {
            k -= n3;
            int r = static_cast<int>(k) + 2;
            s = {{Travel::Left, r, px}, {g.x(px), g.y(r - 1)}};
        }
    };
    const long long border = 2LL * (px - 1) + 2LL * (py - 1);
    for (long long k = 0; k < border; ++k) {
        Start s;
        listEntry(k, s);
        if (!e.boundary(s.step) || e.visited(s.step)) continue;
        e.markVisited(s.step);
        // A start record past the edge numbers holds the frame point as its first point and the
        // edge's midpoint as its second, so the chain begins exactly on the frame.
        EdgeRecord start;
        start.pred = 0;
        start.succ = e.number(s.step);
        start.first = s.frame;
        start.second = e.midpoint(s.step);
        const int startNum = static_cast<int>(e.rec.size());
        e.rec.push_back(start);
        EdgeRecord& a = e.rec[static_cast<std::size_t>(start.succ)];
        a.pred = startNum;
        a.first = start.second;
        chains.push_back(startNum);
        t.chain(s.step);
        e.feedback().yield();
    }
    // Closed loops: the westernmost vertical edge, lowest first, going up;
    // then horizontal edges going right.
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 2; c <= px; ++c) {
            e.feedback().yield();
            if (!e.mayHaveEdges(c, true)) continue;
            // The ranges keep the search off the frame's own edges. Every boundary edge touching
            // the frame was already visited by a chain.
            for (int r = 2; r <= py; ++r) {
                EdgeStep s{pass == 0 ? Travel::Up : Travel::Right, r, c};
                if (!e.boundary(s) || e.visited(s)) continue;
                e.markVisited(s);
                chains.push_back(e.number(s));
                t.ring(s);
            }
        }
}

// Collects the second point of each record from first around to first again: n edges give n
// points, and the closing point is not repeated. guard stops after as many steps as rec has
// records.
void RingNodes(const CellEdges& e, int first, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    int k = first;
    std::size_t guard = e.rec.size();
    do {
        const EdgeRecord& r = e.rec[static_cast<std::size_t>(k)];
        x.push_back(r.second.x);
        y.push_back(r.second.y);
        k = r.succ;
    } while (k != first && k > 0 && --guard > 0);
}

// Works like RingNodes but with the first record's first point in front. An open chain therefore
// starts on the frame, and a loop repeats its start at the end.
void IsolineNodes(const CellEdges& e, int first, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    const EdgeRecord& f = e.rec[static_cast<std::size_t>(first)];
    x.push_back(f.first.x);
    y.push_back(f.first.y);
    int k = first;
    std::size_t guard = e.rec.size();
    for (;;) {
        const EdgeRecord& r = e.rec[static_cast<std::size_t>(k)];
        x.push_back(r.second.x);
        y.push_back(r.second.y);
        if (r.succ <= 0 || r.succ == first || --guard == 0) break;
        k = r.succ;
    }
}

// ---------------------------------------------------------------- value classes

std::vector<ClassRing> TraceClassRings(CellEdges& e, bool cutCorners) {
    // Traces every boundary of the class-1 regions as a closed ring, frame sides included since
    // the padding is class 0: vertical edges first, going up, then horizontal edges going right.
    // Each ring records its start, its start-side class, a test point, its area and whether it is
    // outer, and the holes are then nested.
    const CellGeometry& g = e.geometry();
    const int px = g.pixelx, py = g.pixely;
    std::vector<ClassRing> rings;
    std::vector<int> ringOf(static_cast<std::size_t>(e.edgeCount()) + 1, 0);
    Tracer t{e, cutCorners};
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 1; c <= px + 1; ++c) {
            e.feedback().yield();
            if (!e.mayHaveEdges(c, false)) continue;
            for (int r = 1; r <= py + 1; ++r) {
                EdgeStep s{pass == 0 ? Travel::Up : Travel::Right, r, c};
                if (!e.boundary(s) || e.visited(s)) continue;
                e.markVisited(s);
                ClassRing ring;
                ring.first = e.number(s);
                ring.start = s;
                // startSide is the class east of an Up start or south of a Right start. The test
                // point is the centre of the class-0 cell beside the start edge: c - 1.5 picks
                // column c-1 and c - 0.5 picks column c, and rows work the same way.
                if (pass == 0) {
                    ring.startSide = e.B(r, c);
                    ring.test = {g.xfrom + (ring.startSide == 1 ? c - 1.5 : c - 0.5) * g.dx,
                                 g.yfrom + (r - 0.5) * g.dy};
                } else {
                    ring.startSide = e.B(r - 1, c);
                    ring.test = {g.xfrom + (c - 0.5) * g.dx,
                                 g.yfrom + (ring.startSide == 1 ? r - 0.5 : r - 1.5) * g.dy};
                }
                if (!t.ring(s)) continue;
                const int id = static_cast<int>(rings.size()) + 1;
                double area = 0;
                int k = ring.first;
                do {
                    const EdgeRecord& rr = e.rec[static_cast<std::size_t>(k)];
                    ringOf[static_cast<std::size_t>(k)] = id;
                    // Trapezoid sum of (x2 - x1)(y2 + y1)/2 along the ring, positive for clockwise
                    // travel. Example: one class-1 cell with positive dx and dy, traced up its
                    // west side from (x0, y0), gives 0 + dx·y1 + 0 - dx·y0 = dx·dy.
                    area += (rr.second.x - rr.first.x) * (rr.second.y + rr.first.y) / 2;
                    k = rr.succ;
                } while (k != ring.first && k > 0);
                ring.area = area;
                // With class 1 on the right of the start edge, an outer boundary runs clockwise
                // and its sum is positive. With class 1 on the left the signs swap, so out marks
                // outer boundaries and the rest are holes.
                ring.out = ring.startSide == 1 ? area > 0 : area <= 0;
                rings.push_back(std::move(ring));
            }
        }
    // Nesting: the first boundary west of a hole's start edge along its row
    // belongs to the outer ring of the class region beside the hole, or to
    // another hole of that region (found earlier, so its owner is known).
    for (std::size_t i = 0; i < rings.size(); ++i) {
        ClassRing& h = rings[i];
        if (h.out) continue;
        // Rings start on a vertical edge whenever they have one, which every
        // closed ring of cell edges has.
        if (!h.start.vertical()) continue;
        const int r = h.start.r, c = h.start.c;
        int owner = 0;
        // Scans west along row r for the nearest numbered vertical edge. An edge in no closed ring
        // leaves the hole without an owner.
        for (int cc = c - 1; cc >= 1; --cc) {
            int n = e.number({Travel::Up, r, cc});
            if (n == 0) continue;
            int R = ringOf[static_cast<std::size_t>(n)];
            if (R > 0)
                owner = rings[static_cast<std::size_t>(R - 1)].out ? R : rings[static_cast<std::size_t>(R - 1)].owner;
            break;
        }
        h.owner = owner;
    }
    for (std::size_t i = 0; i < rings.size(); ++i)
        if (!rings[i].out && rings[i].owner > 0)
            rings[static_cast<std::size_t>(rings[i].owner - 1)].holes.push_back(static_cast<int>(i) + 1);
    return rings;
}

// Nests holes by point tests instead. Each hole's test point is tried against the nodes of every
// other ring, and owners[i] keeps the 1-based id of the last ring in index order for which
// polygonhit reports 1. Outer rings keep owner 0, and a failing polygonhit returns false.
bool NestHolesByRingTests(const CellEdges& e, const std::vector<ClassRing>& rings, std::vector<int>& owners) {
    owners.assign(rings.size(), 0);
    std::vector<double> x, y;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (rings[i].out) continue;
        for (std::size_t j = 0; j < rings.size(); ++j) {
            if (j == i) continue;
            RingNodes(e, rings[j].first, x, y);
            int cnode = static_cast<int>(x.size()), hit = 0;
            if (Failed(polygonhit(hit, rings[i].test.x, rings[i].test.y, cnode, std::span<double>(x),
                                  std::span<double>(y))))
                return false;
            if (hit == 1) owners[i] = static_cast<int>(j) + 1;
        }
    }
    return true;
}

}  // namespace tv
