// VectorType: "ベクトル図形のタイプの変更". Reads one vector file, selects its
// figures by an attribute condition, runs one of eleven figure-type
// conversions (shapes/type_conversion.h) and writes the result back over the
// file.
#pragma once

#include <memory>
#include <string>

#include "attributes/attribute_condition.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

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

    // Titles and notes.
    Label Label4{this, "Label4"};
    Label Label6{this, "Label6"};
    // File.
    Label Label1{this, "Label1"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label2{this, "Label2"};
    TextBox Text7{this, "Text7"};
    CommandButton Command2{this, "Command2"};
    Label Label18{this, "Label18"};
    CheckBox Check100{this, "Check100"};
    // Variables and the condition variable.
    Label Label3{this, "Label3"};
    ListBox List1{this, "List1"};
    CommandButton Command11{this, "Command11"};
    CheckBox Check5{this, "Check5"};
    Label Label17{this, "Label17"};
    Label Label19{this, "Label19"};
    Label Label20{this, "Label20"};
    // The conversions.
    Frame Frame1{this, "Frame1"};
    OptionButton Option1{this, "Option1", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    OptionButton Option3{this, "Option3", &Frame1};
    OptionButton Option4{this, "Option4", &Frame1};
    OptionButton Option5{this, "Option5", &Frame1};
    OptionButton Option6{this, "Option6", &Frame1};
    OptionButton Option7{this, "Option7", &Frame1};
    OptionButton Option8{this, "Option8", &Frame1};
    OptionButton Option9{this, "Option9", &Frame1};
    OptionButton Option10{this, "Option10", &Frame1};
    OptionButton Option11{this, "Option11", &Frame1};
    Label Label21{this, "Label21", &Frame1};  // 図形変数： LineName$
    Label Label22{this, "Label22", &Frame1};  // 結節変数： LineNode
    Label Label23{this, "Label23", &Frame1};  // 順番変数： PointOrder
    Label Label24{this, "Label24", &Frame1};  // line図形名：LineName$
    Label Label25{this, "Label25", &Frame1};  // 順番変数： LineOrder
    Label Label12{this, "Label12", &Frame1};  // 間隔：
    TextBox Text1{this, "Text1", &Frame1};
    Label Label13{this, "Label13", &Frame1};  // m
    Label Label14{this, "Label14", &Frame1};  // 切断長
    TextBox Text2{this, "Text2", &Frame1};
    Label Label15{this, "Label15", &Frame1};  // m
    // Condition.
    Label Label28{this, "Label28"};  // 条件
    Label Label8{this, "Label8"};    // If
    TextBox Text4{this, "Text4"};
    AttributeConditionBlock condition{this, AttributeConditionBlock::Names{}};
    // Run and end.
    CheckBox Check3{this, "Check3"};
    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();
    // The read action (also after a run, of the file written). True when it
    // read.
    bool readFile(const std::string& folder, const std::string& name);
    VectorTypeJob job() const;

    FileListTrio trio1_{Drive1, Dir1, File1, Text7};
    // The loaded data set (null: nothing read). A read builds a new one, so a
    // run holding the old one is never disturbed by a read during its yields.
    std::shared_ptr<const VectorData> data_;
};

}  // namespace tv
