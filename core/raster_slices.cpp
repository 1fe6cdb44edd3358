#include "core/raster_slices.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/file_slices.h"
#include "core/numform.h"
#include "core/raster_header.h"
#include "core/raster_plain_rows.h"
#include "platform/parallel.h"
#include "platform/textfile.h"

namespace tv {

using namespace raster_detail;

namespace {

// A slice of the lines after the header: its bytes, its first line among
// them (0-based) and its lines, and what its read made.
struct RasterSlice {
    long long from = 0, to = 0;
    long long firstLine = 0, lines = 0;
    bool ok = false;
    TextDictionary dict;                     // the texts of its cells
    std::vector<RasterCells::Index> global;  // each one's index in d's dictionary
    std::exception_ptr thrown;
};

// The LFs in [p, e).
long long CountLineFeeds(const char* p, const char* e) {
    long long n = 0;
#if defined(__SSE2__)
    // Byte counters of up to 255 blocks, summed by _mm_sad_epu8.
    const __m128i lf = _mm_set1_epi8('\n');
    while (e - p >= 16) {
        __m128i counts = _mm_setzero_si128();
        for (int k = 0; k < 255 && e - p >= 16; ++k, p += 16)
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf));
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        n += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; p < e; ++p) n += *p == '\n';
    return n;
}

// Counts the lines of the bytes [from, to) (the last one without a LF
// counted too); false when the file cannot be read or holds a CR that does
// not end a line with a LF (a line end of its own in the trimmed copy).
bool CountRasterLines(const ReadOnlyFile& file, long long from, long long to, std::vector<char>& buf,
                      long long& lines) {
    if (buf.size() < static_cast<std::size_t>(kSlicePiece) + 1) buf.resize(static_cast<std::size_t>(kSlicePiece) + 1);
    lines = 0;
    char last = '\n';
    for (long long at = from; at < to;) {
        const long long want = std::min<long long>(to - at, kSlicePiece);
        // One byte more: a CR ending the piece is looked at with what follows it.
        const long long n = file.readAt(buf.data(), static_cast<std::size_t>(want) + (at + want < to ? 1 : 0), at);
        if (n < want) return false;
        const char* p = buf.data();
        const char* e = p + want;
        lines += CountLineFeeds(p, e);
        for (const char* cr = p;
             (cr = static_cast<const char*>(std::memchr(cr, '\r', static_cast<std::size_t>(e - cr)))); ++cr)
            if (cr + 1 >= p + n || cr[1] != '\n') return false;
        last = e[-1];
        at += want;
    }
    if (last != '\n') ++lines;
    return true;
}

// One line [p, e) of the trimmed copy (without its line end) into d: a
// name into `names`, a row into the cells (indices of the slice's own
// dictionary), a blank line after the grid. False for anything the slices
// leave to the stream. 16 bytes after e are readable.
bool TakeRasterLine(const char* p, const char* e, long long li, long long gridLines, RasterData& d, RasterSlice& out,
                    std::vector<std::string>& names, std::vector<LaterValue>& later) {
    if (li >= gridLines) return p == e;
    const int px = d.pixelx(), py = d.pixely();
    const long long j = li / (py + 1), w = li % (py + 1);
    if (w == 0) {
        // A name alone on its line, as the reader's field gives it: no
        // quote, no comma, no blank around it.
        const std::string_view name(p, static_cast<std::size_t>(e - p));
        if (name.find_first_of("\",") != std::string_view::npos) return false;
        if (!name.empty() && (name.front() == ' ' || name.front() == '\t' || name.back() == ' ' || name.back() == '\t'))
            return false;
        names[static_cast<std::size_t>(j)] = SjisToUtf8(name);
        return true;
    }
    RasterCells::Index* row =
        d.cells().indicesFrom(static_cast<std::size_t>(j * py + w - 1) * static_cast<std::size_t>(px));
    return ReadIndexRow(p, e, px, row, out.dict, later) == PlainRow::Read && later.empty();
}

// Reads the lines of one slice straight from the file's bytes, each taken
// as its line of the trimmed copy (no commas at its end, no CR before its
// LF: the count found no other CR). ok only when every line is taken.
void ReadRasterSlice(const ReadOnlyFile& file, std::vector<char>& buf, RasterData& d, long long gridLines,
                     RasterSlice& out, std::vector<std::string>& names) {
    constexpr std::size_t kPad = 16;
    if (buf.size() < 4 * static_cast<std::size_t>(kSlicePiece) + kPad)
        buf.resize(4 * static_cast<std::size_t>(kSlicePiece) + kPad);
    std::vector<LaterValue> later;
    long long li = out.firstLine, left = out.lines;
    // A line past those counted is more than the count saw.
    const auto take = [&](const char* p, const char* lf) {
        if (left == 0) return false;
        const char* e = lf > p && lf[-1] == '\r' ? lf - 1 : lf;
        while (e > p && e[-1] == ',') --e;
        --left;
        return TakeRasterLine(p, e, li++, gridLines, d, out, names, later);
    };
    out.ok = ForEachLine(file, out.from, out.to, buf, kPad, take) && left == 0;
}

}  // namespace

unsigned RasterReadThreads(long long bytes) {
    // On two cores the slices' extra pass over the file (the line count)
    // costs about what the second core saves until the file is large.
    const unsigned threads = SliceReadThreads(bytes);
    return threads == 2 && bytes < (64LL << 20) ? 1 : threads;
}

bool RasterCheckReadSlices(const std::string& path, RasterData& d, RasterSize& size, const FileContext& ctx,
                           long long sliceBytes, unsigned threads) {
    d.clear();
    ReadOnlyFile file(path);
    const long long bytes = file.regularSize();
    if (bytes <= 0) return false;
    if (threads == 0) threads = UsableCores();
    if (sliceBytes <= 0) sliceBytes = std::clamp<long long>(bytes / (8LL * threads), 1 << 20, 8 << 20);

    // The header: the first five lines, as the stream's check takes them.
    long long headerEnd = 0;
    for (int i = 0; i < 5; ++i) headerEnd = AfterLineFeed(file, headerEnd, bytes);
    Header h;
    {
        std::string raw(static_cast<std::size_t>(headerEnd), '\0');
        if (file.readAt(raw.data(), raw.size(), 0) != headerEnd || raw.find('"') != std::string::npos) return false;
        TrimmedSlice head(file, 0, headerEnd);
        FieldReader r;
        r.open(head);
        bool typeFailed = false;
        if (!ReadHeader(r, h, true, typeFailed).empty() || !ReadGrid(r, h, true).empty()) return false;
        if (!r.eof() || head.failed() || h.typeRead != "raster") return false;
    }
    const RasterSize& s = h.size;
    const double grid = static_cast<double>(s.pixelx) * s.pixely;
    if (s.valn < 1 || grid > kMaxGridCells || grid * s.valn > static_cast<double>(bytes)) return false;
    const long long gridLines = static_cast<long long>(s.valn) * (s.pixely + 1);

    std::vector<RasterSlice> slices;
    for (long long at = headerEnd; at < bytes; at = AfterLineFeed(file, at + sliceBytes - 1, bytes)) {
        slices.emplace_back();
        slices.back().from = at;
    }
    const int n = static_cast<int>(slices.size());
    if (n == 0) return false;
    for (int k = 0; k < n; ++k) slices[static_cast<std::size_t>(k)].to = k + 1 < n ? slices[k + 1].from : bytes;

    // First the lines of each slice, so that each knows where its rows go.
    SliceBufferPool pool(file);
    ParallelFor(0, n - 1, threads, [&](int k) {
        RasterSlice& sl = slices[static_cast<std::size_t>(k)];
        try {
            std::unique_ptr<SliceBuffers> b = pool.take();
            sl.ok = CountRasterLines(file, sl.from, sl.to, b->lines, sl.lines);
            pool.give(std::move(b));
        } catch (...) {
            sl.thrown = std::current_exception();
        }
    });
    long long lines = 0;
    for (RasterSlice& sl : slices) {
        if (sl.thrown) std::rethrow_exception(sl.thrown);
        if (!sl.ok) return false;
        sl.firstLine = lines;
        lines += sl.lines;
        sl.ok = false;
    }
    if (lines < gridLines) return false;

    d.dimension(s);
    d.filetype = h.typeRead;
    d.comment = h.comment;
    std::vector<std::string> names(static_cast<std::size_t>(s.valn));
    const int py = s.pixely;
    // Progress as the stream's read shows it, row by row in order on this
    // thread; each slice's texts join d's dictionary as its turn comes.
    ProgressTicker ticker(ctx.progress, "", " %");
    TextDictionary& dict = d.cells().dictionary();
    std::exception_ptr thrown;
    // The first slice is read first: its texts start every other slice's
    // dictionary, so that the indices of a grid whose texts all show early
    // need no turning afterwards.
    const auto work = [&](int k) {
        RasterSlice& sl = slices[static_cast<std::size_t>(k)];
        try {
            if (k > 0) sl.dict = slices[0].dict;
            std::unique_ptr<SliceBuffers> b = pool.take();
            ReadRasterSlice(file, b->lines, d, gridLines, sl, names);
            pool.give(std::move(b));
        } catch (...) {
            sl.ok = false;
            sl.thrown = std::current_exception();
        }
    };
    work(0);
    bool read = ParallelOrdered(
        0, n - 1, threads,
        [&](int k) {
            if (k > 0) work(k);
        },
        [&](int k) {
            RasterSlice& sl = slices[static_cast<std::size_t>(k)];
            if (sl.thrown) thrown = sl.thrown;
            if (!sl.ok) return false;
            ctx.progress.yield();
            for (long long li = sl.firstLine, e = std::min(gridLines, sl.firstLine + sl.lines); li < e; ++li) {
                const long long j = li / (py + 1), w = li % (py + 1);
                if (w == 0) continue;
                const long long row = py - w + 1;
                ticker.tick(Percent(static_cast<double>(j + 1) * py - static_cast<double>(row),
                                    static_cast<double>(py) * s.valn));
            }
            sl.global.resize(sl.dict.size());
            for (std::size_t i = 1; i < sl.dict.size(); ++i) {
                const long g = dict.intern(sl.dict.text(i));
                if (g < 0) return false;
                sl.global[i] = static_cast<RasterCells::Index>(g);
            }
            return true;
        });
    if (thrown) std::rethrow_exception(thrown);
    if (!read) {
        d.clear();
        return false;
    }
    // The slices' indices into those of the one dictionary.
    const std::size_t px = static_cast<std::size_t>(s.pixelx);
    ParallelFor(0, n - 1, threads, [&](int k) {
        const RasterSlice& sl = slices[static_cast<std::size_t>(k)];
        bool same = true;
        for (std::size_t i = 0; i < sl.global.size() && same; ++i) same = sl.global[i] == i;
        if (same) return;
        const long long from = std::min(gridLines, sl.firstLine), to = std::min(gridLines, sl.firstLine + sl.lines);
        for (long long li = from; li < to; ++li) {
            const long long j = li / (py + 1), w = li % (py + 1);
            if (w == 0) continue;
            RasterCells::Index* c = d.cells().indicesFrom(static_cast<std::size_t>(j * py + w - 1) * px);
            for (std::size_t x = 0; x < px; ++x) c[x] = sl.global[c[x]];
        }
    });
    for (int j = 1; j <= s.valn; ++j) d.setValname(j, std::move(names[static_cast<std::size_t>(j - 1)]));
    size = s;
    RemoveWorkFile(kRasterLog);
    return true;
}

}  // namespace tv
