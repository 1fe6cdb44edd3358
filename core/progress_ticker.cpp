/*
 * Turns item positions into whole or tenth percentage steps and calls the Feedback only when the
 * step number changes, yielding through it on every repeated step.
 */
#include "core/progress_ticker.h"

#include "core/numform.h"

namespace tv {

void ProgressTicker::show(long long steps) {
    if (steps != last_ && p_) {
        last_ = steps;
        std::string s = prefix_;
        if (tenths_) s += NumberText(static_cast<double>(steps) / 10);
        else AppendNumberText(s, static_cast<double>(steps));
        s += suffix_;
        p_(s);
        return;
    }
    p_.yield();
}

void ProgressTicker::tick(int pct) { show(tenths_ ? 10LL * pct : pct); }

void ProgressTicker::at(double i) {
    if (tenths_) show(static_cast<long long>(Int(i / total_ * 100 * 10)));
    else show(Percent(i, total_));
}

void ProgressTicker::finish() {
    // In tenths mode 100% is held as step 1000, so finish compares against that before ticking
    // 100.
    if (last_ != (tenths_ ? 1000 : 100)) tick(100);
}

}  // namespace tv
