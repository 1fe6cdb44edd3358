// Kiban2500: "2500レベル基盤情報読込み". Reads one layer folder of the 1:2500
// base map data (attribute, arc, point and polygon files of a map sheet) and
// writes one vector file per item group, plus the sheet's map frame.
#pragma once

#include <string>
#include <vector>

#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"
#include "core/feedback.h"

namespace tv {

// What a layer folder announces: its layer name and the output files a run
// will write for the sheet. Empty texts for a folder name the table does not
// hold.
struct LayerFolderAnnounce {
    std::string layerName;
    std::string outputs;
};
LayerFolderAnnounce AnnounceLayerFolder(const std::string& folderName, const std::string& sheet);

// The number of data files (.ATR, .ARC, .PNT in any letter case) among names.
int CountBaseMapFiles(const std::vector<std::string>& names);

// The sheet and layer folder names of a layer folder path: its last two parts.
void SheetAndLayer(const std::string& folderPath, std::string& sheet, std::string& layer);

struct Kiban2500Settings {
    std::string inFolder;                // the layer folder
    std::vector<std::string> fileNames;  // the folder's file list, in list order
    std::string sheet;                   // the sheet name of the output names
    std::string outFolder;
    bool splitLines = false;  // polygons as the lines of their arcs
};

struct Kiban2500Result {
    std::string message;               // empty when the run completed
    std::vector<std::string> written;  // files written, in order
    std::string notice;                // what a finished run left out, to be told
};

// The run: every attribute file of the list, in list order, into its layer
// file, then the map-frame file. An attribute file without records writes no
// layer file and the run goes on. The layer files and the map-frame file
// replace their files together when every layer is converted; on a message
// none is written, and the files of an earlier run stay as they were.
Kiban2500Result Kiban2500Run(const Kiban2500Settings& s, const Feedback& progress);

class Kiban2500 : public Form {
public:
    Kiban2500();
    void Form_Load() override;

    void File1_PathChange();
    void Text7_Change();
    void Command1_Click();

    TV_CONTROLS(Label, Label1, Label4, Label6, Label8, Label5, Label2, Label3, Label18)
    TV_CONTROLS(DriveListBox, Drive1)
    TV_CONTROLS(DirListBox, Dir1)
    TV_CONTROLS(FileListBox, File1)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text7)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_CONTROLS(CommandButton, Command1, Command5)

private:
    void layout();
    OutputColumn outColumn_{&Label8, out_, &Label5};
};

}  // namespace tv
