/*
 * Carries out the selection block's two steps. A check validates the settings against the variable
 * names, records the selector index and parses the bound texts into t1_ and t2_. test then judges
 * one value per item using those parsed bounds, so the check must run first; otherwise both bounds
 * read as 0.
 */
#include "core/attribute_condition.h"

#include <cmath>

#include "core/missing_value.h"
#include "core/numform.h"

namespace tv {

// The result goes through a local, so out is unchanged when the text is not a number.
bool ReadDecimal(std::string_view t, double& out) {
    double v = 0;
    if (!StrictNumber(t, v)) return false;
    out = v;
    return true;
}

AttributeCondition::AttributeCondition(ConditionSettings settings, ConditionVariant variant)
    : s_(std::move(settings)), variant_(variant) {}

bool AttributeCondition::selectAll() const {
    bool ua = s_.upper == ConditionBound::All;
    bool la = s_.lower == ConditionBound::All;
    // With OR, one "All" side selects every item whatever the other side says; with AND, both
    // sides must be "All".
    return s_.join == ConditionJoin::And ? (ua && la) : (ua || la);
}

bool AttributeCondition::textSelector() const {
    // The "$" rule applies only to the Calculator variant, so the Merge variant compares "x$" as a
    // number.
    return variant_ == ConditionVariant::Calculator && !s_.selector.empty() && s_.selector.back() == '$';
}

std::string AttributeCondition::checkBounds() const {
    if (s_.t1.empty() && s_.upper != ConditionBound::All) return condition_text::kUpperMissing;
    if (s_.t2.empty() && s_.lower != ConditionBound::All) return condition_text::kLowerMissing;
    return {};
}

namespace {
// The selector's index (0-based) among the names: the last exact match, -1
// for none.
int SelectorIndex(const std::vector<std::string>& names, const std::string& name) {
    // LastIndexOf returns a one-based position, with 0 when the name is absent, so subtracting one
    // gives a 0-based index or -1.
    return LastIndexOf(names, static_cast<int>(names.size()), name) - 1;
}
}  // namespace

std::string AttributeCondition::checkNumericBounds() const {
    // Only the sides that compare, and only when they compare numbers.
    if (textSelector()) return {};
    // The upper side is checked first, so when both bounds are bad only the upper message is
    // shown.
    if (s_.upper != ConditionBound::All && !t1Ok_) return "上限値が半角の数値ではありません";
    if (s_.lower != ConditionBound::All && !t2Ok_) return "下限値が半角の数値ではありません";
    return {};
}

std::string AttributeCondition::checkSelector(const std::vector<std::string>& names) {
    // The index is reset first, so any failed check leaves it at -1.
    selectorIndex_ = -1;
    if (selectAll()) return {};
    int k = SelectorIndex(names, s_.selector);
    if (k < 0) return condition_text::kSelectorUnknown;
    if (textSelector()) {
        // A text selector is refused if either side uses Less or LessEqual; All and Equal pass.
        bool ordering = s_.upper == ConditionBound::Less || s_.upper == ConditionBound::LessEqual ||
                        s_.lower == ConditionBound::Less || s_.lower == ConditionBound::LessEqual;
        if (ordering) return condition_text::kTextOnlyEqual;
    }
    // Both texts are parsed even under an "All" side, and checkNumericBounds ignores those sides.
    t1Ok_ = ReadDecimal(s_.t1, t1_);
    t2Ok_ = ReadDecimal(s_.t2, t2_);
    if (std::string m = checkNumericBounds(); !m.empty()) return m;
    selectorIndex_ = k;
    return {};
}

std::string AttributeCondition::checkMerge(const std::vector<std::string>& names) {
    selectorIndex_ = -1;
    if (selectAll()) return {};
    int k = SelectorIndex(names, s_.selector);
    if (k < 0) return condition_text::kMergeSelectorUnknown;
    if (std::string m = checkBounds(); !m.empty()) return m;
    t1Ok_ = ReadDecimal(s_.t1, t1_);
    t2Ok_ = ReadDecimal(s_.t2, t2_);
    if (std::string m = checkNumericBounds(); !m.empty()) return m;
    selectorIndex_ = k;
    return {};
}

bool AttributeCondition::sideTrue(ConditionBound b, bool upperSide, std::string_view value, bool& notNumber) const {
    if (b == ConditionBound::All) return true;
    // A missing value decides the side before any number is read, so a missing value never yields
    // NotNumber.
    if (IsMissingValue(value)) return s_.missingTrue;
    if (textSelector()) {
        // Only equality reaches here (the check refuses the others).
        const std::string& t = upperSide ? s_.t1 : s_.t2;
        // This is an exact text match: the value "1.0" does not equal the bound "1".
        return b == ConditionBound::Equal && value == t;
    }
    double v = 0;
    if (!ReadDecimal(value, v)) {
        notNumber = true;
        return false;
    }
    double t = upperSide ? t1_ : t2_;
    if (upperSide) {
        switch (b) {
            case ConditionBound::Less: return v < t;
            case ConditionBound::LessEqual: return v <= t;
            default: return v == t;
        }
    }
    // On the lower side the bound stands on the left: with t2 = 5 and Less, the value 7 is
    // selected.
    switch (b) {
        case ConditionBound::Less: return t < v;
        case ConditionBound::LessEqual: return t <= v;
        default: return t == v;
    }
}

AttributeCondition::Outcome AttributeCondition::test(std::string_view value) const {
    if (selectAll()) return Selected;
    bool bad = false;
    bool u = sideTrue(s_.upper, true, value, bad);
    // Both sides are evaluated before joining, so a non-number on either comparing side is
    // reported even when the other side already decides.
    bool l = sideTrue(s_.lower, false, value, bad);
    if (bad) return NotNumber;
    bool r = s_.join == ConditionJoin::And ? (u && l) : (u || l);
    return r ? Selected : NotSelected;
}

std::string AttributeCondition::notNumberMessage(std::string_view value) const {
    // The message names the selector as each window labels it.
    std::string head = variant_ == ConditionVariant::Merge ? "選択変数" : "変数４（ｓ）";
    return head + "に数値でない値があります：" + std::string(value);
}

}  // namespace tv
