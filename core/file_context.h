// What the file routines of core/ take of the calling window, and the work
// files and logs they use.
#pragma once

#include <functional>
#include <string>

#include "core/feedback.h"
#include "core/not_finite.h"
#include "core/vector_texts.h"

namespace tv {

// What a file routine needs of the calling window.
struct FileContext {
    // The window's missing-value text.
    std::string missvalue = "null";
    // The window's Feedback (LabelFeedback, WindowFeedback): progress texts,
    // yields and the notices of the figure checks; empty: silent. A stop it
    // asks for by the end of a write (the window closed during the run)
    // leaves the target as it was: the writers stop without a message
    // instead of replacing it.
    Feedback progress;
    // Asked before each figure's check: true skips the rest of the checks
    // (a window's Check100, which the user may tick while they run); empty:
    // the checks run.
    std::function<bool()> skipChecks;
    // The words of the checker's and the reader's messages and log lines;
    // null: the Japanese ones.
    const VectorFileTexts* texts = nullptr;
    // Where the figures written stand in the file(s) read, for the refusal
    // of a value that is no finite number to name (PlacesIn); empty: each by
    // its place in the data set written, which is its place in the file read
    // where the two match one for one.
    FigurePlaces places;
};

// The table a context or an option names: the Japanese one when null.
inline const VectorFileTexts& TextsOrJapanese(const VectorFileTexts* texts) {
    return texts ? *texts : JapaneseVectorTexts();
}

// Work files and logs of the system, in the current directory.
inline constexpr const char* kVectorLog = "VectorFileSize.log";
inline constexpr const char* kRasterLog = "RasterFileSize.log";
inline constexpr const char* kHeaderWork = "temp4.tmp";
inline constexpr const char* kTrimWork = "temp3.tmp";

}  // namespace tv
