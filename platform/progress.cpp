/*
 * Makes a Progress that captions a label with each text, then calls DoEvents.
 */
#include "platform/progress.h"

#include "platform/app.h"
#include "platform/controls.h"

namespace tv {

Progress Progress::toLabel(Label& label) {
    return Progress([&label](const std::string& text) {
        label.setCaption(text);
        DoEvents();
    });
}

}  // namespace tv
