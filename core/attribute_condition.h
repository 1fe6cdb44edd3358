// AttributeCondition: the selection block that the calculators and the merge
// window carry in the same form. Each item (a figure, a raster cell) is tested
// against a condition on one selector variable s: an upper side (all, s < t1,
// s <= t1, s = t1) and a lower side (all, t2 < s, t2 <= s, t2 = s) joined by
// AND or OR, with a box that makes a missing value count as true.
//
// AttributeCondition is the plain side: the settings and the two steps of the
// block (the check before a run, the test of one item). Its controls, read
// into ConditionSettings, are AttributeConditionBlock (kit/attribute_condition_block.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/variables.h"

namespace tv {

// One side of the condition. Upper: Option20 (All), Option21 (Less),
// Option22 (LessEqual), Option23 (Equal). Lower: Option41 (All), Option36
// (Less: t2 < s), Option37 (LessEqual: t2 <= s), Option38 (Equal: t2 = s).
enum class ConditionBound { All, Less, LessEqual, Equal };
// Option49 (And), Option48 (Or).
enum class ConditionJoin { And, Or };

// How a window uses the block.
enum class ConditionVariant {
    // Vector and raster calculators: a selector whose name ends in "$" is a
    // text variable; it allows only the equality options and is compared as
    // exact text. Check order: bounds, (window's own checks), selector.
    Calculator,
    // Merge window: no text rule; every value and bound is compared as a
    // number. Check order: select-all, selector ("選択変数がリストにありません"),
    // then the two bound boxes.
    Merge,
};

// The block's controls as read when a run starts.
struct ConditionSettings {
    ConditionBound upper = ConditionBound::All;
    ConditionBound lower = ConditionBound::All;
    ConditionJoin join = ConditionJoin::And;
    bool missingTrue = false;  // "欠損値は真"
    std::string selector;      // name of s, matched exactly
    std::string t1;            // upper bound text, as typed
    std::string t2;            // lower bound text, as typed
};

// A value or bound read as a number for a comparison or an operation: the
// whole text must be a decimal number (StrictNumber: "1E+300", ".5", "-2.",
// blanks around it allowed) whose value is finite. False for anything else
// (an empty text, "abc", "12abc", "inf", "nan", "1E+400").
bool ReadDecimal(std::string_view text, double& out);

class AttributeCondition {
public:
    explicit AttributeCondition(ConditionSettings settings, ConditionVariant variant = ConditionVariant::Calculator);

    const ConditionSettings& settings() const { return s_; }
    ConditionVariant variant() const { return variant_; }

    // Every item is selected without looking at s: AND with both sides "全ケース",
    // or OR with at least one side "全ケース".
    bool selectAll() const;
    // The selector name ends in "$" (only the calculators treat it as text).
    bool textSelector() const;

    // --- The check before a run. Each returns the empty text when it passes,
    // otherwise the one message that the window shows in a warning box.

    // Calculators, check steps 1 and 2: an empty bound box under a comparing
    // option.
    std::string checkBounds() const;
    // Calculators, check steps 3 to 5 (after the window's own checks of its
    // result and operand names): the selector among the window's variable
    // names (last exact match) and the "$" rule; then bounds that are compared
    // as numbers must read as numbers. Nothing is looked up under select-all.
    std::string checkSelector(const std::vector<std::string>& names);
    // Merge window, its whole check in its order.
    std::string checkMerge(const std::vector<std::string>& names);

    // Index (0-based) of the selector among the names passed to the check:
    // the last exact match; -1 under select-all or before a check passed.
    int selectorIndex() const { return selectorIndex_; }

    // --- The test of one item, given the text value of s for that item
    // ("null" for an item outside the selector's data).
    enum Outcome {
        NotSelected = 0,
        Selected = 1,
        // A value that had to be compared as a number does not read as one.
        // The run stops with notNumberMessage() before anything is written.
        NotNumber = 2,
    };
    Outcome test(std::string_view value) const;

    // The message of a run stopped by a NotNumber outcome.
    std::string notNumberMessage(std::string_view value) const;

private:
    bool sideTrue(ConditionBound b, bool upperSide, std::string_view value, bool& notNumber) const;
    std::string checkNumericBounds() const;

    ConditionSettings s_;
    ConditionVariant variant_;
    int selectorIndex_ = -1;
    // Bounds read as numbers by the check (used when compared as numbers).
    double t1_ = 0, t2_ = 0;
    bool t1Ok_ = false, t2Ok_ = false;
};

// Messages of the block, as the windows show them.
namespace condition_text {
inline constexpr const char* kUpperMissing = "上限値を指定してください";
inline constexpr const char* kLowerMissing = "下限値を指定してください";
inline constexpr const char* kSelectorUnknown = "変数４の変数名が違います";
inline constexpr const char* kMergeSelectorUnknown = "選択変数がリストにありません";
inline constexpr const char* kTextOnlyEqual = "文字列変数での条件判定は等号だけが可能です";
}  // namespace condition_text

}  // namespace tv
