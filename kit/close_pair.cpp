/*
 * Closes a settings window together with its working partner, which is found by class name; the
 * viewer form also deletes the view picture work file.
 */
#include "kit/close_pair.h"

#include "core/file_common.h"
#include "kit/image_view.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv {

void ClosePairDialog(Form& settings, const std::string& workingClass) {
    App& app = App::instance();
    // When the partner is not open, only the settings window unloads.
    if (Form* working = app.find(workingClass)) app.unload(*working);
    app.unload(settings);
}

void ClosePairViewer(Form& working, const std::string& settingsClass) {
    App& app = App::instance();
    if (Form* settings = app.find(settingsClass)) app.unload(*settings);
    app.unload(working);
    RemoveWorkFile(kViewPictureFile);
}

}  // namespace tv
