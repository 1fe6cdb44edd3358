/*
 * Reads numbers from text boxes, stopping at the first box that holds none and naming it by the
 * matching label.
 */
#include "coords/box_numbers.h"

#include <cmath>

namespace tv {

bool BoxNumber(const TextBox& box, double& v) { return StrictNumber(box.text(), v); }

bool BoxNumbers(std::initializer_list<std::pair<const TextBox*, double*>> boxes,
                std::initializer_list<const char*> names, std::string& message) {
    auto name = names.begin();
    for (const auto& [box, v] : boxes) {
        if (!BoxNumber(*box, *v)) {
            // A box past the end of the names gets an empty name.
            message = NoNumberMessage(name != names.end() ? *name : "");
            return false;
        }
        if (name != names.end()) ++name;
    }
    return true;
}

}  // namespace tv
