// The vector file checker: the size figures of a file, and the log of the
// first fault of one that fails.
#pragma once

#include <string>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/vector_data.h"
#include "core/vector_texts.h"

namespace tv {

class FieldReader;

// Checks a (trailing-comma free) vector file and returns its size figures.
// Keeps the log "VectorFileSize.log" after a failure, deletes it when the
// file passes. Yields once per figure through `feedback`. Its messages and
// log lines are in the words of `texts` (Japanese when null).
RunStatus VectorFileSize(const std::string& filename, VectorSize& size, const Feedback& feedback,
                         const VectorFileTexts* texts = nullptr);

// The check of VectorFileSize over a reader opened by the caller (a file read
// as its trimmed copy, TrimmedFile), telling nothing: returns the message that
// stopped it ("" when the text passes). It names `filename` in its messages
// and deletes the log when the text passes.
std::string VectorCheckText(FieldReader& r, const std::string& filename, VectorSize& size,
                            const Feedback& feedback = {}, const VectorFileTexts* texts = nullptr);

// Reads the first field of a file (the file type), "" when it has none;
// false when the file cannot be opened.
bool ReadFirstField(const std::string& filename, std::string& field);

}  // namespace tv
