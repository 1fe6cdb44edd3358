// Replays every input that the fuzz targets once failed on (fuzz/regressions/
// <kind>/) and their seeds (fuzz/seeds/<kind>/): each must run through the
// routines and their write-read properties cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_fixture.h"
#include "fuzz/file_harness.h"
#include "fuzz/number_harness.h"

namespace tv {
namespace {

class FuzzRegressionTest : public testing::FileTest {
protected:
    template <typename Fn>
    void ReplayAll(const std::string& kind, Fn fn) {
        for (const char* set : {"regressions", "seeds"}) {
            const std::filesystem::path dir = std::filesystem::path(TOVELARI_TEST_DATA) / "../../fuzz" / set / kind;
            int n = 0;
            for (const auto& e : std::filesystem::directory_iterator(dir)) {
                const std::string bytes = ReadRaw(e.path().string());
                SCOPED_TRACE(e.path().string());
                fn(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
                ++n;
            }
            EXPECT_GT(n, 0) << set;
        }
    }
};

TEST_F(FuzzRegressionTest, Vector) { ReplayAll("vector", fuzz::VectorOnce); }
TEST_F(FuzzRegressionTest, Raster) { ReplayAll("raster", fuzz::RasterOnce); }
TEST_F(FuzzRegressionTest, Table) { ReplayAll("table", fuzz::TableOnce); }
TEST_F(FuzzRegressionTest, Number) { ReplayAll("number", fuzz::NumberOnce); }

}  // namespace
}  // namespace tv
