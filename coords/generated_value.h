// The attribute value of the generator windows: a constant text or a random
// number of one of five kinds, and the frame "属性変数の値" that chooses it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/declare.h"

namespace tv {

enum class ValueKind { Constant, Binomial, DiceWalk, Uniform, Normal, Poisson };

// Cumulative probabilities over the whole numbers lo, lo + 1, ...: cum[i] is
// the probability of lo + i or less; the last entry is 1 up to rounding.
struct ProbabilityTable {
    std::int64_t lo = 0;
    std::vector<double> cum;
};

// Entries a table may hold; larger parameters are refused before a run.
inline constexpr std::int64_t kMaxTableEntries = 20'000'000;

// Normalised probabilities P(lo..hi) of the three table kinds. Each is built
// from its largest term outward with the ratio of neighbouring terms, so that
// no product underflows or overflows where the distribution has its mass.
std::vector<double> BinomialProbabilities(std::int64_t n, double p);
std::vector<double> DiceWalkProbabilities(std::int64_t s, std::int64_t last, double p);  // T = s..last
std::vector<double> PoissonProbabilities(std::int64_t m, double lambda);                 // k = 0..m

// Divides by the sum and forms the cumulative values.
ProbabilityTable CumulativeTable(std::int64_t lo, std::vector<double> p);

// The smallest index with u < C(index); the last index when u is at or above
// every C.
std::int64_t TableIndex(const ProbabilityTable& t, double u);

// Parameters of one run, read from the frame.
struct ValueSettings {
    ValueKind kind = ValueKind::Constant;
    std::string constant = "1";
    double p = 0.5;
    double n = 10;        // binomial trials, dice walk steps
    double a = 0, b = 1;  // uniform
    double mu = 0, sigma = 1;
    double lambda = 1;
    // The variable the values go into: one whose name does not end in "$"
    // holds numbers and takes no value that stands for a number that is not
    // finite.
    std::string variable = "view";
};

// "「A」（a）と「B」（b）では<what>　ファイルは書き出していません": the refusal of two
// number boxes that together give what the files cannot hold.
std::string BoxPairMessage(std::string_view boxA, double a, std::string_view boxB, double b, std::string_view what);

// The refusal of a text typed into the box `box` of a generator that would
// not read back from the file as typed (TypedTextMessage, with "ファイルは書き出
// していません"); "" when it reads back. The generators write every typed text
// in its field form (FieldText): one holding a comma or a line end quoted.
std::string GeneratedTextFault(std::string_view box, std::string_view text);

// The refusal of a value typed into the box "値" for `variable`: a text that
// would not read back (GeneratedTextFault), or, when the variable holds
// numbers, a text that stands for a number that is not finite ("1e999",
// "nan", "-inf": NonFiniteNumberText), which no reader takes: "変数 view の
// 「値」が数値になりません：1e999 ..."; "" for any other text (a text variable
// keeps any text, and "1,000" is a text).
std::string GeneratedValueFault(std::string_view variable, std::string_view value);

// Why the selected kind of s would draw a value that is not a finite number
// ("" when every draw is one): a constant GeneratedValueFault refuses, a
// uniform range whose width b - a overflows, a normal mean and deviation for
// which mu +- sigma z overflows at the largest |z| the sixteen draws give.
std::string ValueSettingsFault(const ValueSettings& s);

// Draws the value texts of a run from a uniform source in [0, 1).
class ValueDrawer {
public:
    // Builds the table of the binomial, dice walk and Poisson kinds; an empty
    // text, or the message when the parameters cannot give a table or would
    // draw a value that is not a finite number (ValueSettingsFault).
    std::string prepare(const ValueSettings& s);
    // Replaces the parameters read at every draw (constant, uniform, normal);
    // kept as they were when the new ones would draw a value that is not a
    // finite number into the prepared variable.
    void refresh(const ValueSettings& s);
    std::string draw(const std::function<double()>& uniform) const;
    void appendDraw(std::string& out, const std::function<double()>& uniform) const;
    const ProbabilityTable& table() const { return table_; }

private:
    ValueSettings s_;
    std::int64_t steps_ = 0;
    ProbabilityTable table_;
};

// The frame "属性変数の値" shared by the raster, point grid and random point
// windows.
class GeneratedValue {
    Form* form_;
    Control* box_ = nullptr;

public:
    GeneratedValue(Form* form, int left, int top);
    void setDefaults();
    // Reads the selected kind's boxes; false and the message when one holds
    // no number.
    bool read(ValueSettings& s, std::string& message) const;
    // Reads the frame and builds the table for the values of `variable`; the
    // message, or empty.
    std::string PrepareValueTable(ValueDrawer& drawer, const std::string& variable) const;
    // Re-reads the boxes read at every draw (kept as they were when one no
    // longer holds a number).
    void refresh(ValueDrawer& drawer) const;

    TV_BLOCK_CONTROLS(Frame, Frame1)
    TV_BLOCK_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3, Option4, Option5, Option6)
    TV_BLOCK_CONTROLS_IN(Frame1, Label, Label101, Label102, Label103, Label104, Label105, Label106, Label107, Label108,
                         Label109, Label110)
    TV_BLOCK_CONTROLS_IN(Frame1, TextBox, Text9, Text6, Text11, Text17, Text18, Text12, Text13, Text14, Text15, Text16)
};

}  // namespace tv
