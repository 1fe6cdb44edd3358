// Pelunor "Pelunor": analyses a list of hemispherical sky photographs: a
// blue-channel threshold per photograph (given or automatic), its
// black-and-white picture with the sampled directions, and the relative light
// intensity under the overcast sky, written to a result file and the log.
#pragma once

#include <string>
#include <vector>

#include "core/run_status.h"
#include "instruments/pelunor_analysis.h"
#include "platform/bmp_header.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"

namespace tv {

struct PelunorSettings {
    std::string listPath;       // Text1
    std::string resultPath;     // Text2
    ImageCircle circle;         // Text3, Text4, Text5 and the projection option
    std::int64_t points = 0;    // Text6
    bool keepPictures = false;  // Check1
};

struct PelunorPhotoEntry {
    std::string name;
    bool automatic = false;
    double threshold = 0;
};

// Reads the boxes into settings; a refusal carries its message.
RunStatus ReadPelunorSettings(const std::string& cx, const std::string& cy, const std::string& r, const std::string& n,
                              PelunorSettings& s);
// Reads the photo list: pairs of name and threshold text regardless of line
// ends. Refused, with the entry named: a list that cannot be read or is
// empty, a name without its threshold, a name shorter than three characters,
// a threshold that is neither "a", "A" nor a number, a photograph that does
// not exist.
RunStatus ReadPhotoList(const std::string& path, std::vector<PelunorPhotoEntry>& out);
// The result file must be neither the list nor a listed photograph: each is
// read after the result file has been opened.
RunStatus ResultTargetFree(const std::string& resultPath, const std::string& listPath,
                           const std::vector<PelunorPhotoEntry>& photos);
// The window's texts for a photograph the reader refuses.
std::string PelunorBmpMessage(BmpCheck check, const std::string& path);

class Pelunor : public Form {
public:
    Pelunor();

    void Form_Load() override;

    void Command1_Click();  // start
    void Command2_Click();  // end

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label5)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Label, Label6, Label7)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(Label, Label8)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label9, Label10)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(Label, Label12)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command1, Command2)

private:
    // One photograph: false when the run ends there.
    bool analyse(const PelunorPhotoEntry& e, const PelunorSettings& s, const std::vector<SkyPixel>& sky,
                 std::vector<std::string>& resultLines);
};

}  // namespace tv
