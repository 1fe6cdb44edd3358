// The libFuzzer entry points around one of the harness functions.
#pragma once

#include "fuzz/file_harness.h"
#include "platform/app.h"

namespace tv::fuzz {

inline RecordingMessages& Messages() {
    static RecordingMessages m;
    return m;
}

// The routines write their logs and work files ("input.csv", "temp1.tmp",
// "VectorFileSize.log", ...) in the current folder, so run a target from a
// scratch folder of its own. (Changing folder here would break the relative
// corpus paths that libFuzzer keeps using.)
inline void Prepare() { App::instance().setMessageService(&Messages()); }

}  // namespace tv::fuzz

#define TOVELARI_FUZZ_TARGET(fn)                                                        \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                \
        tv::fuzz::Prepare();                                                            \
        return 0;                                                                       \
    }                                                                                   \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        tv::fuzz::Messages().shown.clear();                                             \
        fn(data, size);                                                                 \
        return 0;                                                                       \
    }
