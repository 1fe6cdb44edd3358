/*
 * Passes file bookkeeping through to the window whose event is running: a noted path is stored on
 * that window, and the lookups return the window or its list.
 */
#include "platform/acting_files.h"

#include "platform/app.h"
#include "platform/form.h"

namespace tv {

void NoteActingWindowFile(const std::string& path) {
    if (Form* f = App::instance().acting()) f->noteFileTaken(path);
}

const void* ActingWindow() { return App::instance().acting(); }

const std::vector<std::string>& ActingWindowFiles() {
    // A static empty list lets the function return a reference when no window is acting.
    static const std::vector<std::string> none;
    const Form* f = App::instance().acting();
    return f ? f->filesTaken() : none;
}

}  // namespace tv
