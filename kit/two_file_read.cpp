/*
 * Reads a source file of either type and a region file of the chosen type under one work-file
 * lock, each into newly made data sets. The form without a lock takes the lock itself and warns
 * when another read holds it. Both reads share one options object, and only the path and the work
 * file change between them. A stop in either read shows any message and leaves ok false.
 */
#include "kit/two_file_read.h"

#include "core/numform.h"
#include "kit/load.h"
#include "kit/show_status.h"

namespace tv {

std::string RasterRangeMessage(const RasterSize& s) {
    // Equal bounds on an axis, or fewer than one cell either way, refuse the raster.
    if (s.xfrom == s.xto || s.yfrom == s.yto || s.pixelx < 1 || s.pixely < 1)
        return "ラスタの座標範囲かセル数が０です（x:" + NumberText(s.xfrom) + " ～" + NumberText(s.xto) +
               ", y:" + NumberText(s.yfrom) + " ～" + NumberText(s.yto) + "）";
    return "";
}

TwoFileReadResult ReadSourceAndRegion(const TwoFileReadSettings& s) {
    WorkFileReadLock lock;
    if (!lock.ok()) {
        WarnReadBusy();
        return {};
    }
    return ReadSourceAndRegion(lock, s);
}

TwoFileReadResult ReadSourceAndRegion(const WorkFileReadLock& lock, const TwoFileReadSettings& s) {
    TwoFileReadResult r;
    FileReadOptions o;
    o.missvalue = s.missvalue;
    o.progress = s.progress;
    o.skipFigureChecks = SkipChecksOf(s.check100);
    o.rasterRefusal = RasterRangeMessage;
    if (s.vectorsOnly) o.typeRefusal = OnlyType("vector", "");

    o.path = s.sourcePath;
    o.workFile = s.sourceWork;
    auto sourceVector = std::make_shared<VectorData>();
    auto sourceRaster = std::make_shared<RasterData>();
    std::string sourceType;
    if (ShowIfStopped(ReadVectorOrRasterFile(lock, *sourceVector, *sourceRaster, o, sourceType))) return r;

    o.path = s.regionPath;
    o.workFile = s.regionWork;
    if (s.regionRaster) {
        auto d = std::make_shared<RasterData>();
        if (ShowIfStopped(ReadRasterFile(lock, *d, o))) return r;
        r.region.raster = std::move(d);
    } else {
        auto d = std::make_shared<VectorData>();
        if (ShowIfStopped(ReadVectorFile(lock, *d, o))) return r;
        r.region.vector = std::move(d);
    }
    // The source set matching the first field is kept only once the region read has succeeded.
    if (sourceType == "vector") r.source.vector = std::move(sourceVector);
    else r.source.raster = std::move(sourceRaster);
    r.regionPath = s.regionPath;
    r.ok = true;
    return r;
}

}  // namespace tv
