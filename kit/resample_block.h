// The resampling block of the likelihood-fit windows: the method options in
// their frame (Frame1: Option2 "全データを使う", Option1 bootstrap, Option3
// split), the unit options (Option4 by figure, Option5 by the groups of a key
// variable), the repetitions (Text3), the split ratio in per cent (Text1), the
// key variable (Text2) and the group count (Label5), with their labels.
//
// A window declares one block as a member (its controls then belong to the
// window under these names), places it, calls load() from its Form_Load and
// choice() at the start of a run. The key variable's picker buttons and what
// a click on a method does are the window's.
#pragma once

#include <string>

#include "core/sample_counts.h"
#include "platform/controls.h"

namespace tv {

class Form;

class ResampleBlock {
public:
    explicit ResampleBlock(Form* form);

    Frame Frame1;
    OptionButton Option2, Option1, Option3;  // in Frame1
    OptionButton Option4, Option5;
    Label Label12, Label14;  // "くりかえし" Text3 "回"
    TextBox Text3;
    Label Label13, Label15, Label17;  // "確率・比率" Text1 "％" "(bootstrap以外)"
    TextBox Text1;
    Label Label4;  // "キーにする変数"
    TextBox Text2;
    Label Label5;  // the group count of a run by groups

    // Places the block with its top left corner at (left, top), in twips:
    // the two option groups, then the boxes beside their labels. The key box
    // leaves 2400 twips at its right within the block for the window's
    // picker buttons.
    void place(int left, int top);
    int right() const { return Frame1.left() + Frame1.width(); }
    int bottom() const { return Label5.top() + Label5.height(); }

    // The defaults of a window being loaded: "全データを使う" by figure, ratio
    // "50", no key, the repetitions given, no group count.
    void load(const std::string& repetitions);

    SampleScheme scheme() const;
    // The choice of a run over `figures` figures: "" and the choice, or the
    // message for a box that cannot be used (ResampleTexts).
    std::string choice(int figures, ResampleChoice& out) const;
};

}  // namespace tv
