// Translate: "平行移動と回転". Shifts, turns or rescales the coordinates of a
// whole vector or raster file and writes it back (shapes/whole_file_moves.h).
#pragma once

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

struct MoveJob;

class Translate : public Form {
public:
    Translate();
    void Form_Load() override;

    void Command4_Click();  // run
    void Command5_Click();  // end

    Label Label9{this, "Label9"};    // heading
    Label Label10{this, "Label10"};  // help
    Label Label1{this, "Label1"};
    Label Label2{this, "Label2"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    Label Label3{this, "Label3"};
    TextBox Text11{this, "Text11"};
    OptionButton Option1{this, "Option1"};
    Label Label4{this, "Label4"};
    Label Label12{this, "Label12"};  // ｘ
    TextBox Text1{this, "Text1"};
    Label Label13{this, "Label13"};  // ｙ
    TextBox Text2{this, "Text2"};
    OptionButton Option2{this, "Option2"};
    Label Label5{this, "Label5"};
    TextBox Text3{this, "Text3"};
    Label Label6{this, "Label6"};    // 度
    Label Label7{this, "Label7"};
    Label Label14{this, "Label14"};  // ｘ
    TextBox Text5{this, "Text5"};
    Label Label15{this, "Label15"};  // ｙ
    TextBox Text6{this, "Text6"};
    OptionButton Option3{this, "Option3"};
    Label Label8{this, "Label8"};
    TextBox Text4{this, "Text4"};
    CheckBox Check100{this, "Check100"};
    CommandButton Command4{this, "Command4"};
    Label Label18{this, "Label18"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();
    MoveJob job() const;
    FileListTrio trio2_{Drive2, Dir2, File2, Text11};
};

}  // namespace tv
