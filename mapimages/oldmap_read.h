// OldmapRead ("四隅の緯度経度での地図画像の読込"): the map window of the
// four-corner converter. The user clicks the four corners of the map sheet
// on the image (lower left, upper left, upper right, lower right) and types
// each corner's longitude and latitude in degrees, minutes and seconds; after
// the fourth the window projects the corners, proposes a cell size, a grid
// and point-grid divisions, and the run writes a raster of "red", "green",
// "blue" or a vector file of coloured points (mapimages/four_corners.h).
// The image, the output, the origin and the datum come from the settings
// window OldmapRead1.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "kit/image_view.h"
#include "mapimages/four_corners.h"
#include "mapimages/map_marks.h"
#include "platform/declare.h"
#include "platform/form.h"

namespace tv {

class OldmapRead1;

class OldmapRead : public Form {
public:
    OldmapRead();
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    void Picture1_MouseMove(double x, double y);
    void Picture1_Click();
    void Command1_Click();  // "地点を登録"
    void Command4_Click();  // "全削除"
    void Command3_Click();  // "保存"
    void Command8_Click();  // "読込"
    void Text1_LostFocus();
    void Command6_Click();  // "変換実行"
    void Command2_Click();  // "終了"
    void PictureRedraw();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label35, Label9, Label4)
    TV_CONTROLS(TextBox, Text8)
    TV_CONTROLS(Label, Label16)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(Label, Label17)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label28, Label6)
    TV_CONTROLS(TextBox, Text9)
    TV_CONTROLS(Label, Label31)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(Label, Label34)
    TV_CONTROLS(TextBox, Text10)
    TV_CONTROLS(Label, Label36)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label5)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command4, Command3, Command8)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1)
    TV_CONTROLS_IN(Frame1, Label, Label20, Label12)
    TV_CONTROLS_IN(Frame1, TextBox, Text2)
    TV_CONTROLS_IN(Frame1, Label, Label19)
    TV_CONTROLS_IN(Frame1, TextBox, Text4)
    TV_CONTROLS_IN(Frame1, OptionButton, Option2)
    TV_CONTROLS_IN(Frame1, Label, Label14)
    TV_CONTROLS_IN(Frame1, TextBox, Text1)
    TV_CONTROLS_IN(Frame1, Label, Label15, Label40, Label41, Label39, Label42)
    TV_CONTROLS(Label, Label21, Label29, Label30, Label37, Label32, Label33, Label38)
    TV_CONTROLS(CommandButton, Command6)
    TV_CONTROLS(Label, Label11, Label10)
    TV_CONTROLS(TextBox, Text7)
    TV_CONTROLS(CommandButton, Command5, Command15)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(Label, Label13, Label23, Label22, Label24, Label7, Label8, Label27, Label26, Label25)
    TV_CONTROLS(PictureBox, Picture1)

    // Corner state: the corner being entered (1..4, 5 when all four are in)
    // and the corner table (image position, longitude and latitude).
    int CornerNo = 1;
    std::vector<Corner> Corners = std::vector<Corner>(kCornerTableSize);
    // The corner set-up.
    std::array<double, 4> EdgePixels{};
    CornerProjection Setup;
    CornerGrid Grid;
    // True once a set-up of the present corners has reached its end: the
    // run works only then.
    bool GridReady = false;
    // False when the image could not be read: the corner, list and run
    // actions refuse then.
    bool ready = false;
    int erf = 0;

    ImageView view{{*this, Picture1, Text7, Command15, Label18}, 2, [this] { PictureRedraw(); }};

private:
    void layout();
    bool refuseWithoutImage();
    void CornerSetup();
    CornerSet firstFour() const;
    // The image positions of the registered corners, for their crosses.
    std::vector<ImagePosition> RegisteredCorners() const;
    OldmapRead1* settings() const;
    std::string SetupMessage;  // why the last set-up stopped
};

}  // namespace tv
