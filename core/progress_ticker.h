// The one throttle of progress texts: a long routine ticks once per item (a
// record, a figure, a pixel row); the window's Feedback is told
// "<prefix><percentage><suffix>" only when that text changes, and every other
// tick yields through it, so the window stays as responsive as with a new
// text per item.
//
//   ProgressTicker ticker(progress, "計算中", "%", n);
//   for (int j = 1; j <= n; ++j) { ticker.at(j); ... }
#pragma once

#include <string>

#include "core/feedback.h"

namespace tv {

class ProgressTicker {
public:
    // `total`: the number of items; `tenths`: the percentage in steps of 0.1
    // ("12.3%") instead of whole ones.
    ProgressTicker(const Feedback& p, std::string prefix, std::string suffix, double total = 100, bool tenths = false)
        : p_(p), prefix_(std::move(prefix)), suffix_(std::move(suffix)), total_(total), tenths_(tenths) {}
    // Shows a whole percentage given as it is.
    void tick(int pct);
    // Shows item i of total: Int(i / total * 100) (Percent), or its tenths.
    void at(double i);
    // Shows 100 unless it is shown already.
    void finish();

private:
    void show(long long steps);

    const Feedback& p_;
    std::string prefix_, suffix_;
    double total_;
    bool tenths_;
    long long last_ = -0x7fffffffLL;
};

}  // namespace tv
