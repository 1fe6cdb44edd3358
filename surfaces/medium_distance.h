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

    // Label1 title; Label2 step 1; Label3 step 2; Label4 counterparts; Label5 receivers; Label6 speed raster.
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label11, Label14, Label15, Label18, Label21)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(trio2_, Drive2, Dir2, File2, Text11)
    TV_FILE_SLOT(trio3_, Drive3, Dir3, File3, Text3)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5)
    TV_CONTROLS(CheckBox, Check1, Check2, Check100)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(TextBox, Text1, Text2)

private:
    void layout();

    // The data sets of the last read, until a run has used them.
    struct Inputs {
        VectorData counterparts, receivers;
        RasterData raster;
        // The files the receivers and the raster were read from: the files
        // the run writes back into.
        std::string receiverPath, rasterPath;
    };
    std::shared_ptr<Inputs> inputs_;
};

}  // namespace tv
