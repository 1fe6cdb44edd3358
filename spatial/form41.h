// Form41: "Point地点の情報収集". Every point of a point file takes the values
// of the polygons and areas of a source vector file that contain it, or of
// the raster cells under it, as new variables of the point file.
#pragma once

#include <memory>

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "spatial/point_values.h"
#include "spatial/two_file_read.h"

namespace tv {

class Form41 : public Form {
public:
    Form41();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command4_Click();  // run

    Label Label1{this, "Label1"};
    // Point file.
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label2{this, "Label2"};
    TextBox Text7{this, "Text7"};
    // Source file.
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    Label Label3{this, "Label3"};
    TextBox Text11{this, "Text11"};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    CheckBox Check100{this, "Check100"};
    // Variables.
    Label Label4{this, "Label4"};
    ListBox List1{this, "List1"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command3{this, "Command3"};
    Label Label6{this, "Label6"};
    ListBox List2{this, "List2"};
    Label Label5{this, "Label5"};
    ListBox List3{this, "List3"};
    // Source-name record.
    Label Label7{this, "Label7"};
    TextBox Text1{this, "Text1"};
    Label Label12{this, "Label12"};
    Label Label13{this, "Label13"};
    Label Label14{this, "Label14"};
    Label Label15{this, "Label15"};
    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    FileListTrio points_{Drive1, Dir1, File1, Text7};
    FileListTrio source_{Drive2, Dir2, File2, Text11};
    SpatialSet sourceSet_;
    std::shared_ptr<const VectorData> pointSet_;
};

}  // namespace tv
