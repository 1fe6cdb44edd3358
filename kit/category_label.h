// category() as a window calls it with its progress label.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/category.h"

namespace tv {

class Label;

// The form a window calls: progress in its label, whose caption is given
// back at the end ("カテゴリ過多" stays after too many values); the message is
// shown. False when the caller abandons its operation.
bool category(const std::string& vname, int datan, const std::function<std::string_view(int)>& datavalue,
              Categories& out, int maxn, Label* label, const std::string& missvalue = "null");
// The same over attribute k of every figure of a vector data set.
bool category(const VectorData& d, int k, Categories& out, int maxn, Label* label,
              const std::string& missvalue = "null");

}  // namespace tv
