#include "spatial/two_file_read.h"

#include "core/load.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/textfile.h"

namespace tv {

namespace {

constexpr const char* kSourceWork = "temp1.tmp";
constexpr const char* kRegionWork = "temp2.tmp";

}  // namespace

std::vector<std::string> SpatialSet::names() const {
    if (raster) return raster->valnames();
    std::vector<std::string> n;
    if (vector)
        for (int i = 1; i <= vector->valn(); ++i) n.push_back(vector->valname(i));
    return n;
}

std::string RasterRangeMessage(const RasterSize& s) {
    if (s.xfrom == s.xto || s.yfrom == s.yto || s.pixelx < 1 || s.pixely < 1)
        return "ラスタの座標範囲かセル数が０です（x:" + NumberText(s.xfrom) + " ～" + NumberText(s.xto) +
               ", y:" + NumberText(s.yfrom) + " ～" + NumberText(s.yto) + "）";
    return "";
}

TwoFileReadResult ReadSourceAndRegion(const TwoFileReadSettings& s) {
    TwoFileReadResult r;
    WorkFileReadLock lock;
    if (!lock.ok()) {
        r.message = "別のウィンドウでファイルを読込中です．終わってから読み込んでください";
        return r;
    }
    FileContext ctx;
    ctx.missvalue = s.missvalue;
    ctx.progress = s.progress;
    ctx.check100 = s.check100;

    int erf = 0;
    filecomma(erf, s.sourcePath, kSourceWork);
    if (erf == 1) return r;
    filecomma(erf, s.regionPath, kRegionWork);
    if (erf == 1) return r;

    std::string sourceType;
    ReadFirstField(kSourceWork, sourceType);
    VectorSize sourceVector;
    RasterSize sourceRaster;
    if (sourceType == "vector") {
        VectorFileSize(erf, kSourceWork, sourceVector);
    } else if (sourceType == "raster") {
        RasterFileSize(erf, kSourceWork, sourceRaster, ctx);
        if (erf == 0) {
            r.message = RasterRangeMessage(sourceRaster);
            if (!r.message.empty()) return r;
        }
    } else {
        r.message = "集計元ファイルのタイプが正しくありません（vector か raster）";
        return r;
    }
    if (erf == 1) return r;

    VectorSize regionVector;
    RasterSize regionRaster;
    if (s.regionRaster) {
        RasterFileSize(erf, kRegionWork, regionRaster, ctx);
        if (erf == 0) {
            r.message = RasterRangeMessage(regionRaster);
            if (!r.message.empty()) return r;
        }
    } else {
        VectorFileSize(erf, kRegionWork, regionVector);
    }
    if (erf == 1) return r;

    if (sourceType == "vector") {
        auto d = std::make_shared<VectorData>();
        VectorFileRead(erf, kSourceWork, *d, sourceVector, ctx);
        if (erf == 1) return r;
        r.source.vector = std::move(d);
    } else {
        auto d = std::make_shared<RasterData>();
        RasterFileRead(erf, kSourceWork, *d, ctx);
        if (erf == 1) return r;
        r.source.raster = std::move(d);
    }
    if (s.regionRaster) {
        auto d = std::make_shared<RasterData>();
        RasterFileRead(erf, kRegionWork, *d, ctx);
        if (erf == 1) return r;
        r.region.raster = std::move(d);
    } else {
        auto d = std::make_shared<VectorData>();
        VectorFileRead(erf, kRegionWork, *d, regionVector, ctx);
        if (erf == 1) return r;
        r.region.vector = std::move(d);
    }
    RemoveFile(kSourceWork);
    RemoveFile(kRegionWork);
    r.ok = true;
    return r;
}

}  // namespace tv
