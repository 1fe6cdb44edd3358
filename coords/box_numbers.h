// Reading the number boxes of the coordinate and generator windows: a box
// holds a number as a whole (blanks around it allowed), or the window says
// which box does not, by the words of its label (NoNumberMessage,
// core/numform.h).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "core/numform.h"
#include "platform/controls.h"

namespace tv {

// The finite number the box holds; false when it holds none.
bool BoxNumber(const TextBox& box, double& v);

// The numbers of several boxes; false and the message for the first box that
// holds none (names in the order of the boxes).
bool BoxNumbers(std::initializer_list<std::pair<const TextBox*, double*>> boxes,
                std::initializer_list<const char*> names, std::string& message);

}  // namespace tv
