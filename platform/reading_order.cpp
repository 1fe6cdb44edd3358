#include "platform/reading_order.h"

#include <algorithm>
#include <functional>

#include "platform/controls.h"

namespace tv {
namespace {

// The boxes of `ids` in groups that no box joins along one axis (x: columns,
// y: rows), in order along it. Boxes that only touch are apart.
std::vector<std::vector<std::size_t>> Apart(const std::vector<PlacedBox>& boxes, const std::vector<std::size_t>& ids,
                                            bool columns) {
    auto from = [&](std::size_t i) { return columns ? boxes[i].left : boxes[i].top; };
    auto to = [&](std::size_t i) { return from(i) + std::max(0, columns ? boxes[i].width : boxes[i].height); };
    std::vector<std::size_t> sorted = ids;
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return from(a) < from(b); });
    std::vector<std::vector<std::size_t>> groups;
    int reach = 0;
    for (std::size_t i : sorted) {
        if (groups.empty() || from(i) >= reach) groups.emplace_back();
        groups.back().push_back(i);
        reach = std::max(reach, to(i));
    }
    return groups;
}

// Whether a band holds more than one line: one of its boxes lies wholly
// above another.
bool SeveralLines(const std::vector<PlacedBox>& boxes, const std::vector<std::size_t>& band) {
    int lowestTop = 0, highestBottom = 0;
    bool first = true;
    for (std::size_t i : band) {
        const int bottom = boxes[i].top + std::max(0, boxes[i].height);
        lowestTop = first ? boxes[i].top : std::max(lowestTop, boxes[i].top);
        highestBottom = first ? bottom : std::min(highestBottom, bottom);
        first = false;
    }
    return !first && highestBottom <= lowestTop;
}

void Read(const std::vector<PlacedBox>& boxes, const std::vector<std::size_t>& ids, std::vector<std::size_t>& out) {
    if (ids.size() <= 1) {
        out.insert(out.end(), ids.begin(), ids.end());
        return;
    }
    const std::vector<std::vector<std::size_t>> columns = Apart(boxes, ids, true);
    const std::vector<std::vector<std::size_t>> rows = Apart(boxes, ids, false);
    // Columns of blocks are read one after another even where their gaps
    // happen to line up; bands of single lines (a grid of boxes and their
    // buttons) are read row by row.
    bool blocks = rows.size() == 1;
    for (const auto& band : rows) blocks = blocks || SeveralLines(boxes, band);
    // The first column (or row) is read, then the rest is cut anew: a
    // heading over the rest no longer joins its columns once it is read.
    const auto* parts = columns.size() > 1 && blocks ? &columns : rows.size() > 1 ? &rows : nullptr;
    if (parts) {
        Read(boxes, parts->front(), out);
        std::vector<std::size_t> rest;
        for (std::size_t k = 1; k < parts->size(); ++k) rest.insert(rest.end(), (*parts)[k].begin(), (*parts)[k].end());
        Read(boxes, rest, out);
        return;
    }
    // Boxes that overlap every way: rows of 120 twips (about a text line's
    // leading), so that boxes a little out of line count as one row.
    std::vector<std::size_t> rest = ids;
    std::stable_sort(rest.begin(), rest.end(), [&](std::size_t a, std::size_t b) {
        const int ra = boxes[a].top / 120, rb = boxes[b].top / 120;
        return ra != rb ? ra < rb : boxes[a].left < boxes[b].left;
    });
    out.insert(out.end(), rest.begin(), rest.end());
}

bool TakesPlace(const Control& c) {
    return c.kind() != ControlKind::Line && c.kind() != ControlKind::Timer && c.kind() != ControlKind::SerialPort;
}

}  // namespace

std::vector<std::size_t> ReadingOrder(const std::vector<PlacedBox>& boxes) {
    std::vector<std::size_t> ids(boxes.size());
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = i;
    std::vector<std::size_t> out;
    out.reserve(boxes.size());
    Read(boxes, ids, out);
    return out;
}

std::vector<Control*> ControlsInReadingOrder(const std::vector<Control*>& controls) {
    std::vector<Control*> out;
    std::function<void(const Control*)> level = [&](const Control* box) {
        std::vector<Control*> inside;
        std::vector<PlacedBox> places;
        for (Control* c : controls)
            if (c->container() == box && TakesPlace(*c)) {
                inside.push_back(c);
                places.push_back({c->left(), c->top(), c->width(), c->height()});
            }
        for (std::size_t i : ReadingOrder(places)) {
            out.push_back(inside[i]);
            level(inside[i]);
        }
    };
    level(nullptr);
    return out;
}

}  // namespace tv
