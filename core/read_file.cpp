#include "core/read_file.h"

#include <optional>
#include <stdexcept>
#include <type_traits>

#include "core/file_common.h"
#include "core/field_reader.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Reads in progress (WorkFileReadLock).
int g_reading = 0;

constexpr const char* kNeitherType = "ファイルのタイプが vector でも raster でもありません";

void RequireHeld(const WorkFileReadLock& lock) {
    if (!lock.ok()) throw std::logic_error("a file read without the work-file lock");
}

FileContext ContextOf(const FileReadOptions& o) {
    FileContext ctx;
    ctx.missvalue = o.missvalue;
    ctx.progress = o.progress;
    ctx.skipChecks = o.skipFigureChecks;
    ctx.texts = o.vectorTexts;
    return ctx;
}

FileReadStatus Read() { return FileReadStatus::Read(); }
FileReadStatus Stopped(FileReadResult result, std::string message) {
    return FileReadStatus::Stop(result, std::move(message));
}
FileReadStatus Stopped(FileReadResult result, const RunStatus& why) { return Stopped(result, why.message); }

// The first field against the caller's rules: WrongType with the refusal's
// message (which may be empty), or Read.
FileReadStatus TypeAccepted(const FileReadOptions& o, const std::string& first) {
    if (o.typeRefusal) {
        if (std::optional<std::string> refusal = o.typeRefusal(first))
            return Stopped(FileReadResult::WrongType, std::move(*refusal));
    }
    return Read();
}

// The trailing-comma free copy and, when the caller has rules for the type or
// asks for it (`wantFirst`), the test of its first field. Failed or
// WrongType; Read when the check may follow.
FileReadStatus TrimIntoWork(const FileReadOptions& o, std::string& first, bool wantFirst = false) {
    if (RunStatus copied = filecomma(o.path, o.workFile); !copied) return Stopped(FileReadResult::Failed, copied);
    if (!wantFirst && !o.typeRefusal) return Read();
    ReadFirstField(o.workFile, first);
    return TypeAccepted(o, first);
}

FileReadStatus CheckAndRead(VectorData& d, const FileReadOptions& o) {
    VectorSize size;
    const RunStatus checked =
        o.vectorCheck ? o.vectorCheck(o.workFile, size) : VectorFileSize(o.workFile, size, o.progress, o.vectorTexts);
    if (!checked) return Stopped(FileReadResult::CheckFailed, checked);
    if (RunStatus read = VectorFileRead(o.workFile, d, size, ContextOf(o)); !read)
        return Stopped(FileReadResult::Failed, read);
    return Read();
}

// The check of a raster work file and the caller's refusal of its grid;
// Read when the read may follow.
FileReadStatus CheckRaster(const FileReadOptions& o, const FileContext& ctx, RasterSize& size) {
    if (RunStatus checked = RasterFileSize(o.workFile, size, ctx); !checked)
        return Stopped(FileReadResult::CheckFailed, checked);
    if (o.rasterRefusal) {
        if (std::string refusal = o.rasterRefusal(size); !refusal.empty())
            return Stopped(FileReadResult::CheckFailed, std::move(refusal));
    }
    return Read();
}

FileReadStatus CheckAndRead(RasterData& d, const FileReadOptions& o) {
    const FileContext ctx = ContextOf(o);
    RasterSize size;
    if (FileReadStatus checked = CheckRaster(o, ctx, size); !checked) return checked;
    if (RunStatus read = RasterFileRead(o.workFile, d, ctx); !read) return Stopped(FileReadResult::Failed, read);
    return Read();
}

// After the read of either kind of file: d is emptied after a failure, and
// the work file deleted after a read.
template <class Data>
FileReadStatus Finish(Data& d, const FileReadOptions& o, const std::string& first, FileReadStatus result) {
    if (!result) {
        d.clear();
        // A read that failed before it copied the file leaves no work file.
        GiveBackWorkPath(o.workFile);
        // A raster of another type is never written back as a raster.
        if constexpr (std::is_same_v<Data, RasterData>)
            if (result.result == FileReadResult::WrongType) d.filetype = first;
        return result;
    }
    RemoveWorkPath(o.workFile);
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
// given back as the long way gives it: after the work file is written. Failed
// when the work file could not be written after all.
FileReadStatus RefuseAfterWork(const FileReadOptions& o, std::string refusal, FileReadResult result) {
    if (RunStatus copied = filecomma(o.path, o.workFile); !copied) return Stopped(FileReadResult::Failed, copied);
    return Stopped(result, std::move(refusal));
}

// The read straight from the file, without the work file: the check and the
// read each go over the file's trimmed copy as it is made (TrimmedFile).
// A failed check sends the read the long way instead (nullopt), through the
// work file, whose check then gives the message and keeps its log; so does a
// read error of the file. A fault of the read itself, like a refused grid,
// is given back after the work file is written, so that the user finds the
// work file as after any failed read. `o` loses the rules it has asked, so
// that the long way does not ask them again.
template <class Data>
std::optional<FileReadStatus> ReadDirect(Data& d, FileReadOptions& o) {
    constexpr bool kVector = std::is_same_v<Data, VectorData>;
    if constexpr (kVector)
        if (o.vectorCheck) return std::nullopt;
    const FileContext ctx = ContextOf(o);
    TrimmedFile text;
    FieldReader r;
    if (!text.open(o.path)) return std::nullopt;
    r.open(text);
    if constexpr (kVector) {
        // Nearly every file passes the check: check and read it in one pass
        // (a large one in slices on several threads), and only a file that
        // does not goes through the two.
        const unsigned threads = VectorReadThreads(text.expectedSize());
        bool read = threads > 1 && VectorCheckAndReadSlices(o.path, d, ctx, 0, threads);
        if (!read) {
            d.clear();
            read = VectorCheckAndReadText(r, text, d, ctx) && !text.failed();
        }
        if (read) {
            r.close();
            VectorFigureChecks(d, ctx);
            RemoveWorkPath(o.workFile);
            return Read();
        }
        d.clear();
        if (text.failed() || !text.open(o.path)) return std::nullopt;
        r.open(text);
    }
    std::conditional_t<kVector, VectorSize, RasterSize> size;
    std::string fault, readFault;
    // A raster is read as it is checked; a vector is read in a second pass.
    if constexpr (kVector) fault = VectorCheckText(r, o.workFile, size, o.progress, o.vectorTexts);
    else if (const unsigned threads = RasterReadThreads(text.expectedSize());
             threads <= 1 || !RasterCheckReadSlices(o.path, d, size, ctx, 0, threads))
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
        return RefuseAfterWork(o, std::move(fault), FileReadResult::Failed);
    }
    if constexpr (kVector) VectorFigureChecks(d, ctx);
    RemoveWorkPath(o.workFile);
    return Read();
}

template <class Data>
FileReadStatus ReadThrough(const WorkFileReadLock& lock, Data& d, const FileReadOptions& given) {
    RequireHeld(lock);
    NoteFileTaken(given.path);
    FileReadOptions o = given;
    o.workFile = WorkPath(o.workFile);
    std::string first;
    if (DirectAllowed(o) && (!o.typeRefusal || DirectFirstField(o.path, first))) {
        if (o.typeRefusal) {
            const std::optional<std::string> refusal = o.typeRefusal(first);
            o.typeRefusal = nullptr;
            if (refusal) {
                FileReadStatus result = RefuseAfterWork(o, std::move(*refusal), FileReadResult::WrongType);
                const bool wrongType = result.result == FileReadResult::WrongType;
                return Finish(d, o, wrongType ? first : std::string(), std::move(result));
            }
        }
        if (std::optional<FileReadStatus> direct = ReadDirect(d, o)) return std::move(*direct);
    }
    first.clear();
    FileReadStatus result = TrimIntoWork(o, first);
    if (result) result = CheckAndRead(d, o);
    return Finish(d, o, first, std::move(result));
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
    return
        [type = std::move(type), message = std::move(message)](const std::string& first) -> std::optional<std::string> {
            if (first == type) return std::nullopt;
            return message;
        };
}

FileReadStatus ReadVectorFile(const WorkFileReadLock& lock, VectorData& d, const FileReadOptions& o) {
    return ReadThrough(lock, d, o);
}

FileReadStatus ReadRasterFile(const WorkFileReadLock& lock, RasterData& d, const FileReadOptions& o) {
    return ReadThrough(lock, d, o);
}

FileReadStatus ReadVectorOrRasterFile(const WorkFileReadLock& lock, VectorData& v, RasterData& r,
                                      const FileReadOptions& given, std::string& type) {
    RequireHeld(lock);
    NoteFileTaken(given.path);
    v.clear();
    r.clear();
    type.clear();
    FileReadOptions o = given;
    o.workFile = WorkPath(o.workFile);
    std::string first;
    if (DirectAllowed(o) && DirectFirstField(o.path, first)) {
        std::optional<std::string> refusal;
        if (o.typeRefusal) refusal = o.typeRefusal(first);
        o.typeRefusal = nullptr;
        if (!refusal && first != "vector" && first != "raster") refusal = kNeitherType;
        if (refusal) {
            FileReadStatus result = RefuseAfterWork(o, std::move(*refusal), FileReadResult::WrongType);
            if (result.result == FileReadResult::WrongType) type = first;
            return result;
        }
        std::optional<FileReadStatus> direct = first == "vector" ? ReadDirect(v, o) : ReadDirect(r, o);
        if (direct) {
            type = first;
            return std::move(*direct);
        }
        v.clear();
        r.clear();
    }
    FileReadStatus result = TrimIntoWork(o, type, true);
    if (result && type != "vector" && type != "raster") result = Stopped(FileReadResult::WrongType, kNeitherType);
    if (!result) return result;
    if (type == "vector") return Finish(v, o, type, CheckAndRead(v, o));
    return Finish(r, o, type, CheckAndRead(r, o));
}

FileReadStatus StreamRasterFile(const WorkFileReadLock& lock, const FileReadOptions& given, const RasterStream& read) {
    RequireHeld(lock);
    NoteFileTaken(given.path);
    FileReadOptions o = given;
    o.workFile = WorkPath(o.workFile);
    std::string first;
    FileReadStatus result = TrimIntoWork(o, first);
    RasterSize size;
    if (result) result = CheckRaster(o, ContextOf(o), size);
    if (!result) return result;
    FieldReader r;
    if (!r.open(o.workFile)) return Stopped(FileReadResult::Failed, CannotOpenMessage(o.workFile));
    RunStatus streamed = read(r, size);
    r.close();
    if (!streamed) return Stopped(FileReadResult::Failed, streamed);
    RemoveWorkPath(o.workFile);
    return Read();
}

}  // namespace tv
