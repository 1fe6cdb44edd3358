// The run tail of a tool window: the run button busy while the work runs, the
// progress label at " 0 %", the work with the label's Feedback, then either
// the work's message in a warning box with the label emptied (no figure of a
// run that stopped stays) or the done caption in the label.
//
//   RunWrite(Command4, Label11, [&](const Feedback& f) { return Val2PointRun(*d, kx, ky, out_.path(), f); });
//
// The button comes back with its idle caption however the run ends.
#pragma once

#include <functional>
#include <string>

#include "core/feedback.h"
#include "core/run_status.h"

namespace tv {

class CommandButton;
class Label;

// The done captions of the progress labels.
inline constexpr const char* kDoneShort = "100% 終了";
inline constexpr const char* kDoneSpaced = "100 % 終了";
inline constexpr const char* kDoneWide = "100%　終了";
inline constexpr const char* kDoneComplete = "100 % 完了";
inline constexpr const char* kDoneCompleteShort = "100% 完了";
inline constexpr const char* kDoneCompleteWide = "100%　完了";
inline constexpr const char* kDoneSpacedWide = "100 %　終了";

struct RunTexts {
    std::string busy = "実行中";  // the button while the work runs
    std::string idle;             // the button after it; empty: its caption now
    std::string start = " 0 %";   // the label before the work
    std::string done = kDoneShort;
};

// Runs `work` as above; true when it finished.
bool RunWrite(CommandButton& button, Label& label, const std::function<RunStatus(const Feedback&)>& work,
              const RunTexts& texts = {});

// The progress label of a run handler that runs its steps itself: the start
// text as the run starts; a handler that leaves without end() (a refusal, a
// stop, a failed write, an exception) leaves the label empty, so that neither
// " 0 %", a figure the run reached nor the done caption of an earlier run
// stays to claim a run.
//
//   RunLabel status(Label11);
//   if (ShowIfStopped(TrimmedCopy(out, path, ctx))) return;
//   status.end();
class RunLabel {
public:
    explicit RunLabel(Label& label, const std::string& start = " 0 %");
    ~RunLabel();
    RunLabel(const RunLabel&) = delete;
    RunLabel& operator=(const RunLabel&) = delete;
    // The run ended as the window tells it (its done caption, or a word of
    // its own such as "中断しました"): the label shows `caption`.
    void end(const std::string& caption = kDoneShort);
    // The run ended, and the label keeps what the run wrote into it (a
    // figure of a feedback channel).
    void keep();

private:
    Label& label_;
    bool ended_ = false;
};

}  // namespace tv
