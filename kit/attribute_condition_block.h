// AttributeConditionBlock: the controls of the selection block of the
// calculators and the merge window (Option20-Option23, Option41,
// Option36-Option38, Option49, Option48, Text5, Text6 and the missing-is-true
// box) as members of a window, with their defaults, their places and a
// reader that turns them into ConditionSettings (core/attribute_condition.h).
#pragma once

#include <string>

#include "core/attribute_condition.h"
#include "platform/controls.h"
#include "platform/declare.h"

namespace tv {

// The block's controls inside a window. Construct it as a member of the window
// (after nothing in particular: it registers its controls with the form by
// name); place it with place(); call setDefaults() from Form_Load; call
// settings() when a run starts.
class AttributeConditionBlock {
    Form* form_;
    Control* box_;

public:
    struct Names {
        // Name of the missing-is-true box: "Check4" in the calculators,
        // "Check3" in the merge window.
        std::string missingBox = "Check4";
        // Captions: the calculators write the operators with ideographic
        // spaces around them ("ｓ　＜　ｔ1"), the merge window without ("ｓ＜ｔ1").
        bool compactCaptions = false;
        // Labels of the bound boxes ("上限値（ｔ1）" / "定数（ｔ1）上限" ...).
        std::string upperLabel = "上限値（ｔ1）";
        std::string lowerLabel = "下限値（ｔ2）";
        // Names of the frames of the upper and lower conditions and of the
        // AND/OR pair: a window whose own frames take these names gives others.
        std::string upperFrame = "Frame2", lowerFrame = "Frame4", joinFrame = "Frame6";
    };

    AttributeConditionBlock(Form* form, const Names& names, Control* container = nullptr);

    // Option20, Option41 and Option49 selected, the box unticked, the bound
    // boxes empty.
    void setDefaults();
    // Places the block with its top-left corner at (left, top), in twips.
    // The two bound frames side by side, the join frame and the missing-value
    // box to their right (5500 twips wide, 2200 high).
    void place(int left, int top);
    // The same in 3900 twips: the join frame beside the bound boxes and the
    // missing-value box under them (2540 high).
    void placeNarrow(int left, int top);
    // The settings as the controls stand; the selector name comes from the
    // window's own box (Text4, Text9).
    ConditionSettings settings(const std::string& selectorName) const;

    // Frames: Frame2 "上限条件", Frame4 "下限条件", and Frame6 of the AND/OR pair.
    Frame Frame2, Frame4, Frame6;  // named by Names::upperFrame, lowerFrame, joinFrame
    TV_BLOCK_CONTROLS_IN(Frame2, OptionButton, Option20, Option21, Option22, Option23)
    TV_BLOCK_CONTROLS_IN(Frame4, OptionButton, Option41, Option36, Option37, Option38)
    TV_BLOCK_CONTROLS_IN(Frame6, OptionButton, Option49, Option48)
    // The labels of the bound boxes.
    TV_BLOCK_CONTROLS(Label, LabelT1, LabelT2)
    TV_BLOCK_CONTROLS(TextBox, Text5, Text6)
    // "欠損値は真", named by the window (Names::missingBox).
    CheckBox missingBox;
};

}  // namespace tv
