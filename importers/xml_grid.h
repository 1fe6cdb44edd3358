// XMLgrid: "XMLメッシュデータを読込む". One XML file holding a mesh dataset as a
// GML grid coverage (100 m land use, 10 m elevation) into a raster file, a
// point grid or square polygons in plane rectangular or UTM coordinates.
#pragma once

#include <string>
#include <vector>

#include "kit/coord_block.h"
#include "importers/cell_grid_output.h"
#include "importers/xml_scan.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

// Cuts a text, blanks at both ends removed, at every single blank: two blanks
// in a row give an empty piece. NumberSplit also reads each piece as a number
// and is false when one is not.
void WordSplit(const std::string& text, std::vector<std::string>& pieces);
bool NumberSplit(const std::string& text, std::vector<double>& values);

// The grid of a scan: columns firstCol..lastCol, rows lowRow..topRow (row 1
// south), the header counts, and the corners in degrees.
struct XmlGridLimits {
    long long firstCol = 1, lastCol = 0, lowRow = 1, topRow = 0;
    long long pixelx = 0, pixely = 0;
    double lowerLat = 0, lowerLon = 0, upperLat = 0, upperLon = 0;
};

// Limits and corners from the collected values and the two count boxes
// (used when filled; then they must equal the counts the file gives, or give
// the grid from column 1 and row 1 when the file gives none). A message when
// something is missing or not numbers, or a corner lies off the globe
// (FilePositionMessage).
std::string XmlGridGeometry(const XmlScanResult& scan, const std::string& text8, const std::string& text10,
                            XmlGridLimits& g);

struct XmlGridSettings {
    std::string workFolder;  // holds "temp.txt"
    std::string outputPath;
    std::string comment;
    XmlDataKind kind = XmlDataKind::LandUse;
    bool textValues = false;  // "$" after the variable name
    CellGridKind output = CellGridKind::Raster;
    XmlGridLimits limits;
    double xfrom = 0, xto = 0, yfrom = 0, yto = 0;
};

// The two corners projected about `origin` into xfrom, yfrom (gml:lowerCorner)
// and xto, yto (gml:upperCorner). A corner beyond the projection's reach is
// refused (ProjectionReachMessage naming it; where the automatic zone gives
// the meridian used from the two corners, AutoZoneGivesSameOrigin with their
// MeanLongitude, ProjectionSpanMessage naming both), the plane corners
// unchanged.
std::string XmlGridCorners(XmlGridSettings& s, const ProjectionOrigin& origin, Ellipsoid ellipsoid);

// Fills the grid from "temp.txt" (land-use lines by column number, elevation
// tuples from the north-west cell) and writes the output, replaced whole only
// at the end. A message when "temp.txt" holds too little; nothing written then.
std::string XmlGridWrite(const XmlGridSettings& s);

class XMLgrid : public Form {
public:
    XMLgrid();
    void Form_Load() override;

    void Command1_Click();
    void Option1_Click();
    void Option2_Click();
    void Text7_Change();
    void Dir1_Change();

    TV_CONTROLS(Label, Label1, Label2, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11, Label12,
                Label13, Label14, Label15, Label16, Label19, Label20, Label21, Label22, Label23, Label24, Label25,
                Label3)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS(TextBox, Text1a, Text2a, Text3, Text4, Text5, Text6, Text9)
    TV_CONTROLS(Frame, Frame2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option9, Option10)
    TV_CONTROLS(Frame, Frame3)
    TV_CONTROLS_IN(Frame3, OptionButton, Option11, Option12, Option13)
    TV_CONTROLS(TextBox, Text8, Text10)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(CommandButton, Command1, Command5)
    CoordSystemBlock block{this};

private:
    void layout();
    void setContext(XmlDataKind kind);

    OutputColumn inColumn_{&Label4, in_, &Label6};
    OutputColumn outColumn_{&Label7, out_, &Label8};
};

}  // namespace tv
