// The folder lists of the land-use windows move down into a disc's tile
// folder when the user enters the disc's folder, and let the user go up out
// of it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "importers/register.h"
#include "platform/form.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

class LudataFolderTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterImportersForms(App::instance());
        fs::create_directories("cd/LUDATA");
        fs::create_directories("cd/DATA");
    }
    // The folder list's path after the user moved it to `to`.
    static std::string Enter(Form* f, DirListBox& dir, const std::string& to) {
        Act(f, [&] { dir.setPath(to); });
        return dir.path();
    }
};

TEST_F(LudataFolderTest, EveryLandUseWindowGoesDownIntoTheTilesAndUpOutOfThem) {
    const std::string here = fs::current_path().string();
    for (const char* cls : {"LandUse", "LandUse2", "XMLgrid"}) {
        SCOPED_TRACE(cls);
        Form* f = Show(cls);
        ASSERT_NE(f, nullptr);
        auto* dir = f->controlAs<DirListBox>("Dir1");
        ASSERT_NE(dir, nullptr);
        EXPECT_EQ(Enter(f, *dir, "cd"), here + "/cd/LUDATA");
        // "..": the disc's folder, which shows its folders.
        EXPECT_EQ(Enter(f, *dir, here + "/cd/LUDATA/.."), here + "/cd");
        EXPECT_EQ(dir->listCount(), 2);
        // Further up, then down into the disc's folder again.
        EXPECT_EQ(Enter(f, *dir, here), here);
        EXPECT_EQ(Enter(f, *dir, "cd"), here + "/cd/LUDATA");
        // From a folder beside the tiles up to the disc's folder.
        EXPECT_EQ(Enter(f, *dir, "cd/DATA"), here + "/cd/DATA");
        EXPECT_EQ(Enter(f, *dir, "cd"), here + "/cd");
    }
}

}  // namespace
}  // namespace tv
