#include "core/read_file.h"

#include <optional>
#include <stdexcept>
#include <type_traits>

#include "core/file_common.h"
#include "core/field_reader.h"
#include "core/numform.h"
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

// The check of a raster work file and the caller's refusal of its grid;
// Read when the read may follow.
FileReadResult CheckRaster(const FileReadOptions& o, const FileContext& ctx, RasterSize& size) {
    int erf = 0;
    RasterFileSize(erf, o.workFile, size, ctx);
    if (erf == 1) return FileReadResult::CheckFailed;
    if (o.rasterRefusal) {
        if (std::string refusal = o.rasterRefusal(size); !refusal.empty()) {
            WarningBox(refusal);
            return FileReadResult::CheckFailed;
        }
    }
    return FileReadResult::Read;
}

FileReadResult CheckAndRead(RasterData& d, const FileReadOptions& o) {
    const FileContext ctx = ContextOf(o);
    RasterSize size;
    if (const FileReadResult checked = CheckRaster(o, ctx, size); checked != FileReadResult::Read) return checked;
    int erf = 0;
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

// The first field of the file's trimmed copy; false when it cannot be read.
bool DirectFirstField(const std::string& path, std::string& first) {
    TrimmedFile text;
    if (!text.open(path)) return false;
    FieldReader r;
    r.open(text);
    r.next(first);
    return !text.failed();
}

// Whether the read may go straight from the file: a source that is not a
// work file, and a work file that could be written.
bool DirectAllowed(const FileReadOptions& o) {
    if (IsWorkFile(o.path, o.workFile)) return false;
    TextWriter probe;
    if (!probe.open(o.workFile)) return false;
    probe.abandon();
    return true;
}

// A refusal that the direct read met (of the type, or of a raster's grid),
// told as the long way tells it: after the work file is written. Failed
// when the work file could not be written after all (told).
FileReadResult RefuseAfterWork(const FileReadOptions& o, const std::string& refusal, FileReadResult result) {
    int erf = 0;
    filecomma(erf, o.path, o.workFile);
    if (erf == 1) return FileReadResult::Failed;
    if (!refusal.empty()) WarningBox(refusal);
    return result;
}

// The read straight from the file, without the work file: the check and the
// read each go over the file's trimmed copy as it is made (TrimmedFile).
// A failed check sends the read the long way instead (nullopt), which tells
// it as always; so does a read error of the file. A fault of the read itself,
// like a refused grid, is told after the work file is written, for the user
// to look at as after any failed read. `o` loses the rules it has asked, so
// that the long way does not ask them again.
template <class Data>
std::optional<FileReadResult> ReadDirect(Data& d, FileReadOptions& o) {
    constexpr bool kVector = std::is_same_v<Data, VectorData>;
    if constexpr (kVector)
        if (o.vectorCheck) return std::nullopt;
    const FileContext ctx = ContextOf(o);
    TrimmedFile text;
    FieldReader r;
    if (!text.open(o.path)) return std::nullopt;
    r.open(text);
    if constexpr (kVector) {
        // Nearly every file passes the check: check and read it in one pass,
        // and only a file that does not goes through the two.
        if (VectorCheckAndReadText(r, text, d, ctx)) {
            r.close();
            if (!text.failed()) {
                VectorFigureChecks(d, ctx);
                RemoveFile(o.workFile);
                return FileReadResult::Read;
            }
        }
        d.clear();
        if (text.failed() || !text.open(o.path)) return std::nullopt;
        r.open(text);
    }
    std::conditional_t<kVector, VectorSize, RasterSize> size;
    std::string fault, readFault;
    // A raster is read as it is checked; a vector is read in a second pass.
    if constexpr (kVector)
        fault = VectorCheckText(r, o.workFile, size);
    else
        fault = RasterCheckReadText(r, o.workFile, size, d, readFault, ctx);
    if (!fault.empty() || text.failed()) {
        d.clear();
        return std::nullopt;
    }
    if constexpr (!kVector) {
        if (o.rasterRefusal) {
            const std::string refusal = o.rasterRefusal(size);
            o.rasterRefusal = nullptr;
            if (!refusal.empty()) {
                d.clear();
                return RefuseAfterWork(o, refusal, FileReadResult::CheckFailed);
            }
        }
    }
    if constexpr (kVector) {
        if (!text.open(o.path)) return std::nullopt;
        r.open(text);
        fault = VectorReadText(r, d, size, ctx);
    } else {
        fault = readFault;
    }
    r.close();
    if (text.failed()) {
        d.clear();
        return std::nullopt;
    }
    if (!fault.empty()) {
        d.clear();
        int erf = 0;
        filecomma(erf, o.path, o.workFile);
        if (erf == 0) WarningBox(fault);
        return FileReadResult::Failed;
    }
    if constexpr (kVector) VectorFigureChecks(d, ctx);
    RemoveFile(o.workFile);
    return FileReadResult::Read;
}

template <class Data>
FileReadResult ReadThrough(const WorkFileReadLock& lock, Data& d, const FileReadOptions& given) {
    RequireHeld(lock);
    FileReadOptions o = given;
    std::string first;
    if (DirectAllowed(o) && (!o.typeRefusal || DirectFirstField(o.path, first))) {
        if (o.typeRefusal) {
            const std::optional<std::string> refusal = o.typeRefusal(first);
            o.typeRefusal = nullptr;
            if (refusal) {
                const FileReadResult result = RefuseAfterWork(o, *refusal, FileReadResult::WrongType);
                return Finish(d, o, result == FileReadResult::WrongType ? first : std::string(), result);
            }
        }
        if (const std::optional<FileReadResult> direct = ReadDirect(d, o)) return *direct;
    }
    first.clear();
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
                                      const FileReadOptions& given, std::string& type) {
    RequireHeld(lock);
    v.clear();
    r.clear();
    type.clear();
    FileReadOptions o = given;
    std::string first;
    if (DirectAllowed(o) && DirectFirstField(o.path, first)) {
        std::optional<std::string> refusal;
        if (o.typeRefusal) refusal = o.typeRefusal(first);
        o.typeRefusal = nullptr;
        if (!refusal && first != "vector" && first != "raster")
            refusal = "ファイルのタイプが vector でも raster でもありません";
        if (refusal) {
            const FileReadResult result = RefuseAfterWork(o, *refusal, FileReadResult::WrongType);
            if (result == FileReadResult::WrongType) type = first;
            return result;
        }
        const std::optional<FileReadResult> direct = first == "vector" ? ReadDirect(v, o) : ReadDirect(r, o);
        if (direct) {
            type = first;
            return *direct;
        }
        v.clear();
        r.clear();
    }
    FileReadResult result = TrimIntoWork(o, type, true);
    if (result == FileReadResult::Read && type != "vector" && type != "raster") {
        WarningBox("ファイルのタイプが vector でも raster でもありません");
        result = FileReadResult::WrongType;
    }
    if (result != FileReadResult::Read) return result;
    if (type == "vector") return Finish(v, o, type, CheckAndRead(v, o));
    return Finish(r, o, type, CheckAndRead(r, o));
}

FileReadResult StreamRasterFile(const WorkFileReadLock& lock, const FileReadOptions& o, const RasterStream& read) {
    RequireHeld(lock);
    std::string first;
    FileReadResult result = TrimIntoWork(o, first);
    RasterSize size;
    if (result == FileReadResult::Read) result = CheckRaster(o, ContextOf(o), size);
    if (result != FileReadResult::Read) return result;
    FieldReader r;
    if (!r.open(o.workFile)) {
        WarningBox(CannotOpenMessage(o.workFile));
        return FileReadResult::Failed;
    }
    const bool ok = read(r, size);
    r.close();
    if (!ok) return FileReadResult::Failed;
    RemoveFile(o.workFile);
    return FileReadResult::Read;
}

}  // namespace tv
