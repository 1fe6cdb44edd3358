// What the fuzz target of the number texts runs on one input, shared with the
// unit test that replays the inputs that once failed (fuzz/regressions/number/).
//
// The first 8 bytes are taken as a double. A finite one is written in every
// form (NumberText, NumberPrint, PlainText) and each text must read back
// (StrictNumber, CoordinateNumber) as a finite double within the rounding of
// 15 significant digits, which writes the same text again; a single-precision
// text reads back finite as well. A double that is not finite must be refused
// by the vector writer before it writes. The whole input is also read as a
// text: a finite number read from it writes a text that reads back stably,
// and a text the writers refuse as a number that is not finite
// (NonFiniteNumberText) is taken by no number reader.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/numform.h"
#include "core/vector_data.h"
#include "core/vector_file.h"
#include "fuzz/file_harness.h"

namespace tv::fuzz {

// The text reads back as a finite double near v whose text is `text` again.
inline void ReadsBack(const std::string& text, double v, const std::string& canonical) {
    double back = 0;
    Require(StrictNumber(text, back));
    Require(std::isfinite(back));
    Require(NumberText(back) == canonical);
    Require(std::fabs(back - v) <= std::fabs(v) * 1e-14);
    double coordinate = 0;
    Require(CoordinateNumber(text, coordinate) && coordinate == back);
}

inline void NumberOnce(const std::uint8_t* data, std::size_t size) {
    if (size >= sizeof(double)) {
        double v = 0;
        std::memcpy(&v, data, sizeof v);
        if (std::isfinite(v)) {
            const std::string canonical = NumberText(v);
            ReadsBack(canonical, v, canonical);
            ReadsBack(NumberPrint(v), v, canonical);
            ReadsBack(PlainText(v), v, canonical);
            const float f = static_cast<float>(v);
            if (std::isfinite(f)) {
                double single = 0;
                Require(StrictNumber(NumberTextSingle(f), single) && std::isfinite(single));
            }
        }
        // The writer takes the coordinate exactly when it is finite.
        VectorData d;
        d.setHeader(VectorData::StandardHeader({"v"}, 5), 1);
        const int j = d.addFigure("point", "p");
        d.setVal(j, 1, NumberText(v));
        d.addPart("");
        d.addNode(v, 0);
        Require(VectorWriteFault(d).empty() == std::isfinite(v));
    }
    double w = 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A text the writers refuse as a number that is not finite is one that
    // no number reader takes.
    if (NonFiniteNumberText(text)) {
        double c = 0;
        Require(!StrictNumber(text, w) && !CoordinateNumber(text, c));
    }
    if (StrictNumber(text, w) && std::isfinite(w)) {
        const std::string canonical = NumberText(w);
        ReadsBack(canonical, w, canonical);
    }
}

}  // namespace tv::fuzz
