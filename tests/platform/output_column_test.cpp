/*
 * Checks that OutputColumn's layout calls place the trio's Drive1, Dir1, File1 and Text7, plus an
 * optional label and folder label, inside the room they are given without overlap, and that each
 * call answers the bottom of the lowest control. Each case builds a fresh ColumnWin, parks its
 * labels far off, runs one placement, and checks the placed controls against the room, against
 * each other and against the answer. A second test checks that a labelled and a plain stacked
 * column line up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {
namespace {

class ColumnWin : public Form {
public:
    ColumnWin() : Form("Win") {}
    TV_CONTROLS(Label, Label1, Label2)
    TV_FILE_SLOT(trio, Drive1, Dir1, File1, Text7)
};

struct Placement {
    std::string name;
    bool withLabel;
    // Only the left and right edges and the top are checked against this room; nothing bounds the
    // bottom.
    int left, top, span;  // the room the form is given: left .. left + span
    // Runs one layout on the column and returns its answer; it gets Label2 as the folder label
    // only where withFolderLabel is set.
    std::function<int(OutputColumn&, Label* folderLabel)> place;
    bool nameBoxLast = true;  // false where the name row stands above or beside the lists
    bool withFolderLabel = false;
};

// Extents are open at their far end, so rectangles that only touch do not overlap, as with one at
// left 0 and width 100 and another at left 100.
bool Overlap(const Control& a, const Control& b) {
    return a.left() < b.left() + b.width() && b.left() < a.left() + a.width() && a.top() < b.top() + b.height() &&
           b.top() < a.top() + a.height();
}

// Every form of the column keeps its controls apart, within the room it was
// given, and answers the y under the lowest of them, so that a window can
// place its next row there.
TEST(OutputColumn, EveryFormKeepsItsControlsApartAndAnswersTheYUnderThem) {
    // Shared by two cases that differ only in having a label: the name row goes above, and the
    // lists follow 100 below its answer.
    const auto nameThenRow = [](OutputColumn& c, Label*) {
        return c.placeListsInRow(2880, c.placeNameAbove(2880, 4200, 5960) + 100, 5960, 900);
    };
    const std::vector<Placement> cases = {
        {"place", true, 300, 500, 3700, [](OutputColumn& c, Label*) { return c.place(300, 500, 3700, 1500); }},
        {"place without a label", false, 300, 500, 3700,
         [](OutputColumn& c, Label*) { return c.place(300, 500, 3700); }},
        {"placeNameBeside", true, 5280, 4200, 3960,
         [](OutputColumn& c, Label*) { return c.placeNameBeside(5280, 4200, 3960, 1400, 1200); }},
        {"placeStacked", true, 120, 1400, 4000,
         [](OutputColumn& c, Label*) { return c.placeStacked(120, 1400, 4000, 1600, 1600); }},
        {"placeStacked without a label", false, 120, 1400, 4300,
         [](OutputColumn& c, Label*) { return c.placeStacked(120, 1400, 4300, 1700, 1700); }},
        {"placeStacked, default heights", true, 9560, 1300, 2700,
         [](OutputColumn& c, Label*) { return c.placeStacked(9560, 1300, 2700); }},
        {"placeStackedLists and placeName", true, 4440, 1440, 4000,
         [](OutputColumn& c, Label*) {
             return c.placeName(4440, c.placeStackedLists(4440, 1440, 4000, 1800, 1500) + 40, 4000, 1200);
         }},
        {"placeBeside", true, 6840, 2300, 6500,
         [](OutputColumn& c, Label*) { return c.placeBeside(6840, 2300, 3000, 1100, 3380, 1600); }},
        {"placeStackedLabelled", true, 120, 1660, 3900,
         [](OutputColumn& c, Label* folder) { return c.placeStackedLabelled(folder, 120, 1660, 3900, 1480, 1300); },
         true, true},
        {"placeStackedLabelled without a folder label", true, 4200, 1660, 3900,
         [](OutputColumn& c, Label*) { return c.placeStackedLabelled(nullptr, 4200, 1660, 3900, 1480, 1300); }},
        {"placeStackedLabelled without any label", false, 3840, 1420, 3150,
         [](OutputColumn& c, Label*) { return c.placeStackedLabelled(nullptr, 3840, 1420, 3150); }},
        {"placeNameAbove, then placeStackedLists", true, 240, 120, 3600,
         [](OutputColumn& c, Label*) {
             return c.placeStackedLists(240, c.placeNameAbove(240, 120, 3600) + 140, 3600, 1680);
         },
         false},
        {"placeListsBeside, placeNameAbove beside them", true, 120, 8400, 11300,
         [](OutputColumn& c, Label*) {
             // The lists start at 120 and the name row at 7500 on the same top, so the answer is
             // whichever of the two ends lower.
             const int y = c.placeListsBeside(120, 8400, 3300, 1500, 3700);
             return std::max(y, c.placeNameAbove(7500, 8400, 3900));
         },
         false},
        {"placeNameAbove without a label, then placeListsInRow", false, 2880, 4200, 5960, nameThenRow, false},
        {"placeNameAbove, then placeListsInRow", true, 2880, 4200, 5960, nameThenRow, false},
    };
    for (const Placement& p : cases) {
        SCOPED_TRACE(p.name);
        // A new window for each case, so no placement carries over.
        ColumnWin w;
        // The label starts far off, so that a form that leaves it alone is seen.
        w.Label1.move(-9000, -9000, 100, 100);
        OutputColumn column{nullptr, w.trio, p.withLabel ? &w.Label1 : nullptr};
        w.Label2.move(-9000, -9000, 100, 100);
        const int y = p.place(column, p.withFolderLabel ? &w.Label2 : nullptr);
        std::vector<const Control*> placed = {&w.Drive1, &w.Dir1, &w.File1, &w.Text7};
        // Labels are checked only in the cases that hand them over.
        if (p.withLabel) placed.push_back(&w.Label1);
        if (p.withFolderLabel) placed.push_back(&w.Label2);
        int bottom = 0;
        for (size_t i = 0; i < placed.size(); ++i) {
            const Control& c = *placed[i];
            SCOPED_TRACE(c.name());
            EXPECT_GE(c.left(), p.left);
            EXPECT_LE(c.left() + c.width(), p.left + p.span);
            EXPECT_GE(c.top(), p.top);
            EXPECT_GT(c.width(), 0);
            bottom = std::max(bottom, c.top() + c.height());
            for (size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(Overlap(c, *placed[j])) << "overlaps " << placed[j]->name();
        }
        // The answer must be exactly the lowest bottom edge, with no gap added.
        EXPECT_EQ(y, bottom);
        // The name box is the column's last row, unless the form puts it elsewhere.
        if (p.nameBoxLast) {
            EXPECT_EQ(w.Text7.top() + w.Text7.height(), bottom);
        }
    }
}

// Two stacked columns side by side, one with a label over its folder list
// and one without, keep their lists and name rows level.
TEST(OutputColumn, StackedColumnsLineUpWithAndWithoutAFolderLabel) {
    // Each column needs its own window, since a column places the controls of the trio it is
    // given.
    ColumnWin w;
    OutputColumn labelled{nullptr, w.trio, &w.Label1};
    ColumnWin v;
    OutputColumn plain{nullptr, v.trio, &v.Label1};
    // Both calls use the same top and heights but different left edges and widths; one puts Label2
    // over its folder list and the other has no folder label.
    const int yLabelled = labelled.placeStackedLabelled(&w.Label2, 120, 1420, 3600, 1480, 1300);
    const int yPlain = plain.placeStackedLabelled(nullptr, 3840, 1420, 3150, 1480, 1300);
    EXPECT_EQ(yLabelled, yPlain);
    // The folder label must end above Dir1, not overlap it.
    EXPECT_LT(w.Label2.top() + w.Label2.height(), w.Dir1.top());
    // Only tops and heights are compared, since the left edges and widths differ between the two
    // calls.
    for (auto [a, b] : {std::pair<const Control*, const Control*>{&w.Drive1, &v.Drive1},
                        {&w.Dir1, &v.Dir1},
                        {&w.File1, &v.File1},
                        {&w.Label1, &v.Label1},
                        {&w.Text7, &v.Text7}}) {
        SCOPED_TRACE(a->name());
        EXPECT_EQ(a->top(), b->top());
        EXPECT_EQ(a->height(), b->height());
    }
}

}  // namespace
}  // namespace tv
