// PatternCast "外来生物侵入順序解析": the invasion order of regions from the
// first-record years of many alien species, the reliability of the order,
// year forecasts per species and the search of the weight exponents. Every
// text of the window comes from its column of the text table (PatternTexts),
// so the English window is the same window with the other column.
#pragma once

#include <memory>
#include <string>

#include "core/vector_data.h"
#include "invasion/invasion_order.h"
#include "invasion/pattern_texts.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"
#include "platform/input_column.h"

namespace tv {

class PatternCast : public Form {
public:
    PatternCast();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // → species
    void Command3_Click();  // ← species
    void Command7_Click();  // ↓ target
    void Command4_Click();  // run
    void Command6_Click();  // save the log
    void Command8_Click();  // clear the log
    void Command5_Click();  // end
    void Command9_Click();  // English version

    TV_CONTROLS(Label, Label1, Label15, Label16, Label5, Label9, Label6)
    TV_FILE_SLOT(trio_, Drive1, Dir1, File1, Text7)
    OutputColumn column_{&Label6, trio_, &Label2};
    TV_CONTROLS(Label, Label2)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(Label, Label10, Label3)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command2, Command3)
    TV_CONTROLS(Label, Label4)
    TV_CONTROLS(ListBox, List2)
    TV_CONTROLS(CommandButton, Command7)
    TV_CONTROLS(Frame, Frame4)
    TV_CONTROLS_IN(Frame4, TextBox, Text1)
    TV_CONTROLS(CheckBox, Check2)
    TV_CONTROLS(Label, Label12)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(CheckBox, Check4)
    TV_CONTROLS(Label, Label13)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label20)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(CheckBox, Check5)
    TV_CONTROLS(Label, Label19)
    TV_CONTROLS(TextBox, Text8)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS(Frame, Frame2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option5, Option4)
    TV_CONTROLS(Frame, Frame3)
    TV_CONTROLS_IN(Frame3, OptionButton, Option7, Option6)
    TV_CONTROLS(CheckBox, Check3)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label11, Label7, Label14)
    TV_CONTROLS(ListBox, List3)
    TV_CONTROLS(CommandButton, Command8)
    TV_CONTROLS(Label, Label17)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command6)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label8)
    TV_CONTROLS(CommandButton, Command9, Command5)
    InputColumn input_{Label6, trio_, Label2, Command1, Check100, Label18};

protected:
    // The window of the texts `texts`, known to the application as className.
    PatternCast(const std::string& className, const PatternTexts& texts);

private:
    void layout();
    // The settings of a run from the controls (the species and the target
    // are in s already), after the run's own changes to the boxes; false
    // (told) when a box holds no number.
    bool readSettings(InvasionOrderSettings& s);

    const PatternTexts& texts_;
    // The data set of the last read, its file, and the reliability values
    // of a run on it. A run keeps its own reference, so a read during the
    // run's yields never changes what the run works on.
    std::shared_ptr<const VectorData> data_;
    std::string dataPath_;
    std::shared_ptr<const ReliabilityValues> trials_;
};

// PatternCastE "Predicting future from past expansions": the same window
// with the English column of the text table.
class PatternCastE : public PatternCast {
public:
    PatternCastE();

    // Rules between the groups of controls: a box round the window, the
    // column dividers and a line between the groups of each column.
    TV_CONTROLS(Line, Line1, Line2, Line3, Line4, Line5, Line6, Line7, Line8, Line9, Line10, Line11, Line12, Line13,
                Line14, Line15)

private:
    void placeLines();
};

}  // namespace tv
