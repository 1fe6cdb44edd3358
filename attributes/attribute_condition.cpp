/*
 * Turns the choices made in a condition block into a row filter. AttributeConditionBlock builds
 * the option frames, two threshold text boxes and a missing-value check box, and its settings()
 * reads them into ConditionSettings. An AttributeCondition built from those settings must first
 * pass checkSelector or checkMerge. These find the selector column, parse t1/t2 into t1_/t2_ and
 * set t1Ok_/t2Ok_, which test() and checkNumericBounds later rely on. test() then judges one cell
 * value per side and joins the two results with AND or OR.
 */
#include "attributes/attribute_condition.h"

#include <cmath>

#include "core/missing_value.h"
#include "core/numform.h"
#include "platform/form.h"

namespace tv {

// Accepts only text that StrictNumber parses to a finite value. On failure out is left untouched.
bool ReadDecimal(std::string_view t, double& out) {
    double v = 0;
    if (!StrictNumber(t, v) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

AttributeCondition::AttributeCondition(ConditionSettings settings, ConditionVariant variant)
    : s_(std::move(settings)), variant_(variant) {}

// A side set to All is always true, so under OR one All side selects every case. Example: upper
// All, lower Less, join Or gives true, and test() never looks at the value.
bool AttributeCondition::selectAll() const {
    bool ua = s_.upper == ConditionBound::All;
    bool la = s_.lower == ConditionBound::All;
    return s_.join == ConditionJoin::And ? (ua && la) : (ua || la);
}

// Only the Calculator variant treats a selector name ending in '$' as text. Its cells are then
// compared as strings, not parsed.
bool AttributeCondition::textSelector() const {
    return variant_ == ConditionVariant::Calculator && !s_.selector.empty() && s_.selector.back() == '$';
}

// A blank threshold is an error only when its side actually compares. Only checkMerge calls this.
std::string AttributeCondition::checkBounds() const {
    if (s_.t1.empty() && s_.upper != ConditionBound::All) return condition_text::kUpperMissing;
    if (s_.t2.empty() && s_.lower != ConditionBound::All) return condition_text::kLowerMissing;
    return {};
}

namespace {
// Scans from the end, so a duplicated name resolves to its later index. Returns -1 when the name
// is absent.
int lastIndexOf(const std::vector<std::string>& names, const std::string& name) {
    for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}
}  // namespace

// Reads t1Ok_/t2Ok_, so callers must parse the thresholds just before calling this.
std::string AttributeCondition::checkNumericBounds() const {
    // Only the sides that compare, and only when they compare numbers.
    if (textSelector()) return {};
    if (s_.upper != ConditionBound::All && !t1Ok_) return "上限値が数値ではありません";
    if (s_.lower != ConditionBound::All && !t2Ok_) return "下限値が数値ではありません";
    return {};
}

// selectorIndex_ is reset first, so every early error return leaves it at -1. When every case is
// selected, the thresholds are never parsed. Unlike checkMerge, this does not run checkBounds.
std::string AttributeCondition::checkSelector(const std::vector<std::string>& names) {
    selectorIndex_ = -1;
    if (selectAll()) return {};
    int k = lastIndexOf(names, s_.selector);
    if (k < 0) return condition_text::kSelectorUnknown;
    // Text cells can only be tested for equality, so Less or LessEqual on either side is refused.
    if (textSelector()) {
        bool ordering = s_.upper == ConditionBound::Less || s_.upper == ConditionBound::LessEqual ||
                        s_.lower == ConditionBound::Less || s_.lower == ConditionBound::LessEqual;
        if (ordering) return condition_text::kTextOnlyEqual;
    }
    t1Ok_ = ReadDecimal(s_.t1, t1_);
    t2Ok_ = ReadDecimal(s_.t2, t2_);
    if (std::string m = checkNumericBounds(); !m.empty()) return m;
    selectorIndex_ = k;
    return {};
}

// Follows the same order as checkSelector, but blank comparing thresholds are reported before
// parsing, and there is no text-selector step.
std::string AttributeCondition::checkMerge(const std::vector<std::string>& names) {
    selectorIndex_ = -1;
    if (selectAll()) return {};
    int k = lastIndexOf(names, s_.selector);
    if (k < 0) return condition_text::kMergeSelectorUnknown;
    if (std::string m = checkBounds(); !m.empty()) return m;
    t1Ok_ = ReadDecimal(s_.t1, t1_);
    t2Ok_ = ReadDecimal(s_.t2, t2_);
    if (std::string m = checkNumericBounds(); !m.empty()) return m;
    selectorIndex_ = k;
    return {};
}

// A missing value is decided by missingTrue before any parsing. notNumber is only ever set, never
// cleared, so both sides of test() can share one flag.
bool AttributeCondition::sideTrue(ConditionBound b, bool upperSide, std::string_view value,
                                  bool& notNumber) const {
    if (b == ConditionBound::All) return true;
    if (IsMissingValue(value)) return s_.missingTrue;
    if (textSelector()) {
        // Only equality reaches here (the check refuses the others).
        const std::string& t = upperSide ? s_.t1 : s_.t2;
        return b == ConditionBound::Equal && value == t;
    }
    double v = 0;
    if (!ReadDecimal(value, v)) {
        notNumber = true;
        return false;
    }
    double t = upperSide ? t1_ : t2_;
    // The upper side compares s against t1 and the lower side compares t2 against s. Example:
    // t1=10, t2=3, Less and LessEqual with AND gives s=5 → 5<10 and 3<=5 → Selected, while s=12 →
    // NotSelected.
    if (upperSide) {
        switch (b) {
            case ConditionBound::Less: return v < t;
            case ConditionBound::LessEqual: return v <= t;
            default: return v == t;
        }
    }
    switch (b) {
        case ConditionBound::Less: return t < v;
        case ConditionBound::LessEqual: return t <= v;
        default: return t == v;
    }
}

// Both sides are evaluated before joining. A non-numeric value therefore yields NotNumber whatever
// the join would give, e.g. OR with upper Less, lower Equal and value "x".
AttributeCondition::Outcome AttributeCondition::test(std::string_view value) const {
    if (selectAll()) return Selected;
    bool bad = false;
    bool u = sideTrue(s_.upper, true, value, bad);
    bool l = sideTrue(s_.lower, false, value, bad);
    if (bad) return NotNumber;
    bool r = s_.join == ConditionJoin::And ? (u && l) : (u || l);
    return r ? Selected : NotSelected;
}

// The heading is chosen by variant, and the offending value is appended unchanged.
std::string AttributeCondition::notNumberMessage(std::string_view value) const {
    std::string head = variant_ == ConditionVariant::Merge ? "選択変数" : "変数４（ｓ）";
    return head + "に数値でない値があります：" + std::string(value);
}

// ---------------------------------------------------------------------------

AttributeConditionBlock::AttributeConditionBlock(Form* form, const Names& names, Control* container)
    : upperFrame(form, "FrameUpper", container),
      lowerFrame(form, "FrameLower", container),
      joinFrame(form, "FrameJoin", container),
      Option20(form, "Option20", &upperFrame),
      Option21(form, "Option21", &upperFrame),
      Option22(form, "Option22", &upperFrame),
      Option23(form, "Option23", &upperFrame),
      Option41(form, "Option41", &lowerFrame),
      Option36(form, "Option36", &lowerFrame),
      Option37(form, "Option37", &lowerFrame),
      Option38(form, "Option38", &lowerFrame),
      Option49(form, "Option49", &joinFrame),
      Option48(form, "Option48", &joinFrame),
      upperLabel(form, "LabelT1", container),
      lowerLabel(form, "LabelT2", container),
      Text5(form, "Text5", container),
      Text6(form, "Text6", container),
      missingBox(form, names.missingBox, container) {
    // Option buttons are children of their frames, while labels and text boxes sit in the
    // container. The missing box's name and the label captions come from names.
    upperFrame.setCaption("上限条件");
    lowerFrame.setCaption("下限条件");
    Option20.setCaption("全ケース");
    Option41.setCaption("全ケース");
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
    upperLabel.setCaption(names.upperLabel);
    lowerLabel.setCaption(names.lowerLabel);
    missingBox.setCaption("欠損値は真");
}

// Selects the first option in each frame (the All buttons and AND), unchecks the missing box and
// clears both thresholds.
void AttributeConditionBlock::setDefaults() {
    Option20.setValue(true);
    Option41.setValue(true);
    Option49.setValue(true);
    missingBox.setValue(0);
    Text5.setText("");
    Text6.setText("");
}

// Uses the wide layout, then moves the join frame and missing box below the bound frames instead
// of to their right.
void AttributeConditionBlock::placeNarrow(int left, int top) {
    place(left, top);
    joinFrame.move(left + 2700, top + 1560, 1000, 900);
    missingBox.move(left, top + 2260, 1500, 280);
}

// The two frames are 1900 wide with a 100 gap. Buttons are placed relative to their frame at y =
// 240, 540, 840 and 1140.
void AttributeConditionBlock::place(int left, int top) {
    upperFrame.move(left, top, 1900, 1500);
    lowerFrame.move(left + 2000, top, 1900, 1500);
    int y = 240;
    for (OptionButton* o : {&Option20, &Option21, &Option22, &Option23}) {
        o->move(120, y, 1660, 280);
        y += 300;
    }
    y = 240;
    for (OptionButton* o : {&Option41, &Option36, &Option37, &Option38}) {
        o->move(120, y, 1660, 280);
        y += 300;
    }
    joinFrame.move(left + 4000, top, 1000, 900);
    Option49.move(120, 240, 800, 280);
    Option48.move(120, 540, 800, 280);
    upperLabel.move(left, top + 1560, 1400, 280);
    Text5.move(left + 1400, top + 1540, 1200, 300);
    lowerLabel.move(left, top + 1900, 1400, 280);
    Text6.move(left + 1400, top + 1880, 1200, 300);
    missingBox.move(left + 4000, top + 1000, 1500, 280);
}

// The buttons in each frame are checked in order, and a side with no comparison button set becomes
// All. The join is Or only when Option48 is set. The thresholds are copied as raw text and parsed
// later by the checks.
ConditionSettings AttributeConditionBlock::settings(const std::string& selectorName) const {
    ConditionSettings s;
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
