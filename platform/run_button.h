// The run or read button of a tool window while its work runs: it shows the
// busy word ("実行中", "読込中") and is disabled; when the scope ends, however
// the work ends (a message, an error, an exception, the program ending during
// a yield), it is enabled again with its idle caption.
//
//   RunButtonScope busy(Command4, "実行中", "演算実行");
#pragma once

#include <string>

#include "platform/controls.h"

namespace tv {

class RunButtonScope {
public:
    // An empty idle caption: the caption the button has now.
    RunButtonScope(CommandButton& button, const std::string& busyCaption, std::string idleCaption = {})
        : button_(button), idle_(idleCaption.empty() ? button.caption() : std::move(idleCaption)) {
        button_.setCaption(busyCaption);
        button_.setEnabled(false);
    }
    ~RunButtonScope() {
        if (kept_) return;
        button_.setEnabled(true);
        button_.setCaption(idle_);
    }
    RunButtonScope(const RunButtonScope&) = delete;
    RunButtonScope& operator=(const RunButtonScope&) = delete;

    // Leaves the button as it is when the scope ends (a run whose button
    // stays busy while what it opened is open).
    void keep() { kept_ = true; }

private:
    CommandButton& button_;
    std::string idle_;
    bool kept_ = false;
};

}  // namespace tv
