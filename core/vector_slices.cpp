#include "core/vector_slices.h"

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string_view>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/file_slices.h"
#include "core/vector_figure_read.h"
#include "core/vector_header.h"
#include "platform/parallel.h"

namespace tv {

using namespace vector_detail;

namespace {

// What a pass over one slice found.
struct SliceRead {
    long long figures = 0, parts = 0, nodes = 0, width = 3;
    bool ok = false;
    bool byLines = false;       // counted line by line (CountLines): every line one usual figure
    std::exception_ptr thrown;  // given on to the caller, as the stream's read would
};

// Reads the figures of the slice [from, to) of the file into `sink`. The
// slice holds whole figures, as the whole file's read takes them, when it
// reads to its end without a fault and its last field was not a quoted one
// (which might have run on into the next slice).
template <class Sink>
void ReadSlice(const Texts& tx, SliceBuffers& b, long long from, long long to, int valn, const std::string& missvalue,
               Sink& sink, SliceRead& out) {
    try {
        TrimmedSlice& text = b.text;
        text.open(from, to);
        FieldReader& r = b.reader;
        r.open(text, 4 * kSlicePiece);
        std::string fault;
        FigureRead got;
        while (!r.eof()) {
            if (out.figures == std::numeric_limits<int>::max()) return;
            if (!ReadFigure(tx, r, sink, 1, valn, missvalue, fault, got)) return;
            ++out.figures;
            out.parts += got.parts;
            out.nodes += got.nodes;
            out.width = std::max(out.width, got.width);
        }
        out.ok = !text.failed() && !r.quoted();
    } catch (...) {
        out.ok = false;
        out.thrown = std::current_exception();
    }
}

// The bytes of a field without the blanks around it.
std::string_view Unblanked(const char* p, const char* e) {
    while (p < e && (*p == ' ' || *p == '\t')) ++p;
    while (e > p && (e[-1] == ' ' || e[-1] == '\t')) --e;
    return std::string_view(p, static_cast<std::size_t>(e - p));
}

// The counts of a slice's figures, parts and nodes taken from its lines
// without the field reader, for the usual lines: one figure each, without
// quotes or lone CRs. False at the first other line (the field reader then
// counts the slice). The read that fills the slice counts again and gives
// up where the two differ.
class LineCounter {
public:
    explicit LineCounter(int valn) : valn_(valn) {}
    // One line without its line end.
    bool line(const char* p, const char* e) {
        while (e > p && e[-1] == ',') --e;
        if (std::memchr(p, '"', static_cast<std::size_t>(e - p)) ||
            std::memchr(p, '\r', static_cast<std::size_t>(e - p)))
            return false;
        // The fields up to the count; `at` is the start of the next field,
        // null after the last one.
        const char* at = p;
        std::string_view field, type;
        auto next = [&] {
            const char* c = static_cast<const char*>(std::memchr(at, ',', static_cast<std::size_t>(e - at)));
            field = Unblanked(at, c ? c : e);
            at = c ? c + 1 : nullptr;
        };
        for (int k = 0; k < valn_ + 3; ++k) {
            if (!at) return false;
            next();
            if (k == valn_) type = field;
        }
        long long count = 0;
        const FigureKind kind = FigureKindOf(type);
        if (kind == FigureKind::Unknown || !ReadCount(field, count)) return false;
        long long width = 3;
        if (kind == FigureKind::Area || kind == FigureKind::Tree) {
            for (long long i = 0; i < count; ++i) {
                if (!at) return false;
                next();  // the role
                if (!at) return false;
                next();  // the node count
                long long n = 0;
                if (!ReadCount(field, n)) return false;
                if (n > 0) {
                    // Past the 2n coordinates.
                    for (long long c = 0; c < 2 * n; ++c) {
                        if (!at) return false;
                        const char* comma =
                            static_cast<const char*>(std::memchr(at, ',', static_cast<std::size_t>(e - at)));
                        at = comma ? comma + 1 : nullptr;
                    }
                }
                nodes += n;
                width += 2 + 2 * n;
            }
            if (at) return false;
            parts += count;
        } else {
            if (kind == FigureKind::Point && count != 1) return false;
            // 2 count coordinates after the count field, and nothing more.
            const long long rest = at ? 1 + std::count(at, e, ',') : 0;
            if (rest != 2 * count) return false;
            parts += 1;
            nodes += count;
            width += 2 * count;
        }
        ++figures;
        this->width = std::max(this->width, width);
        return true;
    }
    long long figures = 0, parts = 0, nodes = 0, width = 3;

private:
    int valn_;
};

// The bytes a scan of lines stops at: ',' 1, LF 2, CR 3, '"' 4.
inline constexpr detail::ByteClasses kLineBytes(",\n\r\"");

// Calls at(q) for each byte of [p, e) that a scan of lines stops at
// (kLineBytes), in order, until at() returns false; at() may return a
// position to go on from instead of the next byte (a CR skips its LF).
// Returns false when at() stopped it.
template <typename At>
bool ForEachLineByte(const char* p, const char* e, At&& at) {
    const char* from = p;  // bytes before this one are passed
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'),
                  quote = _mm_set1_epi8('"');
    for (; e - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto bits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, comma), _mm_cmpeq_epi8(x, lf)),
                                           _mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, quote)))));
        for (; bits; bits &= bits - 1) {
            const char* q = p + std::countr_zero(bits);
            if (q < from) continue;
            from = at(q);
            if (!from) return false;
        }
    }
#endif
    for (const char* q = std::max(p, from); q < e; ++q) {
        if (q < from || kLineBytes.is[static_cast<unsigned char>(*q)] == 0) continue;
        from = at(q);
        if (!from) return false;
    }
    return true;
}

// Counts the lines of [p, e), which ends with a LF, in one scan of their
// bytes: a point, line or polygon takes only the commas of its line; the
// rest goes to the counter's line(). False at the first line it refuses.
bool CountLineBytes(LineCounter& counter, int valn, const char* p, const char* e) {
    const char* line = p;
    long long commas = 0;
    const char *type = nullptr, *typeEnd = nullptr, *count = nullptr, *countEnd = nullptr;
    return ForEachLineByte(p, e, [&](const char* q) -> const char* {
        const unsigned char c = kLineBytes.is[static_cast<unsigned char>(*q)];
        if (c == 1) {
            ++commas;
            if (commas == valn) type = q + 1;
            else if (commas == valn + 1) typeEnd = q;
            else if (commas == valn + 2) count = q + 1;
            else if (commas == valn + 3) countEnd = q;
            return q + 1;
        }
        if (c >= 3 && !(c == 3 && q + 1 < e && q[1] == '\n')) return nullptr;
        // The line [line, end) ends here.
        const char* end = q;
        if (c == 3) ++q;
        const char* trimmed = end;
        while (trimmed > line && trimmed[-1] == ',') --trimmed;
        const long long fields = commas - (end - trimmed) + 1;
        if (fields < valn + 3 || !type || !count || count > trimmed) return nullptr;
        const FigureKind kind = FigureKindOf(Unblanked(type, typeEnd));
        if (kind == FigureKind::Area || kind == FigureKind::Tree) {
            if (!counter.line(line, end)) return nullptr;
        } else {
            long long n = 0;
            if (kind == FigureKind::Unknown ||
                !ReadCount(Unblanked(count, countEnd && countEnd < trimmed ? countEnd : trimmed), n) ||
                (kind == FigureKind::Point && n != 1) || fields != valn + 3 + 2 * n)
                return nullptr;
            ++counter.figures;
            ++counter.parts;
            counter.nodes += n;
            counter.width = std::max(counter.width, 3 + 2 * n);
        }
        line = q + 1;
        commas = 0;
        type = typeEnd = count = countEnd = nullptr;
        return q + 1;
    });
}

// The counts of the slice [from, to) by its lines (LineCounter); false when a
// line is not of the usual kind or the file cannot be read.
bool CountLines(const ReadOnlyFile& file, long long from, long long to, int valn, std::vector<char>& buf,
                SliceRead& out) {
    LineCounter counter(valn);
    if (!ForEachLineRun(
            file, from, to, buf, 0, [&](const char* p, const char* e) { return CountLineBytes(counter, valn, p, e); },
            [&](const char* p, const char* e) { return counter.line(p, e); }))
        return false;
    out.figures = counter.figures;
    out.parts = counter.parts;
    out.nodes = counter.nodes;
    out.width = counter.width;
    out.ok = true;
    out.byLines = true;
    return true;
}

// The fields of one line of the trimmed copy [p, e) (no line end, no quote):
// what a FieldReader gives for them, blanks around each field dropped.
class LineFields {
public:
    LineFields(const char* p, const char* e) : at_(p), e_(e) {}
    bool nextRaw(std::string_view& raw) {
        if (done_) return false;
        const char* c = static_cast<const char*>(std::memchr(at_, ',', static_cast<std::size_t>(e_ - at_)));
        raw = Unblanked(at_, c ? c : e_);
        if (c) at_ = c + 1;
        else done_ = true;
        return true;
    }
    // Whether every field has been taken.
    bool done() const { return done_; }

private:
    const char* at_;
    const char* e_;
    bool done_ = false;
};

// Reads the slice [from, to), whose lines CountLines took (each one figure),
// into `sink` line by line straight from the file's bytes, each line taken
// as its line of the trimmed copy: the CR before its LF and the commas at
// its end dropped. ok only when every line holds exactly one figure and no
// quote or other CR; anything else is left to the stream's read.
template <class Sink>
void ReadSliceLines(const Texts& tx, const ReadOnlyFile& file, std::vector<char>& buf, long long from, long long to,
                    int valn, const std::string& missvalue, Sink& sink, SliceRead& out) {
    try {
        std::string fault;
        FigureRead got;
        const auto take = [&](const char* p, const char* e) {
            if (e > p && e[-1] == '\r') --e;
            const auto n = static_cast<std::size_t>(e - p);
            if (std::memchr(p, '"', n) || std::memchr(p, '\r', n)) return false;
            while (e > p && e[-1] == ',') --e;
            LineFields fields(p, e);
            if (out.figures == std::numeric_limits<int>::max() ||
                !ReadFigure(tx, fields, sink, 1, valn, missvalue, fault, got) || !fields.done())
                return false;
            ++out.figures;
            out.parts += got.parts;
            out.nodes += got.nodes;
            out.width = std::max(out.width, got.width);
            return true;
        };
        if (!ForEachLine(file, from, to, buf, 0, take)) return;
        out.ok = true;
    } catch (...) {
        out.ok = false;
        out.thrown = std::current_exception();
    }
}

}  // namespace

unsigned VectorReadThreads(long long bytes) { return SliceReadThreads(bytes); }

bool VectorCheckAndReadSlices(const std::string& path, VectorData& d, const FileContext& ctx, long long sliceBytes,
                              unsigned threads) {
    d.clear();
    ReadOnlyFile file(path);
    struct stat st;
    if (file.fd() < 0 || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const long long size = st.st_size;
    if (threads == 0) threads = UsableCores();
    // About eight slices a thread, so that a thread held up by the system
    // delays the read by a small slice at most.
    if (sliceBytes <= 0) sliceBytes = std::clamp<long long>(size / (8LL * threads), 1 << 20, 8 << 20);

    // The header: the first three lines, as the read of a stream takes them.
    long long headerEnd = 0;
    for (int i = 0; i < 3; ++i) headerEnd = AfterLineFeed(file, headerEnd, size);
    long long maxline = 3;
    {
        TrimmedSlice head(file, 0, headerEnd);
        FieldReader r;
        r.open(head);
        if (!ReadHeaderLines(r, 2 * size + 2, d, maxline)) return false;
        // The figures start at the fourth line only when the header took
        // exactly the first three.
        if (!r.eof() || head.failed()) return false;
    }
    const int valn = d.valn();
    // The slices of the figures, each starting just after a LF.
    std::vector<long long> starts;
    for (long long at = headerEnd; at < size; at = AfterLineFeed(file, at + sliceBytes - 1, size)) starts.push_back(at);
    const int slices = static_cast<int>(starts.size());
    starts.push_back(size);
    const Texts& tx = TextsOrJapanese(ctx.texts);

    // First the counts of each slice, so that the tables are sized once;
    // then each slice is read straight into its own range of them.
    std::vector<SliceRead> counted(static_cast<std::size_t>(slices));
    SliceBufferPool pool(file);
    ParallelFor(0, slices - 1, threads, [&](int k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        SliceRead& c = counted[kk];
        try {
            std::unique_ptr<SliceBuffers> b = pool.take();
            if (!CountLines(file, starts[kk], starts[kk + 1], valn, b->lines, c)) {
                c = SliceRead{};
                CountSink sink;
                ReadSlice(tx, *b, starts[kk], starts[kk + 1], valn, ctx.missvalue, sink, c);
            }
            pool.give(std::move(b));
        } catch (...) {
            c.ok = false;
            c.thrown = std::current_exception();
        }
    });
    long long figures = 0, parts = 0, nodes = 0;
    std::vector<VectorData::Fill> fills;
    fills.reserve(counted.size());
    for (const SliceRead& c : counted) {
        if (c.thrown) std::rethrow_exception(c.thrown);
        if (!c.ok || c.figures == 0) return false;
        const auto f = static_cast<std::size_t>(figures), p = static_cast<std::size_t>(parts),
                   n = static_cast<std::size_t>(nodes);
        figures += c.figures;
        parts += c.parts;
        nodes += c.nodes;
        fills.emplace_back(d, f, p, n, static_cast<std::size_t>(figures), static_cast<std::size_t>(parts),
                           static_cast<std::size_t>(nodes));
    }
    if (figures > std::numeric_limits<int>::max() - 1) return false;
    d.sizeFill(static_cast<int>(figures), static_cast<std::size_t>(parts), static_cast<std::size_t>(nodes));

    // Progress by the bytes of the slices read, shown in order on this
    // thread: every percentage from the first figure's on, then 100.
    ProgressTicker ticker(ctx.progress, "", " %");
    int shown = Percent(static_cast<double>(headerEnd), static_cast<double>(size)) - 1;
    std::vector<SliceRead> filled(static_cast<std::size_t>(slices));
    std::exception_ptr thrown;
    long long width = 3;
    const bool read = ParallelOrdered(
        0, slices - 1, threads,
        [&](int k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            FillSink sink(fills[kk]);
            try {
                std::unique_ptr<SliceBuffers> b = pool.take();
                if (counted[kk].byLines)
                    ReadSliceLines(tx, file, b->lines, starts[kk], starts[kk + 1], valn, ctx.missvalue, sink,
                                   filled[kk]);
                else ReadSlice(tx, *b, starts[kk], starts[kk + 1], valn, ctx.missvalue, sink, filled[kk]);
                pool.give(std::move(b));
            } catch (...) {
                filled[kk].ok = false;
                filled[kk].thrown = std::current_exception();
            }
        },
        [&](int k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            const SliceRead& f = filled[kk];
            if (f.thrown) thrown = f.thrown;
            // The fill takes what the count took, and fits its range.
            if (!f.ok || fills[kk].overrun() || f.figures != counted[kk].figures || f.parts != counted[kk].parts ||
                f.nodes != counted[kk].nodes)
                return false;
            width = std::max(width, f.width);
            const int to = std::min(99, Percent(static_cast<double>(starts[kk + 1]), static_cast<double>(size)));
            for (int pct = shown + 1; pct <= to; ++pct) ticker.tick(pct);
            shown = std::max(shown, to);
            return true;
        });
    if (thrown) std::rethrow_exception(thrown);
    if (!read || width > std::numeric_limits<int>::max() - valn || width != maxline) {
        d.clear();
        return false;
    }
    d.finishFill(fills);
    if (figures >= 1) ticker.tick(100);
    RemoveWorkFile(kVectorLog);
    return true;
}

}  // namespace tv
