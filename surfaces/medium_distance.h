// MediumDistance: "移動速度が不均一な環境での到達時間距離". Reads counterpart
// figures, receiver figures and a speed raster, and writes the travel times
// from every receiver to every counterpart into new "_mdist" variables of the
// receiver file, optionally with travel-time maps in the raster and a list.
#pragma once

#include <memory>
#include <string>

#include "core/raster_data.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

class MediumDistance : public Form {
public:
    MediumDistance();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // "→"
    void Command3_Click();  // "←"
    void Command4_Click();  // run
    void Command5_Click();  // end

    // Fixed texts.
    Label Label1{this, "Label1"};   // title
    Label Label2{this, "Label2"};   // step 1
    Label Label3{this, "Label3"};   // step 2
    Label Label4{this, "Label4"};   // counterparts
    Label Label5{this, "Label5"};   // receivers
    Label Label6{this, "Label6"};   // speed raster

    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    TextBox Text7{this, "Text7"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    TextBox Text11{this, "Text11"};
    DriveListBox Drive3{this, "Drive3"};
    DirListBox Dir3{this, "Dir3"};
    FileListBox File3{this, "File3"};
    TextBox Text3{this, "Text3"};

    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    CheckBox Check100{this, "Check100"};
    ListBox List1{this, "List1"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command3{this, "Command3"};
    TextBox Text1{this, "Text1"};
    CheckBox Check1{this, "Check1"};
    CheckBox Check2{this, "Check2"};
    TextBox Text2{this, "Text2"};
    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    Label Label14{this, "Label14"};
    Label Label15{this, "Label15"};
    Label Label21{this, "Label21"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();
    // Reads one vector file staged as `work` into d; false after a message.
    bool readVector(const std::string& work, const char* rasterMessage, VectorData& d);

    FileListTrio trio1_{Drive1, Dir1, File1, Text7};
    FileListTrio trio2_{Drive2, Dir2, File2, Text11};
    FileListTrio trio3_{Drive3, Dir3, File3, Text3};
    // The data sets of the last read, until a run has used them.
    struct Inputs {
        VectorData counterparts, receivers;
        RasterData raster;
    };
    std::shared_ptr<Inputs> inputs_;
};

}  // namespace tv
