// nearest: "最短距離の図形の属性". For every figure of a receiving vector file,
// a statistic of the attribute figures or raster cells at the smallest
// distance, stored as new variables of the receiving file.
#pragma once

#include <memory>

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "spatial/nearest_run.h"
#include "spatial/two_file_read.h"

namespace tv {

class nearest : public Form {
public:
    nearest();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command4_Click();  // run

    Label Label1{this, "Label1"};
    Label Label16{this, "Label16"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    Label Label6{this, "Label6"};
    Label Label12{this, "Label12"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label2{this, "Label2"};
    TextBox Text7{this, "Text7"};
    Label Label8{this, "Label8"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    Label Label7{this, "Label7"};
    TextBox Text11{this, "Text11"};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    CheckBox Check100{this, "Check100"};
    Label Label3{this, "Label3"};
    ListBox List1{this, "List1"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command3{this, "Command3"};
    Label Label4{this, "Label4"};
    ListBox List2{this, "List2"};
    Label Label5{this, "Label5"};
    ListBox List3{this, "List3"};
    Label Label14{this, "Label14"};
    Label Label13{this, "Label13"};
    Frame Frame1{this, "Frame1"};
    OptionButton Option1{this, "Option1", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    OptionButton Option3{this, "Option3", &Frame1};
    OptionButton Option4{this, "Option4", &Frame1};
    OptionButton Option5{this, "Option5", &Frame1};
    OptionButton Option6{this, "Option6", &Frame1};
    OptionButton Option9{this, "Option9", &Frame1};
    OptionButton Option10{this, "Option10", &Frame1};
    OptionButton Option11{this, "Option11", &Frame1};
    Frame Frame2{this, "Frame2"};
    OptionButton Option7{this, "Option7", &Frame2};
    OptionButton Option8{this, "Option8", &Frame2};
    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    NearestSettings settings() const;

    FileListTrio in1_{Drive1, Dir1, File1, Text7};
    FileListTrio in2_{Drive2, Dir2, File2, Text11};
    SpatialSet source_;
    std::shared_ptr<const VectorData> region_;
};

}  // namespace tv
