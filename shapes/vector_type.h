// VectorType: "ベクトル図形のタイプの変更". Reads one vector file, selects its
// figures by an attribute condition, runs one of eleven figure-type
// conversions (shapes/type_conversion.h) and writes the result back over the
// file.
#pragma once

#include <memory>
#include <string>

#include "kit/attribute_condition_block.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

struct VectorTypeJob;

class VectorType : public Form {
public:
    VectorType();
    void Form_Load() override;

    void Command2_Click();   // read
    void Command4_Click();   // run
    void Command5_Click();   // end
    void Command11_Click();  // condition variable

    // The chosen conversion (1 to 11).
    int option() const;
    const VectorData* data() const { return data_.get(); }

    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label6, Label8, Label17, Label18, Label19, Label20, Label28)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    OutputColumn column_{&Label1, trio1_, &Label2};
    TV_CONTROLS(CommandButton, Command2, Command11)
    TV_CONTROLS(CheckBox, Check5, Check100)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3, Option4, Option5, Option6, Option7, Option8,
                   Option9, Option10, Option11)
    TV_CONTROLS_IN(Frame1, Label, Label12, Label13, Label14, Label15, Label21, Label22, Label23, Label24, Label25)
    TV_CONTROLS_IN(Frame1, TextBox, Text1, Text2)
    AttributeConditionBlock condition{this, AttributeConditionBlock::Names{}};
    // Below the condition block.
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(CheckBox, Check3)
    TV_CONTROLS(CommandButton, Command4, Command5)

private:
    void layout();
    // The read action (also after a run, of the file written). True when it
    // read.
    bool readFile(const std::string& folder, const std::string& name);
    VectorTypeJob job() const;

    // The loaded data set (null: nothing read). A read builds a new one, so a
    // run holding the old one is never disturbed by a read during its yields.
    std::shared_ptr<const VectorData> data_;
    // The file data_ was read from: a run writes its result back into it.
    std::string readPath_;
};

}  // namespace tv
