// Copies of a text file with the commas at the end of each line dropped: the
// trailing-comma copy the readers take, and the copy step of the trimmed copy
// of a data set through a work file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"

namespace tv {

// Copies a text file line by line, dropping the commas at the end of each
// line; every line of the copy ends with CR LF. Byte-exact otherwise. A
// source that is a work file (IsWorkFile, or fileto itself) is refused with a
// message: the read would replace and delete it.
RunStatus filecomma(const std::string& filefrom, const std::string& fileto);

// A target that is a work file (IsWorkFile, or work itself) or a file the
// window at work read (OutputTargetCheck) is refused (with its message)
// before anything is written; done otherwise.
RunStatus CheckWorkTarget(const std::string& work, const std::string& target);

// The copy step of the trimmed copy: work file to target with trailing commas
// removed, yielding once per line through `feedback`, then the work file is
// deleted. A target that is not there afterwards is a failure. A stop the
// feedback asks for by the end of the copy (the window closed meanwhile)
// leaves the target as it was and stops without a message.
RunStatus TrimmedCopy(const std::string& work, const std::string& target, const Feedback& feedback);

class TextWriter;

// The copy steps of a run that writes back into several files, all or none:
// every target is checked as TrimmedCopy checks it before anything is
// written, every copy is made in full beside its target, and the targets are
// replaced only when all are complete (CommitAll); past the checks, the work
// files are deleted whether the targets were replaced or not. On a failure
// every target stays as it was.
//
// `together` are the run's further results: writers that the caller opened
// and filled and has not committed (a list or table the run writes beside its
// write-back). They are committed in the same CommitAll, so they replace
// their files only with the targets; on any failure, the checks' included,
// none of them is replaced (the caller's writers are abandoned when they
// go). The message of a failed commit names the file that failed.
struct TrimmedPair {
    std::string work, target;
};
RunStatus TrimmedCopies(const std::vector<TrimmedPair>& copies, const Feedback& feedback,
                        std::span<TextWriter* const> together = {});

}  // namespace tv
