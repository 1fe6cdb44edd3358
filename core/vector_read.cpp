#include "core/vector_read.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <unordered_set>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/large_pages.h"
#include "core/numform.h"
#include "core/vector_figure_read.h"
#include "core/vector_header.h"
#include "core/xross.h"
#include "platform/textfile.h"

namespace tv {

using namespace vector_detail;

namespace {

// Shows the read's progress by the bytes read, of a total that may be
// revised as the read goes, at the figure starts where the percentage may
// have changed and about every 64 kB between (each time yielding as a tick
// does): the texts a tick at every figure shows, never falling, 100 only at
// the end.
class ByteProgress {
public:
    explicit ByteProgress(const Feedback& p) : ticker_(p, "", " %") {}
    void setTotal(long long total) {
        total_ = std::max(1LL, total);
        next_ = 0;
    }
    void at(long long pos) {
        if (pos < next_) return;
        pct_ = std::max(pct_, std::min(99, Percent(static_cast<double>(pos), static_cast<double>(total_))));
        ticker_.tick(pct_);
        // The first byte of the next percentage, less a little for rounding.
        const long long nextPct =
            static_cast<long long>(std::floor((pct_ + 1.0) * static_cast<double>(total_) / 100)) - 2;
        next_ = std::max(pos + 1, std::min(nextPct, pos + (1 << 16)));
    }
    void finish() { ticker_.tick(100); }

private:
    ProgressTicker ticker_;
    long long total_ = 1;
    long long next_ = 0;
    int pct_ = 0;
};

// True when two edges of the figure's rings cross, other than an edge with
// itself and with its two neighbours on the same ring.
bool RingsCross(const VectorData& d, int j) {
    const int parts = d.noden(j);
    struct Ring {
        std::span<const double> x, y;
    };
    std::vector<Ring> rings;
    rings.reserve(static_cast<std::size_t>(parts));
    for (int i = 1; i <= parts; ++i) rings.push_back({d.partX(j, i), d.partY(j, i)});
    // The test is symmetric, so every unordered pair of edges is tested once.
    for (std::size_t p = 0; p < rings.size(); ++p) {
        const Ring& P = rings[p];
        const std::size_t np = P.x.size();
        for (std::size_t a = 0; a < np; ++a) {
            const std::size_t a2 = a + 1 == np ? 0 : a + 1;
            const double xa1 = P.x[a], ya1 = P.y[a], xa2 = P.x[a2], ya2 = P.y[a2];
            for (std::size_t q = p; q < rings.size(); ++q) {
                const Ring& Q = rings[q];
                const std::size_t nq = Q.x.size();
                for (std::size_t l = (q == p ? a + 1 : 0); l < nq; ++l) {
                    if (q == p) {
                        // Neighbours round the ring: l == a + 1, or a == 0
                        // and l is the last edge.
                        if (l == a + 1 || (a == 0 && l + 1 == nq)) continue;
                    }
                    const std::size_t l2 = l + 1 == nq ? 0 : l + 1;
                    if (SegmentsCross(xa1, ya1, xa2, ya2, Q.x[l], Q.y[l], Q.x[l2], Q.y[l2])) return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

void VectorFigureChecks(VectorData& d, const FileContext& ctx) {
    const Texts& tx = TextsOrJapanese(ctx.texts);
    const int objn = d.objn();
    ProgressTicker ticker(ctx.progress, tx.checking, " %");
    // Checks skipped from the start need neither the names nor the set.
    if (objn >= 1 && ctx.skipChecks && ctx.skipChecks()) return;
    // The names are copied so that the set's keys stay put whatever happens
    // to the data set while the checks yield.
    TextCells names;
    names.reserve(static_cast<std::size_t>(objn));
    for (int j = 1; j <= objn; ++j) names.push_back(d.objname(j));
    std::unordered_set<std::string_view> seen;
    seen.reserve(static_cast<std::size_t>(objn));
    for (int j = 1; j <= objn; ++j) {
        // The first figure's answer was asked above.
        if (j > 1 && ctx.skipChecks && ctx.skipChecks()) break;
        ticker.tick(Percent(j, objn));
        if (d.objn() < j) break;
        std::string_view name = names.get(static_cast<std::size_t>(j - 1));
        if (!seen.insert(name).second) {
            std::string m;
            AppendNumberText(m, j);
            m += tx.duplicateOf;
            m += d.objtype(j);
            m += " ";
            m += name;
            m += tx.duplicated;
            ctx.progress.notice(m);
        }
        if (d.objn() < j) break;
        std::string_view t = d.objtype(j);
        if ((t == "area" || t == "polygon") && RingsCross(d, j)) {
            std::string m(t);
            m += " ";
            m += d.objname(j);
            m += tx.crossing;
            ctx.progress.notice(m);
        }
    }
}

RunStatus VectorFileRead(const std::string& filename, VectorData& d, const VectorSize& size, const FileContext& ctx) {
    FieldReader r;
    if (!r.open(filename)) return RunStatus::Stop(CannotOpenMessage(filename));
    std::string fault = VectorReadText(r, d, size, ctx);
    r.close();
    if (!fault.empty()) return RunStatus::Stop(std::move(fault));
    VectorFigureChecks(d, ctx);
    return RunStatus::Done();
}

std::string VectorReadText(FieldReader& r, VectorData& d, const VectorSize& size, const FileContext& ctx) {
    // Room for what the checker counted, but never more than the file could
    // hold (each field takes at least one byte).
    VectorSize dim = size;
    const long long cap = r.size() + 1;
    dim.objn = static_cast<int>(std::clamp<long long>(size.objn, 0, cap));
    dim.totalParts = std::clamp<long long>(size.totalParts, 0, cap);
    dim.totalNodes = std::clamp<long long>(size.totalNodes, 0, cap);
    dim.maxline = std::clamp(size.maxline, 0, static_cast<int>(std::min<long long>(cap, 1 << 30)));
    dim.valn = std::clamp(size.valn, 0, static_cast<int>(std::min<long long>(cap, 1 << 30)));
    d.dimension(dim);

    std::string s;
    r.next(s);
    d.filetype = s;
    r.next(s);
    d.comment = s;
    const Texts& tx = TextsOrJapanese(ctx.texts);
    if (d.filetype != "vector") return tx.badType;
    const int columns = dim.valn + dim.maxline;
    for (int i = 1; i <= columns; ++i) {
        if (!r.next(s)) return tx.badNames;
        d.setValname(i, s);
    }
    ProgressTicker ticker(ctx.progress, "", " %");
    std::string fault;
    FigureRead got;
    AppendSink sink(d);
    for (int j = 1; j <= size.objn; ++j) {
        ticker.tick(Percent(j, size.objn));
        if (!ReadFigure(tx, r, sink, j, dim.valn, ctx.missvalue, fault, got)) return fault;
    }
    return {};
}

bool VectorCheckAndReadText(FieldReader& r, const TrimmedFile& text, VectorData& d, const FileContext& ctx) {
    long long maxline = 3;
    if (!ReadHeaderLines(r, r.size(), d, maxline)) return false;
    VectorSize s;
    s.valn = d.valn();

    // Feedback and the tables' room go by the trimmed text's expected
    // length (the reader's size is only a bound of it), revised as it goes.
    ByteProgress progress(ctx.progress);
    long long total = std::max(1LL, text.expectedSize());
    progress.setTotal(total);
    const long long start = r.position();
    long long width = 3, parts = 0, nodes = 0;
    bool reserved = false;
    std::string fault;
    FigureRead got;
    // The tables' fresh pages are cleared on a thread of their own ahead of
    // the figures, up to what the file is expected to fill.
    PageFaulter faulter;
    AppendSink sink(d);
    constexpr double kRoom = 1.05;
    long long nextFill = 0;
    while (!r.eof()) {
        if (d.objn() == std::numeric_limits<int>::max()) return false;
        const int j = d.objn() + 1;
        const long long pos = r.position();
        if (pos >= nextFill) {
            nextFill = pos + (1 << 18);
            if (const long long t = std::max(pos + 1, text.expectedSize()); t != total) {
                total = t;
                progress.setTotal(total);
            }
            if (reserved) {
                const double done =
                    static_cast<double>(pos - start) / static_cast<double>(std::max(1LL, total - start));
                faulter.fill(done / kRoom, 1 / kRoom);
            }
        }
        progress.at(pos);
        if (!ReadFigure(TextsOrJapanese(ctx.texts), r, sink, j, s.valn, ctx.missvalue, fault, got)) return false;
        width = std::max(width, got.width);
        if (width > std::numeric_limits<int>::max() - s.valn) return false;
        parts += got.parts;
        nodes += got.nodes;
        // Room for the rest, estimated from the first figures by their bytes.
        if (!reserved && (j == 4096 || r.position() - start >= (1 << 20))) {
            reserved = true;
            const double scale = static_cast<double>(std::max(total, r.position()) - start) /
                                 static_cast<double>(std::max(1LL, r.position() - start)) * kRoom;
            VectorSize room = s;
            room.objn = static_cast<int>(std::min<double>(j * scale + 64, std::numeric_limits<int>::max()));
            room.totalParts = static_cast<long long>(static_cast<double>(parts) * scale) + 64;
            room.totalNodes = static_cast<long long>(static_cast<double>(nodes) * scale) + 64;
            PageFaulter::Collect collect(faulter);
            d.reserve(room);
        }
    }
    faulter.stop();
    if (width != maxline) return false;
    if (d.objn() >= 1) progress.finish();
    RemoveWorkFile(kVectorLog);
    return true;
}

}  // namespace tv
