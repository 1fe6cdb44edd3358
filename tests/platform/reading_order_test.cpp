// The reading order of a window's controls: columns read one after another,
// rows within them, a frame's controls where the frame comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/reading_order.h"

namespace tv {
namespace {

// Pairs each box with a label, so that a reading order can be printed as words.
struct Named {
    std::string name;
    PlacedBox box;
};

// ReadingOrder returns indices into `boxes`, which are mapped back to names joined by single
// spaces. For example, indices 1, 0 over {"a", "b"} give "b a".
std::string ReadOut(const std::vector<Named>& layout) {
    std::vector<PlacedBox> boxes;
    for (const Named& n : layout) boxes.push_back(n.box);
    std::string out;
    for (std::size_t i : ReadingOrder(boxes)) out += (out.empty() ? "" : " ") + layout[i].name;
    return out;
}

// Each layout lists its boxes out of reading order, so input order cannot produce the expected
// string. In "rows of a box and its button", t1 and b1 share 100 as their second number, and t2
// and b2 share 500, so they read as two rows.
TEST(ReadingOrder, ReadsColumnsOneAfterAnotherAndRowsWithinThem) {
    const struct {
        const char* what;
        std::vector<Named> layout;
        const char* order;
    } cases[] = {
        {"a heading over three columns, the end button under the last",
         {{"end", {9900, 8300, 1000, 375}},
          {"options", {9900, 720, 4900, 2000}},
          {"heading", {120, 120, 4400, 300}},
          {"list", {120, 6200, 4400, 2400}},
          {"read", {120, 5460, 1500, 375}},
          {"files", {120, 1600, 4400, 3600}},
          {"step2", {4700, 1300, 900, 330}},
          {"name2", {5700, 1310, 3900, 300}},
          {"note", {4700, 120, 10100, 480}},
          {"checks", {4700, 2080, 4900, 1600}},
          {"run", {9900, 4900, 1500, 450}}},
         "heading files read list note step2 name2 checks options run end"},
        {"a heading over two columns whose gaps line up",
         {{"a3", {120, 1100, 2000, 200}},
          {"b1", {2300, 400, 2000, 500}},
          {"head", {120, 60, 4200, 255}},
          {"a1", {120, 400, 2000, 200}},
          {"b2", {2300, 1100, 2000, 200}},
          {"a2", {120, 700, 2000, 200}}},
         "head a1 a2 a3 b1 b2"},
        {"rows of a box and its button",
         {{"b2", {2000, 500, 500, 300}},
          {"t1", {120, 100, 1800, 300}},
          {"t2", {120, 500, 1800, 300}},
          {"b1", {2000, 100, 500, 300}}},
         "t1 b1 t2 b2"},
        {"two columns of several lines whose gaps line up wider than the gutter",
         {{"r3", {2300, 950, 2000, 300}},
          {"l3", {120, 1500, 2000, 300}},
          {"r1", {2300, 200, 2000, 300}},
          {"l1", {120, 100, 2000, 300}},
          {"r2", {2300, 600, 2000, 300}},
          {"l2", {120, 450, 2000, 300}}},
         "l1 l2 l3 r1 r2 r3"},
        {"a row across the foot of two columns",
         {{"wide", {120, 2000, 5000, 300}}, {"right", {3000, 100, 2000, 1500}}, {"left", {120, 100, 2000, 1500}}},
         "left right wide"},
        {"boxes that overlap every way: rows of 120 twips, each from the left",
         {{"c", {50, 250, 1000, 1000}}, {"b", {500, 60, 1000, 1000}}, {"a", {0, 0, 1000, 1000}}},
         "a b c"},
    };
    // SCOPED_TRACE attaches the case's description to any failure inside this iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadOut(c.layout), c.order);
    }
}

// The controls are declared in an order unlike their reading order. The options are declared
// inside Frame1, and their second coordinate (300) is smaller than Frame1's (500), yet the
// expected order puts them right after the frame.
class Framed : public Form {
public:
    Framed() : Form("Framed") {
        Text2.move(120, 2000, 1000, 300);
        Frame1.move(120, 500, 3000, 1200);
        Option2.move(1500, 300, 1000, 300);
        Option1.move(120, 300, 1000, 300);
        Text1.move(120, 100, 1000, 300);
        // Line1 is placed by its two ends and Timer1 is never placed. Neither appears in the
        // expected order.
        Line1.setEnds(0, 1800, 3000, 1800);
    }
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option2, Option1)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Line, Line1)
    TV_CONTROLS(Timer, Timer1)
};

TEST(ReadingOrder, AFramesControlsComeWithTheFrameAndLinesHaveNoPlace) {
    Framed f;
    std::string out;
    // ControlsInReadingOrder works on the form's Control pointers rather than on bare boxes, so
    // frame membership is taken into account.
    for (Control* c : ControlsInReadingOrder(f.controls())) out += (out.empty() ? "" : " ") + c->name();
    EXPECT_EQ(out, "Text1 Frame1 Option1 Option2 Text2");
}

}  // namespace
}  // namespace tv
