/*
 * Reads a source and a region file into newly allocated data sets. Under one work-file lock, each
 * path is copied to its work file, and the source's kind is taken from its first field. Both files
 * are then sized and read, and the work files are deleted only when every step succeeded. Each
 * step reports through erf, and a value of 1 ends the read with ok false and no message set here.
 */
#include "spatial/two_file_read.h"

#include "core/load.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/textfile.h"

namespace tv {

std::vector<std::string> SpatialSet::names() const {
    // A raster set offers the raster's names and a vector set its attribute names 1 to valn. A set
    // with neither gives an empty list.
    if (raster) return raster->valnames();
    std::vector<std::string> n;
    if (vector)
        for (int i = 1; i <= vector->valn(); ++i) n.push_back(vector->valname(i));
    return n;
}

std::string RasterRangeMessage(const RasterSize& s) {
    // Example: xfrom 0 and xto 0, or pixelx 0, gives the refusal with both ranges shown.
    if (s.xfrom == s.xto || s.yfrom == s.yto || s.pixelx < 1 || s.pixely < 1)
        return "ラスタの座標範囲かセル数が０です（x:" + NumberText(s.xfrom) + " ～" + NumberText(s.xto) +
               ", y:" + NumberText(s.yfrom) + " ～" + NumberText(s.yto) + "）";
    return "";
}

TwoFileReadResult ReadSourceAndRegion(const TwoFileReadSettings& s) {
    TwoFileReadResult r;
    // The lock is held until return, so every exit below releases it.
    WorkFileReadLock lock;
    if (!lock.ok()) {
        r.message = "別のウィンドウでファイルを読込中です．終わってから読み込んでください";
        return r;
    }
    const std::string& sourceWork = s.sourceWork;
    const std::string& regionWork = s.regionWork;
    FileContext ctx;
    ctx.missvalue = s.missvalue;
    ctx.progress = s.progress;
    ctx.skipChecks = SkipChecksOf(s.check100);

    int erf = 0;
    filecomma(erf, s.sourcePath, sourceWork);
    if (erf == 1) return r;
    filecomma(erf, s.regionPath, regionWork);
    if (erf == 1) return r;

    std::string sourceType;
    ReadFirstField(sourceWork, sourceType);
    if (s.vectorsOnly) {
        std::string regionType;
        ReadFirstField(regionWork, regionType);
        // No message is set, so the caller only sees ok false.
        if (sourceType != "vector" || regionType != "vector") return r;
    }
    VectorSize sourceVector;
    RasterSize sourceRaster;
    if (sourceType == "vector") {
        VectorFileSize(erf, sourceWork, sourceVector);
    } else if (sourceType == "raster") {
        RasterFileSize(erf, sourceWork, sourceRaster, ctx);
        // The range is checked only after a successful size pass. A failed one falls through to
        // the erf check below.
        if (erf == 0) {
            r.message = RasterRangeMessage(sourceRaster);
            if (!r.message.empty()) return r;
        }
    } else {
        r.message = "ファイルのタイプが vector でも raster でもありません";
        return r;
    }
    if (erf == 1) return r;

    VectorSize regionVector;
    RasterSize regionRaster;
    // The region's kind comes from the setting, not from its first field.
    if (s.regionRaster) {
        RasterFileSize(erf, regionWork, regionRaster, ctx);
        if (erf == 0) {
            r.message = RasterRangeMessage(regionRaster);
            if (!r.message.empty()) return r;
        }
    } else {
        VectorFileSize(erf, regionWork, regionVector);
    }
    if (erf == 1) return r;

    if (sourceType == "vector") {
        auto d = std::make_shared<VectorData>();
        // The size found in the earlier pass is handed to the vector read.
        VectorFileRead(erf, sourceWork, *d, sourceVector, ctx);
        if (erf == 1) return r;
        r.source.vector = std::move(d);
    } else {
        auto d = std::make_shared<RasterData>();
        RasterFileRead(erf, sourceWork, *d, ctx);
        if (erf == 1) return r;
        r.source.raster = std::move(d);
    }
    if (s.regionRaster) {
        auto d = std::make_shared<RasterData>();
        RasterFileRead(erf, regionWork, *d, ctx);
        if (erf == 1) return r;
        r.region.raster = std::move(d);
    } else {
        auto d = std::make_shared<VectorData>();
        VectorFileRead(erf, regionWork, *d, regionVector, ctx);
        if (erf == 1) return r;
        r.region.vector = std::move(d);
    }
    // Reached only when every read succeeded; an earlier return leaves both work files in place.
    RemoveFile(sourceWork);
    RemoveFile(regionWork);
    r.ok = true;
    return r;
}

}  // namespace tv
