#include "core/trimmed_copy.h"

#include <string_view>

#include "core/file_common.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Copies lines with their trailing commas removed, each ended by CR LF
// (TrimmedFile); with yieldPerLine, yields once for each line copied.
RunStatus CopyTrimmed(const std::string& from, const std::string& to, const Feedback* yieldPerLine) {
    TrimmedFile in;
    if (!in.open(from)) return RunStatus::Stop(CannotOpenMessage(from));
    TextWriter w;
    if (!w.open(to)) return RunStatus::Stop(CannotWriteMessage(to));
    std::string out(1 << 20, '\0');
    long long yielded = 0;
    for (;;) {
        const std::size_t n = in.read(out.data(), out.size());
        if (n == 0) break;
        w.writeRaw(std::string_view(out.data(), n));
        if (yieldPerLine)
            for (; yielded < in.lines(); ++yielded) yieldPerLine->yield();
    }
    if (in.failed()) {
        w.abandon();
        return RunStatus::Stop(CannotOpenMessage(from));
    }
    // The window was closed while the copy yielded: its run stops and the
    // target stays as it was.
    if (yieldPerLine && yieldPerLine->stopRequested()) {
        w.abandon();
        return RunStatus::Stop({});
    }
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(to));
    return RunStatus::Done();
}

}  // namespace

RunStatus filecomma(const std::string& filefrom, const std::string& fileto) {
    // The copy replaces its work file, which the read deletes at the end.
    if (IsWorkFile(filefrom, fileto)) return RunStatus::Stop(WorkFileInputMessage(filefrom));
    NoteFileTaken(filefrom);
    return CopyTrimmed(filefrom, fileto, nullptr);
}

RunStatus CheckWorkTarget(const std::string& work, const std::string& target) {
    return OutputTargetCheck(target, {}, work);
}

RunStatus TrimmedCopy(const std::string& work, const std::string& target, const Feedback& feedback) {
    if (RunStatus refused = CheckWorkTarget(work, target); !refused) return refused;
    RunStatus copied = CopyTrimmed(work, target, &feedback);
    RemoveFile(work);
    if (copied && !FileExists(target)) return RunStatus::Stop(CannotWriteMessage(target));
    return copied;
}

}  // namespace tv
