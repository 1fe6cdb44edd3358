// glovedv "天球の領域分割": divides the sky hemisphere into cells of equal
// area, lists their centre directions and areas, writes their outlines as a
// vector file in the azimuth/elevation plane and saves the list as the
// direction file that the sky luminance window reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"

namespace tv {

struct GlovedvSettings {
    std::int64_t n = 0;      // Text1, cells
    double radius = 0;       // Text2
    std::string vectorPath;  // Text4, as typed
};

// Reads the boxes into settings; a refusal carries its message.
RunStatus ReadGlovedvSettings(const std::string& cells, const std::string& radius, const std::string& vectorPath,
                              GlovedvSettings& s);

struct GlovedvResult : RunStatus {
    std::vector<std::string> listLines;  // centre azimuth, elevation, area per cell
};

// The division with the window's pi, the vector file of cell outlines
// (replaced whole, or left as it was when it cannot be written) and the list
// lines. After each ring the feedback shows the cells so far (" 17 個").
GlovedvResult GlovedvRun(const GlovedvSettings& s, const Feedback& feedback);

class glovedv : public Form {
public:
    glovedv();

    void Form_Load() override;

    void Command1_Click();  // run
    void Command3_Click();  // save the list
    void Command2_Click();  // end

    TV_CONTROLS(Label, Label1, Label2, Label4)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label5)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label3, Label6)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(Label, Label8)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command3, Command2)
};

}  // namespace tv
