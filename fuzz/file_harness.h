// What the fuzz targets run on one input, shared with the unit test that
// replays the inputs that once failed (fuzz/regressions/).
//
// Each run writes the input as a file in the current folder and puts it
// through what a read button does (filecomma, checker, reader). Whatever
// reads must write a file that reads again, and from then on writing and
// reading must give the same bytes. (The first write may differ from the
// next: a text whose blanks were kept by quotes in the input is written
// without them, as every value of the system is, and reads back trimmed.)
// A failed property calls __builtin_trap(), which the fuzzer reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "core/raster_file.h"
#include "core/table_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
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

// Reads a vector file as the read button does; true when it was read.
inline bool LoadVector(const std::string& file, VectorData& d) {
    int erf = 0;
    filecomma(erf, file, "temp1.tmp");
    if (erf) return false;
    VectorSize s;
    VectorFileSize(erf, "temp1.tmp", s);
    if (erf) return false;
    FileContext ctx;  // no Check100: the figure checks run too
    VectorFileRead(erf, "temp1.tmp", d, s, ctx);
    return erf == 0;
}

inline void VectorOnce(const std::uint8_t* data, std::size_t size) {
    WriteInput("input.csv", data, size);
    VectorData d;
    if (!LoadVector("input.csv", d)) return;
    FileContext ctx;
    int erf = 0;
    VectorFileWrite(erf, "out1.csv", d, ctx);
    Require(erf == 0);
    VectorData e, f;
    Require(LoadVector("out1.csv", e));
    VectorFileWrite(erf, "out2.csv", e, ctx);
    Require(erf == 0);
    Require(LoadVector("out2.csv", f));
    VectorFileWrite(erf, "out3.csv", f, ctx);
    Require(erf == 0);
    Require(Slurp("out2.csv") == Slurp("out3.csv"));
}

inline bool LoadRaster(const std::string& file, RasterData& d) {
    int erf = 0;
    filecomma(erf, file, "temp1.tmp");
    if (erf) return false;
    RasterSize s;
    FileContext ctx;
    RasterFileSize(erf, "temp1.tmp", s, ctx);
    if (erf) return false;
    RasterFileRead(erf, "temp1.tmp", d, ctx);
    if (erf) return false;
    return true;
}

inline void RasterOnce(const std::uint8_t* data, std::size_t size) {
    WriteInput("input.csv", data, size);
    RasterData d;
    if (!LoadRaster("input.csv", d)) return;
    FileContext ctx;
    int erf = 0;
    RasterFileWrite(erf, "out1.csv", d, ctx);
    if (erf) {
        // Only a type that the checker took but the reader refused.
        Require(d.filetype != "raster");
        return;
    }
    RasterData e, f;
    Require(LoadRaster("out1.csv", e));
    RasterFileWrite(erf, "out2.csv", e, ctx);
    Require(erf == 0);
    Require(LoadRaster("out2.csv", f));
    RasterFileWrite(erf, "out3.csv", f, ctx);
    Require(erf == 0);
    Require(Slurp("out2.csv") == Slurp("out3.csv"));
}

inline void TableOnce(const std::uint8_t* data, std::size_t size) {
    WriteInput("temp1.tmp", data, size);
    VectorData d;
    int erf = 0;
    const TableMissing miss{TableMissing::Period, ""};
    TableImport(erf, "temp1.tmp", d, miss, Progress());
    if (erf) return;
    TableExport(erf, "out1.csv", d, miss, Progress());
    Require(erf == 0);
    std::string out = Slurp("out1.csv");
    for (int round = 2; round <= 3; ++round) {
        WriteInput("temp1.tmp", reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
        VectorData e;
        TableImport(erf, "temp1.tmp", e, miss, Progress());
        Require(erf == 0);
        TableExport(erf, "out2.csv", e, miss, Progress());
        Require(erf == 0);
        std::string again = Slurp("out2.csv");
        if (round == 3) Require(again == out);
        out = again;
    }
}

}  // namespace tv::fuzz
