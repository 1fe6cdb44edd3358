// Pieces the elevation importer tests share: point lines split into their
// fields, projected numbers held to reference values computed by PROJ
// (cs2cs, transverse Mercator without false origin) within 1 mm.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numform.h"

namespace tv::testing {

// A reference point: latitude, longitude and the easting and northing that
// cs2cs gives for it.
struct ProjRef {
    double lat, lon, x, y;
};

// The lines of a file written with CR LF.
inline std::vector<std::string> CrlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t e = text.find("\r\n", at);
        if (e == std::string::npos) e = text.size();
        lines.push_back(text.substr(at, e - at));
        at = e + 2;
    }
    return lines;
}

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::size_t at = 0;
    while (true) {
        std::size_t c = line.find(',', at);
        f.push_back(line.substr(at, c == std::string::npos ? std::string::npos : c - at));
        if (c == std::string::npos) break;
        at = c + 1;
    }
    return f;
}

// A coordinate field in the print form (a blank or minus, the number, a
// blank) within 1 mm of the reference.
inline void ExpectCoordinate(const std::string& field, double want) {
    SCOPED_TRACE(field);
    ASSERT_GE(field.size(), 3u);
    EXPECT_EQ(field.back(), ' ');
    EXPECT_TRUE(field.front() == ' ' || field.front() == '-');
    double v = 0;
    ASSERT_TRUE(StrictNumber(field, v));
    EXPECT_NEAR(v, want, 1e-3);
}

// The fields of a point line: the fixed texts exactly, x and y against the
// reference.
inline void ExpectPoint(const std::string& line, const std::vector<std::string>& fixed, const ProjRef& ref) {
    SCOPED_TRACE(line);
    const std::vector<std::string> f = Fields(line);
    ASSERT_EQ(f.size(), fixed.size() + 2);
    for (std::size_t k = 0; k < fixed.size(); ++k) EXPECT_EQ(f[k], fixed[k]);
    ExpectCoordinate(f[fixed.size()], ref.x);
    ExpectCoordinate(f[fixed.size() + 1], ref.y);
}

}  // namespace tv::testing
