// What a tool function gives back to its window: whether it finished, and
// the message the window shows when it did not. A tool function never shows a
// message, never touches a control and never writes a label; it takes its
// settings in a struct and reports progress through a Feedback. A result that
// needs more (the data set built, the way it stopped) derives from RunStatus.
//
//   if (ShowIfStopped(MyToolData(in, settings, out, LabelFeedback(Label11)))) return;
//
// (ShowIfStopped in kit/show_status.h shows the message in a warning box.)
// Every routine of core/ that can fail returns one: the file routines, the
// reads (FileReadStatus), the geometry kernel's faults (GeoFaultStop).
#pragma once

#include <string>
#include <utility>

namespace tv {

struct RunStatus {
    bool ok = true;
    // Why it stopped, in the system's words; empty when there is nothing to
    // tell (the user stopped it, or nothing was to be done).
    std::string message;

    static RunStatus Done() { return {}; }
    static RunStatus Stop(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

// A result of a type deriving from RunStatus that stops with `message`
// (empty: nothing to tell), everything else as the type starts.
template <typename R>
R StopAs(std::string message) {
    R r;
    r.ok = false;
    r.message = std::move(message);
    return r;
}

}  // namespace tv
