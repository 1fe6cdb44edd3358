// Pieces the files of the digitising editor share.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/run_status.h"

namespace tv::vector_in_detail {

// The names of a comma list by the field rules, exactly n of them (missing
// ones empty).
inline std::vector<std::string> Fields(const std::string& text, int n) {
    std::vector<std::string> f = SplitLine(text);
    f.resize(static_cast<std::size_t>(std::max(n, 0)));
    return f;
}

// The length in bytes of the vector file the editor appends to, learnt by
// opening it for appending (which makes an empty file where there was none).
// Stops with the message of a file that cannot be written.
inline RunStatus AppendTargetLength(const std::string& path, long long& length) {
    length = 0;
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return RunStatus::Stop(CannotWriteMessage(path));
    std::fseek(f, 0, SEEK_END);
    length = std::ftell(f);
    std::fclose(f);
    return RunStatus::Done();
}

}  // namespace tv::vector_in_detail
