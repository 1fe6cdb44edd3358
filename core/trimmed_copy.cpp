#include "core/trimmed_copy.h"

#include <string_view>

#include "core/file_common.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Copies lines with their trailing commas removed, each ended by CR LF
// (TrimmedFile), into the open writer w, which the caller commits; with
// yieldPerLine, yields once for each line copied.
RunStatus CopyTrimmedInto(const std::string& from, TextWriter& w, const Feedback* yieldPerLine) {
    TrimmedFile in;
    if (!in.open(from)) return RunStatus::Stop(CannotOpenMessage(from));
    std::string out(1 << 20, '\0');
    long long yielded = 0;
    for (;;) {
        const std::size_t n = in.read(out.data(), out.size());
        if (n == 0) break;
        w.writeRaw(std::string_view(out.data(), n));
        if (yieldPerLine)
            for (; yielded < in.lines(); ++yielded) yieldPerLine->yield();
    }
    if (in.failed()) return RunStatus::Stop(CannotOpenMessage(from));
    return RunStatus::Done();
}

RunStatus CopyTrimmed(const std::string& from, const std::string& to, const Feedback* yieldPerLine) {
    TextWriter w;
    if (!w.open(to)) return RunStatus::Stop(CannotWriteMessage(to));
    if (RunStatus copied = CopyTrimmedInto(from, w, yieldPerLine); !copied) return copied;
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(to));
    return RunStatus::Done();
}

}  // namespace

RunStatus filecomma(const std::string& filefrom, const std::string& fileto) {
    // The copy replaces its work file, which the read deletes at the end.
    if (IsWorkFile(filefrom, fileto)) return RunStatus::Stop(WorkFileInputMessage(filefrom, fileto));
    NoteFileTaken(filefrom);
    return CopyTrimmed(filefrom, fileto, nullptr);
}

RunStatus CheckWorkTarget(const std::string& work, const std::string& target) {
    return OutputTargetCheck(target, {}, work);
}

RunStatus TrimmedCopy(const std::string& work, const std::string& target, const Feedback& feedback) {
    return TrimmedCopies({{work, target}}, feedback);
}

RunStatus TrimmedCopies(const std::vector<TrimmedPair>& copies, const Feedback& feedback,
                        std::span<TextWriter* const> together) {
    for (const TrimmedPair& c : copies)
        if (RunStatus refused = CheckWorkTarget(c.work, c.target); !refused) return refused;
    std::vector<TextWriter> writers(copies.size());
    std::vector<TextWriter*> all;
    RunStatus copied = RunStatus::Done();
    for (std::size_t i = 0; i < copies.size() && copied; ++i) {
        if (!writers[i].open(copies[i].target)) copied = RunStatus::Stop(CannotWriteMessage(copies[i].target));
        else copied = CopyTrimmedInto(copies[i].work, writers[i], &feedback);
        all.push_back(&writers[i]);
    }
    all.insert(all.end(), together.begin(), together.end());
    // The window was closed while the copies yielded: its run stops and the
    // targets stay as they were (the writers left uncommitted are abandoned).
    if (copied && feedback.stopRequested()) copied = RunStatus::Stop({});
    if (copied && !CommitAll(all)) {
        // The file that failed: a target, or the path of a further writer.
        const TextWriter* failed = FailedWriter(all);
        copied = RunStatus::Stop(CannotWriteMessage(failed           ? failed->path()
                                                    : copies.empty() ? std::string()
                                                                     : copies.back().target));
    }
    for (const TrimmedPair& c : copies) RemoveWorkPath(c.work);
    if (!copied) return copied;
    for (const TrimmedPair& c : copies)
        if (!FileExists(c.target)) return RunStatus::Stop(CannotWriteMessage(c.target));
    return copied;
}

}  // namespace tv
