// What the likelihood tools share: the end of a stopped run and the messages
// about their files and tables.
#pragma once

#include <cmath>
#include <string>
#include <utility>

#include "core/numform.h"

namespace tv {

// Marks a run's result as stopped with its message, and gives it back.
template <class Result>
Result Stopped(Result& r, std::string message) {
    r.ok = false;
    r.message = std::move(message);
    return r;
}

// A result file of a run would replace its input.
inline std::string OutputOverInputMessage(const std::string& input) {
    return "結果のファイルが入力ファイルと同じです．入力ファイルの名前を変えてください：" + input;
}

// A table of `bytes` that the run cannot hold in memory; `what` names what
// makes it large.
inline std::string TooLargeTableMessage(const std::string& what, double bytes) {
    return what + "が多すぎて計算できません（表に" + PlainText(std::ceil(bytes / 1048576)) + " MB 必要）";
}

}  // namespace tv
