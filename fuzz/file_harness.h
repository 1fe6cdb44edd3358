// What the fuzz targets run on one input, shared with the unit test that
// replays the inputs that once failed (fuzz/regressions/).
//
// Each run writes the input as a file in the current folder and puts it
// through what a read button does (ReadVectorFile, ReadRasterFile). Whatever
// reads must write a file that reads again, and from then on writing and
// reading must give the same bytes. (The first write may differ from the
// next: a text whose blanks were kept by quotes in the input is written
// without them, as every value of the system is, and reads back trimmed.)
// The first write keeps every field of the input (SameFields): the same
// bytes, or the same number in the system's form, or a missing value either
// way. The one write that may be refused is that of data holding the text of
// a number that is not finite in a numeric variable ("nan", "1e999"): the
// readers take any text there, the writers write no such number. A failed
// property calls __builtin_trap(), which the fuzzer reports.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/field_reader.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/read_file.h"
#include "core/table_file.h"
#include "core/vector_file.h"
#include "core/vector_write.h"
#include "platform/textfile.h"

namespace tv::fuzz {

inline void WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string Slurp(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void Require(bool ok) {
    if (!ok) __builtin_trap();
}

// The raw fields of a file, blanks around them dropped.
inline std::vector<std::string> RawFields(const std::string& file) {
    std::vector<std::string> out;
    FieldReader r;
    if (!r.open(file)) return out;
    std::string_view raw;
    while (r.nextRaw(raw)) {
        while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) raw.remove_prefix(1);
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) raw.remove_suffix(1);
        out.emplace_back(raw);
    }
    return out;
}

// Whether the writer kept input field `in` as `out`. Line ends inside a text
// become blanks (a header name is written on one line); a keyword may change
// its case.
inline bool SameField(const std::string& in, const std::string& out, bool keyword) {
    if (in == out) return true;
    auto missing = [](const std::string& f) { return f.empty() || f == "null"; };
    if (missing(in) && missing(out)) return true;
    if (keyword && AsciiLower(in) == AsciiLower(out)) return true;
    std::string flat = in;
    for (char& c : flat)
        if (c == '\r' || c == '\n') c = ' ';
    while (!flat.empty() && flat.back() == ' ') flat.pop_back();
    while (!flat.empty() && flat.front() == ' ') flat.erase(0, 1);
    if (flat == out) return true;
    double a = 0, b = 0;
    return CoordinateNumber(in, a) && StrictNumber(out, b) && NumberPrint(a) == NumberPrint(b);
}

// The first write against the (trailing-comma free) input: field for field
// the same, except that blank fields after the input's last one may go.
inline bool SameFields(const std::string& input, const std::string& written, const std::vector<int>& keywords) {
    int erf = 0;
    erf = filecomma(written, "written.tmp") ? 0 : 1;
    if (erf) return false;
    const std::vector<std::string> in = RawFields(input), out = RawFields("written.tmp");
    if (in.size() < out.size()) return false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (i >= out.size()) {
            if (!in[i].empty()) return false;
            continue;
        }
        const bool keyword = std::find(keywords.begin(), keywords.end(), static_cast<int>(i)) != keywords.end();
        if (!SameField(in[i], out[i], keyword)) return false;
    }
    return true;
}

// Reads a file as the read button does; true when it was read. No skip
// query: the figure checks run too.
inline bool LoadVector(const std::string& file, VectorData& d) {
    WorkFileReadLock lock;
    FileReadOptions o;
    o.path = file;
    return ReadVectorFile(lock, d, o).result == FileReadResult::Read;
}

// The input without its trailing commas, as the reader saw it.
inline std::string Trimmed(const std::string& file) {
    int erf = 0;
    erf = filecomma(file, "trimmed.tmp") ? 0 : 1;
    Require(erf == 0);
    return "trimmed.tmp";
}

// Whether a numeric cell of d holds the text of a number that is not finite,
// which the raster writer refuses.
inline bool HoldsNonFiniteCell(const RasterData& d) {
    for (int v = 1; v <= d.valn(); ++v) {
        if (IsTextVariable(d.valname(v))) continue;
        for (int row = 1; row <= d.pixely(); ++row)
            for (int c = 1; c <= d.pixelx(); ++c)
                if (NonFiniteNumberText(d.val(v, row, c))) return true;
    }
    return false;
}

// Whether a figure of d holds the text of a number that is not finite in a
// numeric variable, which the vector and table writers refuse.
inline bool HoldsNonFiniteValue(const VectorData& d) { return !AttributeValuesFault(d).empty(); }

inline void VectorOnce(const std::uint8_t* data, std::size_t size) {
    WriteInput("input.csv", data, size);
    // The read in slices of a line or so each, on two threads: it may leave
    // a file to the stream, but what it reads is what the windows read.
    VectorData sliced;
    const bool slicedOk = VectorCheckAndReadSlices("input.csv", sliced, FileContext{}, 1, 2);
    VectorData d;
    const bool ok = LoadVector("input.csv", d);
    Require(ok || !slicedOk);
    if (!ok) return;
    FileContext ctx;
    int erf = 0;
    erf = VectorFileWrite("out1.csv", d, ctx) ? 0 : 1;
    if (erf) {
        Require(HoldsNonFiniteValue(d));
        return;
    }
    if (slicedOk) {
        Require(static_cast<bool>(VectorFileWrite("sliced.csv", sliced, ctx)));
        Require(Slurp("sliced.csv") == Slurp("out1.csv"));
    }
    Require(SameFields(Trimmed("input.csv"), "out1.csv", {}));
    VectorData e, f;
    Require(LoadVector("out1.csv", e));
    erf = VectorFileWrite("out2.csv", e, ctx) ? 0 : 1;
    Require(erf == 0);
    Require(LoadVector("out2.csv", f));
    erf = VectorFileWrite("out3.csv", f, ctx) ? 0 : 1;
    Require(erf == 0);
    Require(Slurp("out2.csv") == Slurp("out3.csv"));
}

inline bool LoadRaster(const std::string& file, RasterData& d) {
    WorkFileReadLock lock;
    FileReadOptions o;
    o.path = file;
    return ReadRasterFile(lock, d, o).result == FileReadResult::Read;
}

inline void RasterOnce(const std::uint8_t* data, std::size_t size) {
    WriteInput("input.csv", data, size);
    // The read in slices of a line or so each, on two threads: it may leave
    // a file to the stream, but what it reads is what the windows read.
    RasterData sliced;
    RasterSize slicedSize;
    const bool slicedOk = RasterCheckReadSlices("input.csv", sliced, slicedSize, FileContext{}, 1, 2);
    RasterData d;
    const bool ok = LoadRaster("input.csv", d);
    Require(ok || !slicedOk);
    if (!ok) return;
    FileContext ctx;
    int erf = 0;
    erf = RasterFileWrite("out1.csv", d, ctx) ? 0 : 1;
    if (erf) {
        // Only a type that the checker took but the reader refused, or a
        // number that is not finite.
        Require(d.filetype != "raster" || HoldsNonFiniteCell(d));
        return;
    }
    if (slicedOk) {
        Require(static_cast<bool>(RasterFileWrite("sliced.csv", sliced, ctx)));
        Require(Slurp("sliced.csv") == Slurp("out1.csv"));
    }
    // The keywords "variables", "x" and "y", which the checker takes in any case.
    Require(SameFields(Trimmed("input.csv"), "out1.csv", {2, 4, 8}));
    RasterData e, f;
    Require(LoadRaster("out1.csv", e));
    erf = RasterFileWrite("out2.csv", e, ctx) ? 0 : 1;
    Require(erf == 0);
    Require(LoadRaster("out2.csv", f));
    erf = RasterFileWrite("out3.csv", f, ctx) ? 0 : 1;
    Require(erf == 0);
    Require(Slurp("out2.csv") == Slurp("out3.csv"));
}

inline void TableOnce(const std::uint8_t* data, std::size_t size) {
    WriteInput("temp1.tmp", data, size);
    VectorData d;
    int erf = 0;
    const TableMissing miss{TableMissing::Period, ""};
    erf = TableImport("temp1.tmp", d, miss, Feedback()) ? 0 : 1;
    if (erf) return;
    erf = TableExport("out1.csv", d, miss, Feedback()) ? 0 : 1;
    if (erf) {
        Require(HoldsNonFiniteValue(d));
        return;
    }
    std::string out = Slurp("out1.csv");
    for (int round = 2; round <= 3; ++round) {
        WriteInput("temp1.tmp", reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
        VectorData e;
        erf = TableImport("temp1.tmp", e, miss, Feedback()) ? 0 : 1;
        Require(erf == 0);
        erf = TableExport("out2.csv", e, miss, Feedback()) ? 0 : 1;
        Require(erf == 0);
        std::string again = Slurp("out2.csv");
        if (round == 3) Require(again == out);
        out = again;
    }
}

}  // namespace tv::fuzz
