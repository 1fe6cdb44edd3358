/*
 * Lays out and reads one attribute condition: an upper bound choice (all cases, s < t1, s ≤ t1, s
 * = t1), a lower bound choice against t2, an AND/OR join, and a box that counts missing values as
 * true. Construction sets the captions, place or placeNarrow positions the controls, setDefaults
 * resets them, and settings turns the selected options and the two texts into a ConditionSettings.
 */
#include "kit/attribute_condition_block.h"

#include "platform/form.h"

namespace tv {

AttributeConditionBlock::AttributeConditionBlock(Form* form, const Names& names, Control* container)
    : form_(form),
      box_(container),
      Frame2(form, names.upperFrame, container),
      Frame4(form, names.lowerFrame, container),
      Frame6(form, names.joinFrame, container),
      missingBox(form, names.missingBox, container) {
    Frame2.setCaption("上限条件");
    Frame4.setCaption("下限条件");
    Option20.setCaption("全ケース");
    Option41.setCaption("全ケース");
    // Compact captions drop the full-width spaces around the relation sign.
    if (names.compactCaptions) {
        Option21.setCaption("ｓ＜ｔ1");
        Option22.setCaption("ｓ≦ｔ1");
        Option23.setCaption("ｓ＝ｔ1");
        Option36.setCaption("t2＜ｓ");
        Option37.setCaption("ｔ2≦ｓ");
        Option38.setCaption("ｔ2＝ｓ");
    } else {
        Option21.setCaption("ｓ　＜　ｔ1");
        Option22.setCaption("ｓ　≦　ｔ1");
        Option23.setCaption("ｓ　＝　ｔ1");
        Option36.setCaption("t2　＜　ｓ");
        Option37.setCaption("ｔ2　≦　ｓ");
        Option38.setCaption("ｔ2　＝　ｓ");
    }
    Option49.setCaption("AND");
    Option48.setCaption("OR");
    LabelT1.setCaption(names.upperLabel);
    LabelT2.setCaption(names.lowerLabel);
    missingBox.setCaption("欠損値は真");
}

void AttributeConditionBlock::setDefaults() {
    Option20.setValue(true);
    Option41.setValue(true);
    Option49.setValue(true);
    missingBox.setValue(0);
    Text5.setText("");
    Text6.setText("");
}

void AttributeConditionBlock::placeNarrow(int left, int top) {
    // Lays out as place does, then moves the join frame and the missing-value box below the bound
    // frames instead of to their right; place must come first, or it would move them back.
    place(left, top);
    Frame6.move(left + 2700, top + 1560, 1000, 900);
    missingBox.move(left, top + 2260, 1500, 280);
}

void AttributeConditionBlock::place(int left, int top) {
    Frame2.move(left, top, 1900, 1500);
    Frame4.move(left + 2000, top, 1900, 1500);
    int y = 240;
    // Option positions do not add left and top; rows start at 240 and are 300 apart (240, 540,
    // 840, 1140).
    for (OptionButton* o : {&Option20, &Option21, &Option22, &Option23}) {
        o->move(120, y, 1660, 280);
        y += 300;
    }
    y = 240;
    for (OptionButton* o : {&Option41, &Option36, &Option37, &Option38}) {
        o->move(120, y, 1660, 280);
        y += 300;
    }
    Frame6.move(left + 4000, top, 1000, 900);
    Option49.move(120, 240, 800, 280);
    Option48.move(120, 540, 800, 280);
    LabelT1.move(left, top + 1560, 1400, 280);
    Text5.move(left + 1400, top + 1540, 1200, 300);
    LabelT2.move(left, top + 1900, 1400, 280);
    Text6.move(left + 1400, top + 1880, 1200, 300);
    missingBox.move(left + 4000, top + 1000, 1500, 280);
}

ConditionSettings AttributeConditionBlock::settings(const std::string& selectorName) const {
    ConditionSettings s;
    // The first selected option wins; when none of the three relations is selected the bound is
    // All, the same as for the all-cases option.
    if (Option21.value()) s.upper = ConditionBound::Less;
    else if (Option22.value()) s.upper = ConditionBound::LessEqual;
    else if (Option23.value()) s.upper = ConditionBound::Equal;
    else s.upper = ConditionBound::All;
    if (Option36.value()) s.lower = ConditionBound::Less;
    else if (Option37.value()) s.lower = ConditionBound::LessEqual;
    else if (Option38.value()) s.lower = ConditionBound::Equal;
    else s.lower = ConditionBound::All;
    s.join = Option48.value() ? ConditionJoin::Or : ConditionJoin::And;
    s.missingTrue = missingBox.checked();
    s.selector = selectorName;
    s.t1 = Text5.text();
    s.t2 = Text6.text();
    return s;
}

}  // namespace tv
