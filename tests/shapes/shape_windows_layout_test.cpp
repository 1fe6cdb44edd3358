// The shape windows as the desktop program draws them: every control inside
// its window or frame, no two siblings over each other (frames aside), every
// caption with room for its text.
#include <gtest/gtest.h>

#include "platform/app.h"
#include "shapes/register.h"
#include "tests/support/layout_check.h"

namespace tv {
namespace {

TEST(ShapeWindowsLayout, ControlsFitAndDoNotOverlap) {
    App& app = App::instance();
    app.reset();
    RecordingMessages messages;
    app.setMessageService(&messages);
    RegisterShapesForms(app);
    for (const char* name :
         {"VectorType", "Translate", "Zukeikika", "Val2Circle", "Val2Point", "ObjShift", "RasterToTile"}) {
        SCOPED_TRACE(name);
        Form* f = nullptr;
        app.dispatch(nullptr, [&] { f = app.show(name); });
        ASSERT_NE(f, nullptr);
        testing::ExpectLayoutFits(*f);
    }
    app.reset();
}

}  // namespace
}  // namespace tv
