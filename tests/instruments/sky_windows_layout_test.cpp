// The sky windows laid out: every control inside its window, no two
// overlapping, every caption fitting.
#include <gtest/gtest.h>

#include "instruments/glovebrightness.h"
#include "instruments/glovedv.h"
#include "tests/support/layout_check.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

class SkyWindowsLayoutTest : public testing::WindowTest {};

TEST_F(SkyWindowsLayoutTest, EveryControlFits) {
    App::instance().registerForm<glovedv>("glovedv");
    App::instance().registerForm<glovebrightness>("glovebrightness");
    for (const char* cls : {"glovedv", "glovebrightness"}) {
        SCOPED_TRACE(cls);
        Form* f = Show(cls);
        ASSERT_NE(f, nullptr);
        testing::ExpectLayoutFits(*f);
    }
}

}  // namespace
}  // namespace tv
