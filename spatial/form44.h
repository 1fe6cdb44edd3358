// Form44: "図形間の距離". The distances between every figure of a store
// vector file and the figures of a target vector file, ordinary or
// stepping-stone, stored as new variables of the store file.
#pragma once

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "spatial/figure_distances.h"

namespace tv {

class Form44 : public Form {
public:
    Form44();
    void Form_Load() override;

    void Command4_Click();  // run

    Label Label1{this, "Label1"};
    Label Label16{this, "Label16"};
    // Target file.
    Label Label6{this, "Label6"};
    Label Label12{this, "Label12"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label2{this, "Label2"};
    TextBox Text7{this, "Text7"};
    // Store file.
    Label Label8{this, "Label8"};
    Label Label13{this, "Label13"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    Label Label7{this, "Label7"};
    TextBox Text11{this, "Text11"};
    // Kind of distance.
    Frame Frame2{this, "Frame2"};
    OptionButton Option4{this, "Option4", &Frame2};
    OptionButton Option5{this, "Option5", &Frame2};
    Label Label5{this, "Label5", &Frame2};
    // Way of saving.
    Frame Frame1{this, "Frame1"};
    OptionButton Option1{this, "Option1", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    TextBox Text1{this, "Text1", &Frame1};
    Label Label3{this, "Label3", &Frame1};
    OptionButton Option3{this, "Option3", &Frame1};
    TextBox Text2{this, "Text2", &Frame1};
    Label Label4{this, "Label4", &Frame1};
    CheckBox Check100{this, "Check100"};
    CommandButton Command4{this, "Command4"};
    Label Label18{this, "Label18"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    CommandButton Command5{this, "Command5"};

private:
    FileListTrio target_{Drive1, Dir1, File1, Text7};
    FileListTrio store_{Drive2, Dir2, File2, Text11};
};

}  // namespace tv
