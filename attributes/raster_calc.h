// RasterCalc: computes one raster variable cell by cell over the grid of the
// result raster u from variables of the rasters v and w (or constants), for
// the cells that pass the condition on a variable of the raster s, and writes
// the result into u's file; also deletes variables of u.
#pragma once

#include <string>

#include "attributes/attribute_condition.h"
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
    const RasterData& u() const { return u_; }

    // u
    Label Label1;
    DriveListBox Drive1;
    DirListBox Dir1;
    FileListBox File1;
    TextBox Text7;
    CommandButton Command2;
    ListBox List1;
    CommandButton Command8;
    TextBox Text1;
    Label Label5, Label7, Label9;
    Label Label21;
    ListBox List5;
    CommandButton Command12, Command13;
    // v
    Label Label2;
    DriveListBox Drive2;
    DirListBox Dir2;
    FileListBox File2;
    TextBox Text11;
    CommandButton Command3;
    ListBox List2;
    CommandButton Command9;
    TextBox Text2;
    CheckBox Check1;
    Label Label10, Label12, Label13;
    // w
    Label Label3;
    DriveListBox Drive3;
    DirListBox Dir3;
    FileListBox File3;
    TextBox Text10;
    CommandButton Command6;
    ListBox List3;
    CommandButton Command10;
    TextBox Text3;
    CheckBox Check2;
    Label Label14, Label15, Label16;
    // s
    Label Label4;
    DriveListBox Drive4;
    DirListBox Dir4;
    FileListBox File4;
    TextBox Text12;
    CommandButton Command7;
    ListBox List4;
    CommandButton Command11;
    TextBox Text4;
    Label Label17, Label19, Label20;
    // operation
    Frame Frame1;
    OptionButton Option1, Option2, Option3, Option4, Option5, Option6, Option7, Option8, Option9, Option10,
        Option11, Option12, Option13, Option14, Option15, Option16, Option17, Option18, Option19, Option24,
        Option25, Option27;
    // condition (Text5, Text6, Option20-23, 36-38, 41, 48, 49, Check4)
    AttributeConditionBlock condition;
    // run, reading, close
    CommandButton Command4;
    CheckBox Check3;
    Label Label11;
    CommandButton Command1;
    Label Label18;
    CommandButton Command5;
    // fixed texts
    Label Label6, Label8, Label22, Label23, Label24;

private:
    struct Slot {
        RasterData data;
        bool read = false;
        std::string path;  // the file the data set was read from
    };
    OptionButton* option(int code);
    void layout();
    // One read button's action for slot 0 (u) to 3 (s).
    bool readSlot(int slot);
    void readAll();
    CalcJob job() const;
    // After a write of u: the data set as the file reads back, or (after a
    // failed write) nothing counts as read.
    void afterWrite(int erf, int resultVariable);

    FileListTrio trio1_, trio2_, trio3_, trio4_;
    Slot slots_[4];
    RasterData& u_ = slots_[0].data;
};

}  // namespace tv
