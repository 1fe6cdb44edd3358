#include "coords/box_numbers.h"

#include <cmath>

#include "core/numform.h"

namespace tv {

std::string NoNumberMessage(const std::string& what) { return "「" + what + "」には数値を入力してください"; }

bool BoxNumber(const TextBox& box, double& v) { return StrictNumber(box.text(), v); }

bool BoxNumbers(std::initializer_list<std::pair<const TextBox*, double*>> boxes,
                std::initializer_list<const char*> names, std::string& message) {
    auto name = names.begin();
    for (const auto& [box, v] : boxes) {
        if (!BoxNumber(*box, *v)) {
            message = NoNumberMessage(name != names.end() ? *name : "");
            return false;
        }
        if (name != names.end()) ++name;
    }
    return true;
}

}  // namespace tv
