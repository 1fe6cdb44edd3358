#include "kit/run_write.h"

#include "kit/label_feedback.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/run_button.h"

namespace tv {

bool RunWrite(CommandButton& button, Label& label, const std::function<RunStatus(const Feedback&)>& work,
              const RunTexts& texts) {
    RunButtonScope busy(button, texts.busy, texts.idle);
    label.setCaption(texts.start);
    const RunStatus r = work(LabelFeedback(label));
    if (!r) {
        if (!r.message.empty()) WarningBox(r.message);
        return false;
    }
    label.setCaption(texts.done);
    return true;
}

}  // namespace tv
