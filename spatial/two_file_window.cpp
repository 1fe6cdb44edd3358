/*
 * Runs the two-file read behind a busy button. It resets the progress label and empties the three
 * lists, then fills the region and source lists with variable names after a successful read.
 */
#include "spatial/two_file_window.h"

#include "platform/run_button.h"
#include "core/numform.h"
#include "kit/label_feedback.h"

namespace tv {

TwoFileReadResult RunTwoFileRead(const TwoFileReadControls& c, TwoFileReadSettings st) {
    const std::string idle = c.button.caption();
    RunButtonScope busy(c.button, "読込中", idle);
    c.progress.setCaption(PercentText(0));
    c.sourceNames.clear();
    c.picked.clear();
    c.regionNames.clear();
    st.progress = LabelFeedback(c.progress);
    TwoFileReadResult read = ReadSourceAndRegion(st);
    if (!read.ok) return read;
    for (const std::string& n : read.region.names()) c.regionNames.addItem(n);
    for (const std::string& n : read.source.names()) c.sourceNames.addItem(n);
    return read;
}

}  // namespace tv
