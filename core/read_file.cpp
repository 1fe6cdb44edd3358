#include "core/read_file.h"

#include <optional>
#include <stdexcept>
#include <type_traits>

#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Reads in progress (WorkFileReadLock).
int g_reading = 0;

void RequireHeld(const WorkFileReadLock& lock) {
    if (!lock.ok()) throw std::logic_error("a file read without the work-file lock");
}

FileContext ContextOf(const FileReadOptions& o) {
    FileContext ctx;
    ctx.missvalue = o.missvalue;
    ctx.progress = o.progress;
    ctx.skipChecks = o.skipFigureChecks;
    return ctx;
}

// The first field against the caller's rules, after the message of a refusal.
bool TypeAccepted(const FileReadOptions& o, const std::string& first) {
    if (o.typeRefusal) {
        if (std::optional<std::string> refusal = o.typeRefusal(first)) {
            if (!refusal->empty()) WarningBox(*refusal);
            return false;
        }
    }
    return true;
}

// The trailing-comma free copy and, when the caller has rules for the type or
// asks for it (`wantFirst`), the test of its first field. Failed or WrongType
// after a message; Read when the check may follow.
FileReadResult TrimIntoWork(const FileReadOptions& o, std::string& first, bool wantFirst = false) {
    int erf = 0;
    filecomma(erf, o.path, o.workFile);
    if (erf == 1) return FileReadResult::Failed;
    if (!wantFirst && !o.typeRefusal) return FileReadResult::Read;
    ReadFirstField(o.workFile, first);
    return TypeAccepted(o, first) ? FileReadResult::Read : FileReadResult::WrongType;
}

FileReadResult CheckAndRead(VectorData& d, const FileReadOptions& o) {
    int erf = 0;
    VectorSize size;
    if (o.vectorCheck) o.vectorCheck(erf, o.workFile, size);
    else VectorFileSize(erf, o.workFile, size);
    if (erf == 1) return FileReadResult::CheckFailed;
    VectorFileRead(erf, o.workFile, d, size, ContextOf(o));
    return erf == 1 ? FileReadResult::Failed : FileReadResult::Read;
}

FileReadResult CheckAndRead(RasterData& d, const FileReadOptions& o) {
    int erf = 0;
    const FileContext ctx = ContextOf(o);
    RasterSize size;
    RasterFileSize(erf, o.workFile, size, ctx);
    if (erf == 1) return FileReadResult::CheckFailed;
    if (o.rasterRefusal) {
        if (std::string refusal = o.rasterRefusal(size); !refusal.empty()) {
            WarningBox(refusal);
            return FileReadResult::CheckFailed;
        }
    }
    RasterFileRead(erf, o.workFile, d, ctx);
    return erf == 1 ? FileReadResult::Failed : FileReadResult::Read;
}

// After the read of either kind of file: d is emptied after a failure, and
// the work file deleted after a read.
template <class Data>
FileReadResult Finish(Data& d, const FileReadOptions& o, const std::string& first, FileReadResult result) {
    if (result != FileReadResult::Read) {
        d.clear();
        // A raster of another type is never written back as a raster.
        if constexpr (std::is_same_v<Data, RasterData>)
            if (result == FileReadResult::WrongType) d.filetype = first;
        return result;
    }
    RemoveFile(o.workFile);
    return result;
}

template <class Data>
FileReadResult ReadThrough(const WorkFileReadLock& lock, Data& d, const FileReadOptions& o) {
    RequireHeld(lock);
    std::string first;
    FileReadResult result = TrimIntoWork(o, first);
    if (result == FileReadResult::Read) result = CheckAndRead(d, o);
    return Finish(d, o, first, result);
}

}  // namespace

WorkFileReadLock::WorkFileReadLock() : ok_(g_reading == 0) {
    if (ok_) ++g_reading;
}

WorkFileReadLock::~WorkFileReadLock() {
    if (ok_) --g_reading;
}

TypeRule OnlyType(std::string type) {
    std::string message = "ファイルのタイプが" + type + "ではありません";
    return OnlyType(std::move(type), std::move(message));
}

TypeRule OnlyType(std::string type, std::string message) {
    return [type = std::move(type), message = std::move(message)](const std::string& first) -> std::optional<std::string> {
        if (first == type) return std::nullopt;
        return message;
    };
}

void WarnReadBusy() { WarningBox("別のウィンドウでファイルを読込中です．終わってから読み込んでください"); }

FileReadResult ReadVectorFile(const WorkFileReadLock& lock, VectorData& d, const FileReadOptions& o) {
    return ReadThrough(lock, d, o);
}

FileReadResult ReadRasterFile(const WorkFileReadLock& lock, RasterData& d, const FileReadOptions& o) {
    return ReadThrough(lock, d, o);
}

FileReadResult ReadVectorOrRasterFile(const WorkFileReadLock& lock, VectorData& v, RasterData& r,
                                      const FileReadOptions& o, std::string& type) {
    RequireHeld(lock);
    v.clear();
    r.clear();
    type.clear();
    FileReadResult result = TrimIntoWork(o, type, true);
    if (result == FileReadResult::Read && type != "vector" && type != "raster") {
        WarningBox("ファイルのタイプが vector でも raster でもありません");
        result = FileReadResult::WrongType;
    }
    if (result != FileReadResult::Read) return result;
    if (type == "vector") return Finish(v, o, type, CheckAndRead(v, o));
    return Finish(r, o, type, CheckAndRead(r, o));
}

}  // namespace tv
