/*
 * Checks the attribute condition and the form block that edits it. A condition is built from an
 * upper bound, a lower bound, an AND/OR join, a missing-value rule and a selector variable name.
 * It classifies a value as Selected, NotSelected or NotNumber. Before a run, checkBounds and then
 * checkSelector must pass, and checkSelector also looks up the selector index and reads the bounds
 * as numbers. The merge variant instead uses checkMerge in its own order and compares "$"
 * variables as numbers. The block tests show how the form's option groups, boxes and control names
 * map onto ConditionSettings.
 */
#include "kit/attribute_condition_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/missing_value.h"
#include "platform/form.h"

namespace tv {
namespace {

using B = ConditionBound;
using J = ConditionJoin;
using V = ConditionVariant;

// The selector defaults to "h", which is a numeric name in kNames.
ConditionSettings make(B up, const char* t1, B low, const char* t2, J join, bool missTrue, const char* selector = "h") {
    ConditionSettings s;
    s.upper = up;
    s.lower = low;
    s.join = join;
    s.missingTrue = missTrue;
    s.selector = selector;
    s.t1 = t1;
    s.t2 = t2;
    return s;
}

// "h" appears twice so that the last match can be seen to win at index 3, counting from 0. The "$"
// ending marks kind$ as a text variable.
const std::vector<std::string> kNames = {"a", "h", "kind$", "h"};

TEST(AttributeCondition, MissingValueAnyCase) {
    // Only the exact spelling "null", in any letter case, or the empty text counts as missing.
    // Surrounding blanks are not trimmed.
    for (const char* m : {"null", "Null", "NULL", "nULl", ""}) EXPECT_TRUE(IsMissingValue(m)) << m;
    for (const char* m : {"nul", "null ", " null", "nulls", "0"}) EXPECT_FALSE(IsMissingValue(m)) << m;
}

// The empty text, which a data set holds for a missing value once it has been
// written, is missing to the condition as it is to the file routines and the
// display (it used to stop a run as a value that is not a number).
TEST(AttributeCondition, TheEmptyTextIsMissing) {
    for (bool missTrue : {false, true}) {
        // The lower side is "all", so under AND only the upper comparison decides.
        AttributeCondition c(make(B::Less, "10", B::All, "", J::And, missTrue));
        ASSERT_EQ(c.checkSelector(kNames), "");
        const auto want = missTrue ? AttributeCondition::Selected : AttributeCondition::NotSelected;
        EXPECT_EQ(c.test(""), want) << missTrue;
        EXPECT_EQ(c.test("NULL"), want) << missTrue;
    }
}

TEST(AttributeCondition, ReadDecimalIsWholeTextAndFinite) {
    double v = 0;
    struct R {
        const char* t;
        bool ok;
        double v;
    };
    // The whole text must be a finite decimal. Blanks around it are accepted, as are a bare
    // leading or trailing dot and an exponent. Trailing letters, inf, nan, values that overflow
    // and the empty text are all refused.
    for (const R& r : std::vector<R>{{"12", true, 12},
                                     {" 12 ", true, 12},
                                     {"-.5", true, -0.5},
                                     {"1E+300", true, 1e300},
                                     {"1.5e-3", true, 0.0015},
                                     {"5.", true, 5},
                                     {"", false, 0},
                                     {"abc", false, 0},
                                     {"12abc", false, 0},
                                     {"inf", false, 0},
                                     {"nan", false, 0},
                                     {"1E+400", false, 0},
                                     {"null", false, 0}}) {
        EXPECT_EQ(ReadDecimal(r.t, v), r.ok) << r.t;
        if (r.ok) {
            EXPECT_DOUBLE_EQ(v, r.v) << r.t;
        }
    }
}

// The test of one item over a row of values, for the combinations that matter.
TEST(AttributeCondition, TestOfOneItem) {
    struct Case {
        const char* what;
        ConditionSettings s;
        std::vector<std::pair<const char*, bool>> values;  // value, selected
    };
    // The upper option compares s against t1, and the lower option compares t2 against s. In "s <
    // 0 or 100 < s", the value 100 fails both, so it is not selected. Under OR, a side set to
    // "all" selects everything, including missing and non-numeric values. Text selectors compare
    // the exact text, so letter case and trailing blanks matter.
    const std::vector<Case> cases = {
        {"AND, both all: everything, missing included, selector not consulted",
         make(B::All, "", B::All, "", J::And, false, "not a name"),
         {{"5", true}, {"null", true}, {"abc", true}, {"", true}}},
        {"OR, upper all: everything",
         make(B::All, "", B::Less, "100", J::Or, false),
         {{"5", true}, {"null", true}, {"500", true}}},
        {"AND, s <= 10, 5 <= s",
         make(B::LessEqual, "10", B::LessEqual, "5", J::And, false),
         {{"5", true}, {"10", true}, {"4.9", false}, {"10.1", false}, {"7", true}, {"null", false}, {"NULL", false}}},
        {"AND, s <= 10, 5 <= s, missing is true",
         make(B::LessEqual, "10", B::LessEqual, "5", J::And, true),
         {{"null", true}, {"Null", true}, {"4", false}}},
        {"OR, s < 0 or 100 < s",
         make(B::Less, "0", B::Less, "100", J::Or, false),
         {{"-1", true}, {"0", false}, {"50", false}, {"100", false}, {"100.5", true}, {"null", false}}},
        {"AND, upper compared, lower all: U alone",
         make(B::Less, "3", B::All, "", J::And, false),
         {{"2", true}, {"3", false}, {"null", false}}},
        {"AND, upper all, lower compared: L alone; missing is true",
         make(B::All, "", B::Equal, "3", J::And, true),
         {{"3", true}, {"3.0", true}, {" 3", true}, {"4", false}, {"null", true}}},
        {"equality is exact on doubles",
         make(B::Equal, "0.3", B::All, "", J::And, false),
         {{".3", true}, {"0.30000000000000004", false}}},
        {"text selector, s = t1 exact text",
         make(B::Equal, "oak", B::All, "", J::And, false, "kind$"),
         {{"oak", true}, {"Oak", false}, {"OAK", false}, {"oak ", false}, {"null", false}}},
        {"text selector, box typed with a trailing blank: nothing",
         make(B::Equal, "oak ", B::All, "", J::And, false, "kind$"),
         {{"oak", false}}},
        {"text selector, t2 = s",
         make(B::All, "", B::Equal, "pine", J::And, true, "kind$"),
         {{"pine", true}, {"oak", false}, {"NULL", true}}},
        {"text selector OR of two equalities",
         make(B::Equal, "oak", B::Equal, "pine", J::Or, false, "kind$"),
         {{"oak", true}, {"pine", true}, {"elm", false}}},
    };
    for (const Case& c : cases) {
        AttributeCondition cond(c.s);
        std::string m = cond.checkBounds();
        // checkSelector runs only after checkBounds passes, the same order a run uses.
        if (m.empty()) m = cond.checkSelector(kNames);
        ASSERT_EQ(m, "") << c.what;
        for (auto [v, want] : c.values) {
            EXPECT_EQ(cond.test(v), want ? AttributeCondition::Selected : AttributeCondition::NotSelected)
                << c.what << ": value \"" << v << "\"";
        }
    }
}

TEST(AttributeCondition, ChecksBeforeARunCalculator) {
    struct Case {
        ConditionSettings s;
        const char* boundsMsg;
        const char* selectorMsg;
        int index;
    };
    // The number format of a bound is reported by checkSelector, not checkBounds, because it
    // depends on whether the selector is text. When both boxes are empty, the upper one is
    // reported first. Name lookup is case-sensitive, and an unknown name under select-all gives
    // index -1 with no message.
    const std::vector<Case> cases = {
        // Empty bound boxes under a comparing option, even when OR makes it select-all.
        {make(B::All, "", B::Less, "", J::Or, false), "下限値を指定してください", "", -1},
        {make(B::Less, "", B::Less, "", J::And, false), "上限値を指定してください", "", -1},
        {make(B::All, "", B::All, "", J::And, false, ""), "", "", -1},
        // Selector looked up only when not select-all; the last match counts.
        {make(B::Less, "1", B::All, "", J::And, false, "h"), "", "", 3},
        {make(B::Less, "1", B::All, "", J::And, false, "H"), "", "変数４の変数名が違います", -1},
        {make(B::Less, "1", B::All, "", J::Or, false, "nothing"), "", "", -1},
        // Text selector: only equality.
        {make(B::LessEqual, "a", B::All, "", J::And, false, "kind$"), "", "文字列変数での条件判定は等号だけが可能です",
         -1},
        {make(B::All, "", B::Less, "a", J::And, false, "kind$"), "", "文字列変数での条件判定は等号だけが可能です", -1},
        {make(B::Equal, "a", B::All, "", J::And, false, "kind$"), "", "", 2},
        // A text selector under select-all is not tested for "$".
        {make(B::Less, "a", B::All, "", J::Or, false, "kind$"), "", "", -1},
        // Bounds that must be compared as numbers.
        {make(B::Less, "ten", B::All, "", J::And, false), "", "上限値が半角の数値ではありません", -1},
        {make(B::All, "", B::Equal, "1,5", J::And, false), "", "下限値が半角の数値ではありません", -1},
        // Bound of a side that is "all" is not read.
        {make(B::All, "x", B::Equal, "2", J::And, false), "", "", 3},
    };
    for (const Case& c : cases) {
        AttributeCondition cond(c.s);
        EXPECT_EQ(cond.checkBounds(), c.boundsMsg) << c.s.selector;
        if (std::string(c.boundsMsg).empty()) {
            EXPECT_EQ(cond.checkSelector(kNames), c.selectorMsg) << c.s.selector;
            EXPECT_EQ(cond.selectorIndex(), c.index) << c.s.selector;
        }
    }
}

// checkMerge looks at select-all first, then the selector name, then the bound boxes. A selector
// ending in "$" is still compared numerically, so "1.0" equals "1".
TEST(AttributeCondition, MergeVariantComparesNumbersAndChecksInItsOrder) {
    // Select-all first: nothing else examined, empty bound accepted.
    {
        AttributeCondition c(make(B::All, "", B::Less, "", J::Or, false, ""), V::Merge);
        EXPECT_EQ(c.checkMerge(kNames), "");
        EXPECT_EQ(c.test("anything"), AttributeCondition::Selected);
    }
    // Selector before the bound boxes.
    {
        AttributeCondition c(make(B::Less, "", B::All, "", J::And, false, "zz"), V::Merge);
        EXPECT_EQ(c.checkMerge(kNames), "選択変数がリストにありません");
    }
    {
        AttributeCondition c(make(B::Less, "", B::All, "", J::And, false, "h"), V::Merge);
        EXPECT_EQ(c.checkMerge(kNames), "上限値を指定してください");
    }
    {
        AttributeCondition c(make(B::All, "", B::LessEqual, "", J::And, false, "h"), V::Merge);
        EXPECT_EQ(c.checkMerge(kNames), "下限値を指定してください");
    }
    // A "$" name is compared as a number, with "<=" allowed.
    {
        AttributeCondition c(make(B::All, "", B::LessEqual, "2", J::And, false, "kind$"), V::Merge);
        EXPECT_EQ(c.checkMerge(kNames), "");
        EXPECT_EQ(c.selectorIndex(), 2);
        EXPECT_FALSE(c.textSelector());
        EXPECT_EQ(c.test("3"), AttributeCondition::Selected);
        EXPECT_EQ(c.test("1"), AttributeCondition::NotSelected);
        EXPECT_EQ(c.test("NULL"), AttributeCondition::NotSelected);
        EXPECT_EQ(c.test("oak"), AttributeCondition::NotNumber);
        EXPECT_EQ(c.notNumberMessage("oak"), "選択変数に数値でない値があります：oak");
    }
    {
        AttributeCondition c(make(B::Equal, "1", B::All, "", J::And, false, "kind$"), V::Merge);
        EXPECT_EQ(c.checkMerge(kNames), "");
        EXPECT_EQ(c.test("1.0"), AttributeCondition::Selected);
    }
}

TEST(AttributeCondition, ValueThatIsNotANumber) {
    AttributeCondition c(make(B::Less, "10", B::All, "", J::And, false));
    ASSERT_EQ(c.checkSelector(kNames), "");
    EXPECT_EQ(c.test("abc"), AttributeCondition::NotNumber);
    // A single blank is neither missing nor a number.
    EXPECT_EQ(c.test(" "), AttributeCondition::NotNumber);
    EXPECT_EQ(c.notNumberMessage("abc"), "変数４（ｓ）に数値でない値があります：abc");
    // OR does not hide a value that cannot be compared.
    AttributeCondition o(make(B::Less, "10", B::Less, "20", J::Or, false));
    ASSERT_EQ(o.checkSelector(kNames), "");
    // Under OR a value that cannot be compared is reported, even if the other side might have
    // selected it.
    EXPECT_EQ(o.test("x"), AttributeCondition::NotNumber);
}

// Hosts the block with default names. The block registers its controls with the form, so control()
// finds them by name.
class BlockForm : public Form {
public:
    BlockForm() : Form("BlockForm"), block(this, {}) {}
    AttributeConditionBlock block;
};

TEST(AttributeConditionBlock, DefaultsAndSettings) {
    BlockForm f;
    // The defaults select Option20, Option41 and Option49, which read back as upper all, lower all
    // and AND.
    f.block.setDefaults();
    EXPECT_TRUE(f.block.Option20.value());
    EXPECT_TRUE(f.block.Option41.value());
    EXPECT_TRUE(f.block.Option49.value());
    EXPECT_EQ(f.block.missingBox.name(), "Check4");
    EXPECT_EQ(f.block.Option21.caption(), "ｓ　＜　ｔ1");
    EXPECT_EQ(f.block.Option36.caption(), "t2　＜　ｓ");
    ConditionSettings s = f.block.settings("h");
    EXPECT_EQ(s.upper, B::All);
    EXPECT_EQ(s.lower, B::All);
    EXPECT_EQ(s.join, J::And);

    // The three groups are exclusive choices of their own.
    f.block.Option22.setValue(true);
    f.block.Option38.setValue(true);
    f.block.Option48.setValue(true);
    EXPECT_FALSE(f.block.Option20.value());
    EXPECT_FALSE(f.block.Option41.value());
    EXPECT_FALSE(f.block.Option49.value());
    EXPECT_TRUE(f.block.Option22.value());
    // A value of 1 in the missing box sets missingTrue. Text5 becomes t1 and Text6 becomes t2.
    f.block.missingBox.setValue(1);
    f.block.Text5.setText("10");
    f.block.Text6.setText("2");
    s = f.block.settings("h");
    EXPECT_EQ(s.upper, B::LessEqual);
    EXPECT_EQ(s.lower, B::Equal);
    EXPECT_EQ(s.join, J::Or);
    EXPECT_TRUE(s.missingTrue);
    EXPECT_EQ(s.t1, "10");
    EXPECT_EQ(s.t2, "2");
    EXPECT_EQ(f.control("Option38"), &f.block.Option38);
}

class MergeBlockForm : public Form {
public:
    // Renames the missing-value box and asks for compact captions, which drop the spacing around
    // the comparison sign.
    static AttributeConditionBlock::Names names() {
        AttributeConditionBlock::Names n;
        n.missingBox = "Check3";
        n.compactCaptions = true;
        return n;
    }
    MergeBlockForm() : Form("MergeBlockForm"), block(this, names()) {}
    AttributeConditionBlock block;
};

TEST(AttributeConditionBlock, MergeCaptions) {
    MergeBlockForm f;
    EXPECT_EQ(f.control("Check3"), &f.block.missingBox);
    EXPECT_EQ(f.block.Option21.caption(), "ｓ＜ｔ1");
    EXPECT_EQ(f.block.Option37.caption(), "ｔ2≦ｓ");
}

}  // namespace
}  // namespace tv
