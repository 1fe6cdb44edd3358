// LandUse2: "10mメッシュ土地利用図を読込む（広域）". Adds to an existing raster
// file the area of each of the 19 land-use categories of the capital-region
// 10 m tiles inside every cell, as 19 new variables.
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

class LandUse2 : public Form {
public:
    LandUse2();
    void Form_Load() override;

    void Dir1_Change();
    void File1_PathChange();
    void Command1_Click();  // run
    void Command5_Click();  // end

    Label Label1{this, "Label1"};  // heading
    Label Label2{this, "Label2"};  // what it does
    Label Label3{this, "Label3"};  // extent and cell size
    Label Label4{this, "Label4"};  // how to make the raster
    Label Label5{this, "Label5"};  // "ＣＤ-ROMドライブ"
    Label Label6{this, "Label6"};  // "読み込むディレクトリ"
    Label Label7{this, "Label7"};  // "（既存のラスタファイル）"
    Label Label8{this, "Label8"};  // "書出すファイル"
    Label Label9{this, "Label9"};  // "書出ファイル名"
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    TextBox Text11{this, "Text11"};
    Frame Frame1{this, "Frame1"};  // region
    OptionButton Option1{this, "Option1", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    OptionButton Option3{this, "Option3", &Frame1};
    Frame Frame2{this, "Frame2"};  // survey period
    OptionButton Option4{this, "Option4", &Frame2};
    OptionButton Option5{this, "Option5", &Frame2};
    OptionButton Option6{this, "Option6", &Frame2};
    OptionButton Option7{this, "Option7", &Frame2};
    OptionButton Option8{this, "Option8", &Frame2};
    Label Label13{this, "Label13"};  // datum of the listed tiles
    Label Label18{this, "Label18"};  // progress
    CommandButton Command1{this, "Command1"};
    CommandButton Command5{this, "Command5"};

    // "N" when the listed tiles are of the world geodetic system.
    std::string DatumPrefix;

private:
    void layout();
    char periodDigit() const;

    FileListTrio trio2_{Drive2, Dir2, File2, Text11};
};

}  // namespace tv
