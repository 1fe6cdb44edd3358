// The window frame that the two likelihood-fit windows share (LogiReg in
// stats/, DispKernel in population/): the data file column and its read
// button, the attribute list with the response slot (List4) and the list of
// explanatory variables (List2) and their pickers, the resampling block with
// the key variable's pickers, the box Text4 with its two labels, the run
// button and the log list with its save, clear and close buttons. Each window
// derives from it, sets its own captions and defaults, and writes its run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/sample_counts.h"
#include "core/uniform.h"
#include "core/vector_data.h"
#include "kit/resample_block.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class LikelihoodFitForm : public Form {
public:
    void Form_Load() override;

    void Command1_Click();              // read
    void Command6_Click();              // response →
    void Command7_Click();              // response ←
    void Command8_Click();              // explanatory →
    void Command9_Click();              // explanatory ←
    void Command2_Click();              // key variable
    void Command3_Click();              // empties the key
    virtual void Command4_Click() = 0;  // run
    void Command10_Click();             // save the log
    void Command11_Click();             // clear the log
    void Command5_Click();              // end

    TV_CONTROLS(Label, Label1, Label16, Label8, Label19)
    TV_FILE_SLOT(in_, Drive2, Dir2, File2, Text11)
    OutputColumn inColumn_{&Label8, in_, &Label7};
    TV_CONTROLS(Label, Label7, Label3)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(Label, Label20)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(Label, Label21)
    TV_CONTROLS(CommandButton, Command6, Command7)
    TV_CONTROLS(Label, Label2)
    TV_CONTROLS(ListBox, List4)
    TV_CONTROLS(CommandButton, Command8, Command9)
    TV_CONTROLS(Label, Label6)
    TV_CONTROLS(ListBox, List2)
    ResampleBlock block{this};
    TV_CONTROLS(CommandButton, Command2, Command3)
    TV_CONTROLS(Label, Label22)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label23)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(ListBox, List3)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(CommandButton, Command10, Command11, Command5)

protected:
    // The texts in which the two windows differ.
    struct Texts {
        std::string caption, title, help;
        std::string responseLabel, explanatoryLabel;  // Label2, Label6
        std::string responseWhat, explanatoryWhat;    // the two variables as a refusal names them
        std::string keyClear;                         // Command3
        std::string boxLabel, boxUnit;                // Label22, Label23 beside Text4
        std::string repetitions, box, logFile;        // defaults of Text3, Text4, Text5
    };
    LikelihoodFitForm(const std::string& name, Texts texts);

    // The variables of a run as List4 and List2 name them, each the first
    // attribute of that name. The refusal when there is nothing to run on:
    // no file read, a list empty, or a name the data set read does not have
    // (chosen from an earlier file); empty when the variables are found.
    std::string ChosenVariables(const VectorData& d, int& response, std::vector<int>& explanatory) const;
    std::vector<std::string> ExplanatoryNames() const;
    // The data file as the log names it.
    std::string DataFileText() const;
    // The resampling of a run: the refusal of a box that cannot be used,
    // empty when the boxes can be used.
    std::string ResampleChoiceOf(const VectorData& d, ResampleChoice& out) const;
    // A run refused before its fit (the handler holds the run): the message,
    // and the run label emptied so that the caption of an earlier run does
    // not stay to claim this one.
    void RefuseFit(const std::string& message);
    // The run itself: the run button busy, Label11 " ", the fit with the
    // process-wide uniform numbers and the feedback of Label11 (and Label5 for
    // the group count); then its message, or its lines appended to the log
    // and "終 了".
    void RunFit(const std::function<FitLogResult(UniformSource&, const Feedback&)>& fit);
    // The same for a fit that gives its lines as it makes them: the log is
    // emptied before the first line and grows a line at a time. A run
    // stopped by the window's close shows nothing further.
    using LogLine = std::function<void(const std::string&)>;
    void RunFitLogged(const std::function<FitLogResult(UniformSource&, const Feedback&, const LogLine&)>& fit);

    // The data set of the last read; a run keeps its own reference, so a
    // read during the run's yields does not change what it works on.
    std::shared_ptr<const VectorData> data_ = std::make_shared<VectorData>();

private:
    void layout();

    Texts texts_;
};

}  // namespace tv
