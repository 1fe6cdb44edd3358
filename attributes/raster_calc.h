// RasterCalc: computes one raster variable cell by cell over the grid of the
// result raster u from variables of the rasters v and w (or constants), for
// the cells that pass the condition on a variable of the raster s, and writes
// the result into u's file; also deletes variables of u.
#pragma once

#include <memory>
#include <string>

#include "kit/attribute_condition_block.h"
#include "attributes/calc_window.h"
#include "core/raster_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

struct CalcJob;

class RasterCalc : public Form {
public:
    RasterCalc();

    void Form_Load() override;

    void Command1_Click();   // read all
    void Command2_Click();   // read u
    void Command3_Click();   // read v
    void Command6_Click();   // read w
    void Command7_Click();   // read s
    void Command4_Click();   // run
    void Command5_Click();   // end
    void Command8_Click();   // pick u
    void Command9_Click();   // pick v
    void Command10_Click();  // pick w
    void Command11_Click();  // pick s
    void Command12_Click();  // add to the delete list
    void Command13_Click();  // delete

    int operationCode() const;
    const RasterData& u() const { return *slots_[0].data; }
    // Controls, by kind.
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22,
                Label23, Label24)
    TV_CONTROLS(Frame, Frame1)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(trio2_, Drive2, Dir2, File2, Text11)
    TV_FILE_SLOT(trio3_, Drive3, Dir3, File3, Text10)
    TV_FILE_SLOT(trio4_, Drive4, Dir4, File4, Text12)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9,
                Command10, Command11, Command12, Command13)
    TV_CONTROLS(TextBox, Text1, Text2, Text3, Text4)
    TV_CONTROLS(CheckBox, Check1, Check2, Check3)
    TV_CONTROLS(ListBox, List1, List2, List3, List4, List5)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3, Option4, Option5, Option6, Option7, Option8,
                   Option9, Option10, Option11, Option12, Option13, Option14, Option15, Option16, Option17, Option18,
                   Option19, Option24, Option25, Option27)
    // condition (Text5, Text6, Option20-23, 36-38, 41, 48, 49, Check4)
    AttributeConditionBlock condition{this, conditionNames()};

private:
    static AttributeConditionBlock::Names conditionNames();
    // Slots that read the same file share its data set; u's is made its own
    // (ownU) before anything changes it.
    struct Slot {
        std::shared_ptr<RasterData> data = std::make_shared<RasterData>();
        bool read = false;
        std::string path;  // the file the data set was read from
    };
    OptionButton* option(int code);
    void layout();
    // One read button's action for slot 0 (u) to 3 (s); with `same`, a slot
    // that has just read the same file, whose data the slot copies.
    bool readSlot(int slot, const Slot* same = nullptr);
    void readAll();
    CalcJob job() const;
    // After a write of u: the data set as the file reads back, or (after a
    // failed write) nothing counts as read.
    void afterWrite(int erf, int resultVariable);
    // Writes u back to the file read; erf.
    int writeBack(const Feedback& progress, int resultVariable);
    CalcButtons buttons() { return {Command4, Command13, Label11, List5}; }
    RasterData& ownU();
    Slot slots_[4];
};

}  // namespace tv
