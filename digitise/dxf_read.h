// Conversion of a DXF drawing in text form into a vector file, and its window
// DXFread.
//
// Every item that starts with group code 0 becomes one figure: POINT and TEXT
// a point, LINE a line of two nodes, SOLID a polygon of four corners, every
// other item a point at its first corner. Its corners, text, colour, line
// type, radius and all other group values become 19 attribute variables.
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/form.h"
#include "core/feedback.h"

namespace tv {

struct DxfOutcome {
    // Highest corner index (1 to 4) of a code 10 to 13 in the file, 0 when none.
    int cornerMax = 0;
    // Items written.
    long items = 0;
};

// Reads input twice (a survey pass, then the conversion) and writes the vector
// file output beside and renames it. Each line of the drawing is one field,
// blanks around it dropped. Returns "" on success, else the message; the
// output is then not touched. An item whose corner, colour or radius holds
// the text of a number that is not finite ("1e999", "nan", "-inf": the
// readers refuse it as a coordinate or a numeric value) stops the
// conversion with FigureNotFiniteMessage, naming the item as its figure. Feedback: "調査中  n" every 100 pairs, "変換中  n"
// every 100 items.
std::string DxfConvert(const std::string& input, const std::string& output, const Feedback& progress,
                       DxfOutcome& outcome);

// "DXFファイルの変換".
class DXFread : public Form {
public:
    DXFread();
    void Form_Load() override;
    void Command1_Click();  // convert

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4)
    TV_CONTROLS(TextBox, Text1, Text2)
    TV_CONTROLS(CommandButton, Command1, Command2)

private:
    void layout();
};

}  // namespace tv
