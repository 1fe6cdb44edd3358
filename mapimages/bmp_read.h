// BmpRead: "BMP画像の変換", steps 2 and 3 of the control-point converter.
// The BMP image chosen in BmpRead1 is shown through the image view (3 × 3
// sub-samples); clicks on it give the image positions of control points whose
// real coordinates are typed in; the fit (map or oblique photograph) and the
// resampling into a raster file run on those points.
#pragma once

#include <string>
#include <vector>

#include "kit/image_view.h"
#include "mapimages/map_fit.h"
#include "mapimages/point_list.h"
#include "platform/declare.h"
#include "platform/form.h"

namespace tv {

class BmpRead : public Form {
public:
    BmpRead();
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    // Picture events: the last mouse move gives the position of a click.
    void Picture1_MouseMove(double x, double y);
    void Picture1_Click();
    void PictureClickAt(double x, double y);

    void Command1_Click();  // "地点を登録"
    void Command4_Click();  // "削除"
    void Command3_Click();  // "保存"
    void Command8_Click();  // "読込"
    void Command9_Click();  // "直接"
    void Command7_Click();  // "変換式決定"
    void Command6_Click();  // "変換実行"
    void Command5_Click();  // "拡大縮小"
    void Command2_Click();  // "終了"
    void Option6_GotFocus();
    void Option7_GotFocus();
    void Option8_GotFocus();
    void Option9_GotFocus();
    void RangeBox_LostFocus();  // Text2 .. Text6

    // The view picture with a magenta cross at every registered point.
    void PictureRedraw();

    TV_CONTROLS(Label, Label1, Label7, Label26, Label8, Label2, Label3, Label4, Label5, Label6, Label13, Label14)
    TV_CONTROLS(TextBox, Text8, Text9, Text10, Text1)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command4, Command3, Command8, Command9)
    TV_CONTROLS(Frame, Frame2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option6, Option7)
    TV_CONTROLS(Label, Label12)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(CommandButton, Command7)
    TV_CONTROLS(Label, Label21)
    TV_CONTROLS(Frame, Frame3)
    TV_CONTROLS_IN(Frame3, OptionButton, Option8, Option9)
    TV_CONTROLS(Label, Label15, Label16, Label17)
    TV_CONTROLS(TextBox, Text2, Text3, Text4, Text5, Text6)
    TV_CONTROLS(Label, Label29)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3, Option4, Option5)
    TV_CONTROLS(CommandButton, Command6)
    TV_CONTROLS(Label, Label11, Label10)
    TV_CONTROLS(TextBox, Text7)
    TV_CONTROLS(CommandButton, Command5, Command15)
    TV_CONTROLS(Label, Label18, Label23, Label24)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(PictureBox, Picture1)

    // Control points: rows 1 .. PointNo - 1 registered (Point[i - 1]); row
    // PointNo holds the position of the point being entered.
    int ImageType = 0;
    int PointNo = 1;
    std::vector<ControlPoint> Point = std::vector<ControlPoint>(kMaxControlPoints);
    // The last completed fit and the output grid of the range boxes.
    FitState fit;
    OutputGrid grid;
    int erf = 0;
    // False until the image is read.
    bool ready = false;

    ImageView view{{*this, Picture1, Text7, Command15, Label18}, 3, [this] { PictureRedraw(); }};

private:
    void layout();
    // The zoom and readout rows under the picture, which the zoom resizes.
    void placeZoomRow();
    // A refused image: the map window closes again, its settings window stays.
    void abandon();
    bool abandoning_ = false;
    std::vector<ControlPoint> registered() const;
    void setImageType(int type);
    void fitButtonRule();
    void loadList();
    void runFit();
    bool readGrid();
    std::string entry(int i, const char* separator) const;
};

}  // namespace tv
