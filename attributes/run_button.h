// The run button of a tool window while its run works: it shows the run's
// word ("実行中") and is disabled; when the scope ends, however the run ends
// (a message, an error, the program ending during a yield), it is enabled
// again with its own caption.
#pragma once

#include <string>

#include "platform/controls.h"

namespace tv {

class RunButtonScope {
public:
    RunButtonScope(CommandButton& button, const std::string& busyCaption, std::string idleCaption)
        : button_(button), idle_(std::move(idleCaption)) {
        button_.setCaption(busyCaption);
        button_.setEnabled(false);
    }
    ~RunButtonScope() {
        button_.setEnabled(true);
        button_.setCaption(idle_);
    }
    RunButtonScope(const RunButtonScope&) = delete;
    RunButtonScope& operator=(const RunButtonScope&) = delete;

private:
    CommandButton& button_;
    std::string idle_;
};

}  // namespace tv
