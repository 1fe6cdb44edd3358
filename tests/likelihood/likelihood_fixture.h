// Files of the likelihood tests: tables written as the user's files are
// (Shift_JIS, CR LF), and the result files read back as lines and numbers.
#pragma once

#include <string>
#include <vector>

#include "core/field_reader.h"
#include "core/numform.h"
#include "tests/core/file_fixture.h"

namespace tv::testing {

class LikelihoodTest : public FileTest {
protected:
    static void Write(const std::string& name, const std::vector<std::string>& lines) { WriteSjis(name, Crlf(lines)); }

    // The lines of a file written by the tools (CR LF after each).
    static std::vector<std::string> Lines(const std::string& name) {
        std::vector<std::string> out;
        const std::string text = ReadUtf8(name);
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t e = text.find("\r\n", at);
            if (e == std::string::npos) {
                out.push_back(text.substr(at));
                break;
            }
            out.push_back(text.substr(at, e - at));
            at = e + 2;
        }
        return out;
    }

    // The fields of a line from field `from` (0-based) on, as numbers.
    static std::vector<double> Numbers(const std::string& line, std::size_t from) {
        std::vector<double> v;
        const std::vector<std::string> f = SplitLine(line);
        for (std::size_t i = from; i < f.size(); ++i) {
            double x = 0;
            EXPECT_TRUE(StrictNumber(f[i], x)) << f[i];
            v.push_back(x);
        }
        return v;
    }
};

}  // namespace tv::testing
