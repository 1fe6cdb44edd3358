/*
 * Turns the text of the contour value box into ContourEntry items, and builds the series that the
 * series button writes into that box. ValueItemRead reads one comma-free item by its trailing
 * marks, and ReadValueList splits the text at commas and passes each item to it. ValueSeries makes
 * an arithmetic or a geometric series as comma-separated number text. Each returns an empty string
 * on success, or the message to show.
 */
#include "surfaces/contour_values.h"

#include <cmath>

#include "core/numform.h"

namespace tv {

namespace {

std::string Problem(const std::string& item) { return "「" + item + "」は半角の数値ではありません"; }

// Drops a last "u" or "l": 1 for "u", 0 for "l", -1 for none.
int TakeSuffix(std::string& s) {
    // Only the last character is looked at, so "2ul" loses just its "l".
    if (s.empty()) return -1;
    if (s.back() == 'u') {
        s.pop_back();
        return 1;
    }
    if (s.back() == 'l') {
        s.pop_back();
        return 0;
    }
    return -1;
}

}  // namespace

std::string ValueItemRead(const std::string& item, ContourMode mode, ContourEntry& entry) {
    // Spaces are dropped first, so " 1 : 2 " reads like "1:2", while a problem message still
    // quotes the item as typed.
    std::string s;
    for (char ch : item)
        if (ch != ' ') s.push_back(ch);
    if (s.empty()) return "空の値があります";
    entry = ContourEntry{};
    if (mode == ContourMode::Isolines) {
        int u = TakeSuffix(s);
        // Only an "l" gives 0, and "u" or no mark gives 1, so "2" and "2u" read alike.
        entry.upperFlag = u == 0 ? 0 : 1;
        if (!StrictNumber(s, entry.upper)) return Problem(item);
        return {};
    }
    if (std::size_t colon = s.find(':'); colon != std::string::npos) {
        std::string a = s.substr(0, colon), b = s.substr(colon + 1);
        entry.lowerFlag = TakeSuffix(a) == 0 ? 0 : 1;
        // The two flags differ in sense: "1:2" gives lowerFlag 1 and upperFlag 0 (1 <= N < 2),
        // "2l:3" excludes 2, and "1:2l" includes 2.
        entry.upperFlag = TakeSuffix(b) == 0 ? 1 : 0;
        if (!StrictNumber(a, entry.lower) || !StrictNumber(b, entry.upper)) return Problem(item);
        return {};
    }
    if (s.back() == '+') {
        s.pop_back();
        entry.lowerFlag = TakeSuffix(s) == 0 ? 0 : 1;
        // A trailing "+" opens the class upward: "4+" includes 4 as the lower bound and has upper
        // 1E+300, while "4l+" excludes 4.
        entry.upper = 1E+300;
        entry.upperFlag = 1;
        if (!StrictNumber(s, entry.lower)) return Problem(item);
        return {};
    }
    if (s.back() == '-') {
        s.pop_back();
        // A trailing "-" opens the class downward: "4-" includes 4 as the upper bound, while "4u-"
        // excludes it.
        entry.upperFlag = TakeSuffix(s) == 1 ? 0 : 1;
        entry.lower = -1E+300;
        entry.lowerFlag = 1;
        if (!StrictNumber(s, entry.upper)) return Problem(item);
        return {};
    }
    if (!StrictNumber(s, entry.upper)) return Problem(item);
    // A plain value in class mode is a class of that one value, with both bounds included.
    entry.lower = entry.upper;
    entry.upperFlag = entry.lowerFlag = 1;
    return {};
}

std::string ReadValueList(const std::string& text, ContourMode mode, std::vector<ContourEntry>& entries) {
    entries.clear();
    std::string item;
    auto read = [&]() {
        ContourEntry e;
        std::string m = ValueItemRead(item, mode, e);
        // Each good item is appended at once, so on a problem the list keeps the items before it.
        if (m.empty()) entries.push_back(e);
        item.clear();
        return m;
    };
    for (char ch : text) {
        if (ch != ',') {
            item.push_back(ch);
            continue;
        }
        if (std::string m = read(); !m.empty()) return m;
    }
    // The last item is read after the loop, so a trailing comma or an empty text yields an empty
    // item and its message.
    return read();
}

std::string ValueSeries(const std::string& fromText, const std::string& toText, const std::string& stepText, bool ratio,
                        std::string& text) {
    double from = 0, to = 0, step = 0;
    if (!StrictNumber(fromText, from) || !StrictNumber(toText, to) || !StrictNumber(stepText, step))
        return "から，まで，区間幅には半角の数値を入れてください";
    std::vector<double> values;
    if (!ratio) {
        if (step == 0) return "区間幅に０は使えません";
        // The loop runs toward `to` in the direction of the step's sign: from 0 to 1 with step
        // 0.25 gives 0, 0.25, 0.5, 0.75, 1. A step pointing away from `to` gives no values and an
        // empty text.
        for (double v = from; step > 0 ? v <= to : v >= to; v += step) {
            if (static_cast<long long>(values.size()) >= kSeriesLimit) return "値の数が多すぎます";
            values.push_back(v);
        }
    } else {
        if (step <= 0 || step == 1) return "公比（倍率）は正の値です．1.0も不可";
        // The sign test keeps to / from positive, so the logarithm is defined.
        if (from * to <= 0) return "等比数列では始点と終点は同符号です．ゼロもいけません";
        // Example: from 1, to 10, ratio 2 gives n = Int(3.32...) + 1 = 4, so 2, 4, 8 and 16 follow
        // the 1.
        double n = Int(std::log(to / from) / std::log(step)) + 1;
        if (n >= kSeriesLimit) return "値の数が多すぎます";
        values.push_back(from);
        double v = from;
        for (long long k = 1; k <= static_cast<long long>(n); ++k) values.push_back(v *= step);
    }
    text.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ", ";
        text += NumberText(values[i]);
    }
    return {};
}

}  // namespace tv
