// VectorIn: the digitising editor. Figures are entered and edited with the
// mouse over an RGB background (the red, green and blue variables of a
// raster, or a white canvas) and saved as a vector file.
//
// The registered figures are held as a compact vector data set; the figure
// under input is held beside it (the slot after the last registered figure).
// The limits read from the settings window VectorIn1 stay the refusal
// thresholds; nothing is sized figures × parts × nodes.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/vector_data.h"
#include "digitise/gps_frame.h"
#include "kit/image_view.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/picture.h"

namespace tv {

class RasterData;

// The figure under input: its type and its parts (roles and nodes).
struct InputFigure {
    std::string type;
    std::vector<FigurePart> parts;
    int noden() const { return static_cast<int>(parts.size()); }
};

// The RGB image of a background raster: channel bytes from the last
// variables named "red" or "r", "green" or "g", "blue" or "b" (a missing or
// non-numeric cell 0, others the whole part of the number cut to 0..255).
// False when one of the three is missing. The progress texts tell the share
// of the image columns done ("準備中（数分かかります）　背景画像 50%").
bool BackgroundImage(const RasterData& raster, RgbImage& image, const Feedback& feedback = {});

// The white canvas without background and figures: 70 % of the screen less
// the room for the controls, one real unit per image pixel.
void WhiteCanvasSize(const Screen& screen, int& width, int& height);

// The white image around the figures of d: the extent widened by its range
// over √objn on each side (±500 for a range of 0), sized to 60 % of the
// screen by the smaller cell size.
void FigureExtentImage(const VectorData& d, const Screen& screen, double& xfrom, double& xto, double& yfrom,
                       double& yto, int& width, int& height);

// Whether two edges of the closed rings cross (touching counts): edges of
// one ring against themselves and their two neighbours are not tested.
bool RingsCross(const std::vector<FigurePart>& rings);

// The save: the header ("type$", "name$", "NodeNum" always, then coordinate
// names; names already in place stay) and the file written through the work
// file "temp3.tmp" with its trailing commas removed. `names` holds the
// header from position 1 (the attributes first); the first `newCoordNames`
// coordinate columns take the names "xy1", "xy2", ... that a new file
// carries, the others "xy" and their position. Values "null" are written
// (and kept) as the empty text. What the shared writer refuses
// (VectorWriteFault: a numeric value that stands for a number that is not
// finite, a coordinate that is not one) stops the save before anything is
// written. Yields through `feedback` as it writes.
RunStatus VectorFileWrite2(const std::string& filename, VectorData& d, std::vector<std::string>& names,
                           long long newCoordNames, const Feedback& feedback = {});

class VectorIn : public Form, public GpsOriginBoxes {
public:
    VectorIn();
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    // Picture events: the last mouse move gives the position of a click.
    void Picture1_MouseMove(double x, double y);
    // Figure input at (MouseRealX, MouseRealY), or a recentring in image-move
    // mode. The GPS input sets MouseRealX and MouseRealY and calls this.
    void Picture1_Click();
    // A GPS fix at (xx, yy): the real position and its labels, then a click.
    void GpsFix(double xx, double yy);
    // A mouse move to (x, y) display pixels, then a click.
    void PictureClickAt(double x, double y);

    void Command1_Click();   // register
    void Command10_Click();  // start over
    void Command3_Click();   // remove the last vertex
    void Command9_Click();   // next ring
    void Command7_Click();   // next branch
    void Command11_Click();  // copy
    void Command18_Click();  // copy reversed
    void Command8_Click();   // edit
    void Command4_Click();   // delete
    void Command6_Click();   // save
    void Command2_Click();   // end
    void Text1_Change();

    void RealToPixel(double rrX, double rrY, int& ppX, int& ppY) const;
    void PictureRedraw2();
    void NewObjName();
    void ObjList();

    TV_CONTROLS(Label, Label3, Label9, Label14, Label12, Label15, Label16, Label6, Label4, Label7, Label5, Label10,
                Label25, Label13, Label23, Label22, Label24, Label18)
    TV_CONTROLS(PictureBox, Picture1)
    TV_CONTROLS(Frame, Frame1, Frame2, Frame3)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3, Option4, Option5)
    TV_CONTROLS_IN(Frame2, CheckBox, Check1)
    TV_CONTROLS_IN(Frame2, CommandButton, Command9)
    TV_CONTROLS_IN(Frame3, CommandButton, Command7)
    TV_CONTROLS(CommandButton, Command10, Command3)
    TV_CONTROLS(TextBox, Text1, Text2)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command16, Command17, Command11, Command18, Command8, Command4, Command6)
    TV_CONTROLS(TextBox, Text7)
    TV_CONTROLS(CommandButton, Command5, Command15, Command2)
    TV_CONTROLS(CheckBox, Check100)
    // The GPS frame (its Command12 shows the origin chooser).
    GpsFrame gps{this};

    // The origin boxes the origin chooser writes.
    TextBox& originLatitudeBox() override { return gps.Text5; }
    TextBox& originLongitudeBox() override { return gps.Text3; }

    // The figure store and the editing state.
    VectorData store;
    InputFigure input;
    std::vector<std::string> valname;  // the header names, attributes first
    long long newCoordNames = 0;       // a new file: coordinate names "xy1" ... up to this
    int ObjLimit = 2000, NodeLimit = 300, PartLimit = 5;
    int ObjCap = 0, PartCap = 0, NodeCap = 0;
    int NameCount = 1;
    std::string NameList = "var1";
    std::string VectorPath, BackgroundPath;
    int erf = 0;
    int Unsaved = 0;
    int NameCounter = 0;
    int StartFigure = 1, StartPart = 1;
    double xfrom = 0, xto = 0, yfrom = 0, yto = 0;
    double MouseRealX = 0, MouseRealY = 0;
    // False until the load has finished.
    bool ready = false;

    ImageView view{{*this, Picture1, Text7, Command15, Label18}, 2, [this] { PictureRedraw2(); }};

private:
    void layout();
    void showRealPosition();
    bool load();
    void abandon();
    void setTypeOptions(bool on);
    bool underInput() const { return !Option1.enabled(); }
    void focusValues();
    void takeIntoSlot(int k, bool reversed);
    int takeSelectedFigure(const char* underInputMessage);
    void copyFigure(bool reversed);
    void cross(int x, int y, double d, std::uint32_t colour);
    void drawParts(const std::vector<FigurePart>& parts, const std::string& type, bool registered, bool pending);
};

}  // namespace tv
