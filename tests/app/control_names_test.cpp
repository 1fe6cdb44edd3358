// Scripts, the desktop mirror and the frames that hold controls all find a
// control by its name: two controls of one window under one name would send a
// script's action, or a frame's children, to the wrong one.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/registry.h"
#include "core/bmp_write.h"
#include "core/rgb_image.h"
#include "platform/app.h"
#include "platform/form.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

class ControlNamesTest : public testing::WindowTest {};

TEST_F(ControlNamesTest, NoWindowHasTwoControlsOfOneName) {
    RegisterAllForms(App::instance());
    // The image the control-point window reads when it opens on its own: it
    // closes again without one.
    WriteRaw("入力画像.bmp", BmpBytes(RgbImage(4, 3), 2835, 2835));
    for (const std::string& cls : App::instance().formClasses()) {
        Form* w = Show(cls);
        ASSERT_NE(w, nullptr) << cls;
        std::map<std::string, int> seen;
        for (const Control* c : w->controls()) ++seen[c->name()];
        for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << cls << "." << name;
    }
}

}  // namespace
}  // namespace tv
