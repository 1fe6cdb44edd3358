// LandUse: "10mメッシュ土地利用図を読込む". One 10 m land-use tile (4 km x 3 km,
// 400 x 300 cells) written as a raster file, a point grid or square polygons
// in plane rectangular coordinates; where the tile lies follows from its name.
#pragma once

#include <string>

#include "importers/cell_grid_output.h"
#include "importers/survey_frames.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"
#include "platform/picture.h"
#include "core/feedback.h"

namespace tv {

// A tile name: optional "N"/"n" (world geodetic system), region letter,
// period digit, one character not read, AA and BB.
struct LandUseTileName {
    std::string prefix;  // "N" or empty
    char region = 0;     // as it stands in the name
    char period = 0;
    std::string aa, bb;  // the two-character row and column codes as they stand
};

enum class TileNameStatus { Ok, BadRegion, BadPeriod };

// Parses a tile name; the prefix is set in every case, the region from
// BadPeriod on.
TileNameStatus ParseLandUseTileName(const std::string& name, LandUseTileName& out);

// The extent of a tile of region letter S, C or K (either case).
struct TileExtent {
    double xfrom = 0, xto = 0, yfrom = 0, yto = 0;
};
TileExtent LandUseTileExtent(char region, int aa, int bb);

// The file code AABB of the capital-region tile holding the point (x east,
// y north, metres): the last four digits of 10000 + 100 AA + BB.
std::string CapitalFileCode(double x, double y);

struct LandUseSettings {
    std::string tilePath;  // the tile to read
    std::string tileName;  // its name as typed (comment and figure names)
    std::string outputPath;
    LandUseTileName name;
    std::string regionText;   // "首都圏", "中部圏", "関西圏"
    std::string periodText;   // "第5期(1994)"
    bool names = false;       // land-use names instead of code numbers
    std::string useListPath;  // list file of the names; empty: every value empty
    CellGridKind output = CellGridKind::Raster;
};

// Reads the tile and writes the chosen file (replaced whole only at the end).
// Feedback texts "Read 0%" ... "Write 99%". Returns a message naming the file
// on failure (nothing written), empty on success.
std::string ConvertLandUseTile(const LandUseSettings& s, const Feedback& progress);

class LandUse : public Form {
public:
    LandUse();
    void Form_Load() override;

    void Command1_Click();  // run
    void Command3_Click();  // name from a file code
    void Command4_Click();  // name from a plane coordinate
    void Dir1_Change();
    void File1_PathChange();

    TV_CONTROLS(Label, Label1, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11, Label12, Label14,
                Label15, Label16, Label13, Label3)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS(Frame, Frame2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option8, Option7, Option6, Option5, Option4)
    SurveyFrames survey_{
        Frame1, {&Option1, &Option2, &Option3}, Frame2, {&Option8, &Option7, &Option6, &Option5, &Option4}};
    TV_CONTROLS(Frame, Frame3)
    TV_CONTROLS_IN(Frame3, OptionButton, Option9, Option10)
    TV_CONTROLS(Frame, Frame4)
    TV_CONTROLS_IN(Frame4, OptionButton, Option11, Option12, Option13)
    TV_CONTROLS(TextBox, Text5, Text3, Text4)
    TV_CONTROLS(CommandButton, Command3, Command4)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(PictureBox, Picture1)
    TV_CONTROLS(CommandButton, Command1, Command5)

    // "N" for tiles of the world geodetic system, else empty.
    std::string DatumPrefix;

private:
    void layout();
    // Grows the window for the file-code map (`shown`: the picture was read)
    // within the screen and places Picture1 beside the controls.
    void placeMap(bool shown);

    OutputColumn inColumn_{&Label5, in_, &Label7};
    OutputColumn outColumn_{&Label8, out_, &Label9};
};

}  // namespace tv
