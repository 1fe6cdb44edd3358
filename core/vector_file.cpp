#include "core/vector_file.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "core/field_reader.h"
#include "core/file_slices.h"
#include "core/file_common.h"
#include "core/large_pages.h"
#include "core/numform.h"
#include "core/run_status.h"
#include "core/xross.h"
#include "platform/parallel.h"
#include "platform/textfile.h"

namespace tv {

namespace {

using Texts = VectorFileTexts;

std::string FigureFault(const Texts& tx, int n, std::string_view what, std::string_view text) {
    std::string s = tx.figureBefore;
    AppendNumberText(s, n);
    s += tx.figureAfter;
    s += what;
    s += text;
    return s;
}

std::string FigureCutShort(const Texts& tx, int n) {
    std::string s = tx.cutBefore;
    AppendNumberText(s, n);
    s += tx.cutAfter;
    return s;
}

// A count field (nodes of a figure or a part, parts of an area or tree): a
// whole number from 0 up. Anything else would shift every later field.
bool ParseCount(std::string_view raw, long long& n) {
    double v;
    if (!StrictNumber(raw, v)) return false;
    if (!(v >= 0 && v <= std::numeric_limits<int>::max()) || v != Int(v)) return false;
    n = static_cast<long long>(v);
    return true;
}

// The checker's log: written only on the second pass over a file that
// failed, so that a passing file costs no log at all.
class CheckLog {
public:
    explicit CheckLog(bool on) : on_(on) {
        if (on_) w_.open(WorkPath(kVectorLog));
    }
    bool on() const { return on_; }
    void line(std::string_view s) {
        if (on_) w_.writeLine(s);
    }
    void keep() {
        if (on_) w_.commit();
    }

private:
    bool on_;
    TextWriter w_;
};

// What the scan of a header's names finds.
struct HeaderScan {
    bool ok = true;         // false: a "type$" without its name and count columns
    int valn = 0;           // the columns before the last "type$" (the attributes)
    long long columns = 0;  // the columns passed, the structure's three included
};

// The scan of the names of a header line, lower-cased: each "type$" must be
// followed by a name column (one that holds "name$") and a count column, and
// the last one starts the figure structure. `column(pos, name)` is told each
// column taken on its own (position from 1), `structure(name, count)` the two
// columns after a "type$" when the header has them; the scan stops at the
// first "type$" it refuses.
template <typename Column, typename Structure>
HeaderScan ScanHeaderNames(const std::vector<std::string>& names, Column&& column, Structure&& structure) {
    HeaderScan h;
    for (std::size_t i = 0; i < names.size(); ++i) {
        column(++h.columns, names[i]);
        if (names[i] != "type$") continue;
        h.valn = static_cast<int>(std::min<long long>(h.columns - 1, std::numeric_limits<int>::max()));
        // The header may end before the name and count columns.
        if (i + 2 < names.size()) structure(names[i + 1], names[i + 2]);
        if (i + 2 >= names.size() || names[i + 1].find("name$") == std::string::npos) {
            h.ok = false;
            return h;
        }
        h.columns += 2;
        i += 2;
    }
    return h;
}

// The check of the header line (lower-cased): the attribute count (s.valn)
// and the number of columns. Returns the failure message ("" when it passes).
std::string CheckHeader(const Texts& tx, const std::string& header, VectorSize& s, CheckLog& log, bool firstPass,
                        long long& headerCount) {
    const bool headerWork = firstPass && OwnWorkFile(kHeaderWork);
    if (headerWork) {
        TextWriter w(kHeaderWork);
        w.writeLine(header);
        w.commit();
    }
    const HeaderScan h = ScanHeaderNames(
        SplitLine(header),
        [&](long long pos, const std::string& name) {
            std::string l = NumberPrint(static_cast<double>(pos));
            l += tx.logName;
            l += name;
            log.line(l);
        },
        [&](const std::string& nameCol, const std::string& countCol) {
            log.line(tx.logStructural + "type$," + nameCol + "," + countCol);
        });
    s.valn = h.valn;
    if (!h.ok) {
        log.line(tx.logBadNames);
        return tx.badNames;
    }
    if (headerWork) RemoveFile(kHeaderWork);
    headerCount = h.columns;
    return {};
}

// The attribute count the check of a header takes from these names (in any
// letter case); -1 when it refuses them.
int CheckedAttributeCount(const std::vector<std::string>& names) {
    std::vector<std::string> lower;
    lower.reserve(names.size());
    for (const std::string& n : names) lower.push_back(AsciiLower(n));
    const HeaderScan h = ScanHeaderNames(
        lower, [](long long, const std::string&) {}, [](const std::string&, const std::string&) {});
    return h.ok ? h.valn : -1;
}

// The check proper. Returns the failure message ("" when the file passes).
// With logging, writes the log lines up to the failure.
std::string CheckVector(const Texts& tx, FieldReader& r, const std::string& filename, VectorSize& s, CheckLog& log,
                        bool firstPass, const Feedback& feedback) {
    log.line(tx.logFile + filename);
    s = VectorSize{};

    if (!r.isOpen()) {
        std::string m = CannotOpenMessage(filename);
        log.line(m);
        return m;
    }
    std::string type, comment;
    r.next(type);
    r.next(comment);
    log.line(tx.logType + type);
    log.line(tx.logComment + comment);
    if (type != "vector") {
        log.line(tx.badType);
        return tx.badType;
    }

    // The header line, lower-cased and split through the work file.
    std::string header;
    r.restOfLine(header);
    long long headerCount = 0;
    if (std::string m = CheckHeader(tx, AsciiLower(header), s, log, firstPass, headerCount); !m.empty()) return m;
    log.line(tx.logAttributes + NumberPrint(s.valn));
    if (s.valn == 0) {
        log.line(tx.noAttribute);
        return tx.noAttribute;
    }

    long long maxline = 3;
    auto cutShort = [&](int n) {
        std::string l = NumberPrint(n);
        l += tx.logCutShort;
        log.line(l);
        return FigureCutShort(tx, n);
    };
    auto badFigureLog = [&](int n) {
        std::string l = NumberPrint(n);
        l += tx.logFigureBad;
        log.line(l);
    };
    std::string_view raw;
    std::string name, countText;
    while (!r.eof()) {
        if (firstPass) feedback.yield();
        if (s.objn == std::numeric_limits<int>::max()) return cutShort(s.objn);
        ++s.objn;
        for (int k = 0; k < s.valn; ++k)
            if (!r.skip()) return cutShort(s.objn);
        // Raw bytes: the types are ASCII; texts are converted for the log.
        if (!r.nextRaw(raw)) return cutShort(s.objn);
        type.assign(raw);
        if (!r.nextRaw(raw)) return cutShort(s.objn);
        if (log.on()) name = SjisToUtf8(raw);
        if (!r.nextRaw(raw)) return cutShort(s.objn);
        countText.assign(raw);
        long long count = 0;
        const bool countOk = ParseCount(countText, count);
        if (log.on()) {
            std::string l = NumberPrint(s.objn);
            l += tx.logFigureType;
            l += SjisToUtf8(type);
            l += tx.logFigureName;
            l += name;
            l += tx.logFigureNodes;
            AppendNumberPrint(l, countOk ? static_cast<double>(count) : FieldNumber(countText));
            log.line(l);
        }
        if (FigureKindOf(type) == FigureKind::Unknown) {
            badFigureLog(s.objn);
            return FigureFault(tx, s.objn, tx.whatType, SjisToUtf8(type));
        }
        // A count that is not a whole number from 0 up cannot say how many
        // fields follow; a point has exactly one node (the data set keeps
        // one, and a point written back with further pairs dropped would no
        // longer fit its header).
        if (!countOk || (type == "point" && count != 1)) {
            badFigureLog(s.objn);
            return FigureFault(tx, s.objn, tx.whatNodes, SjisToUtf8(countText));
        }
        if (type == "area" || type == "tree") {
            s.maxpolygon = std::max<long long>(s.maxpolygon, count);
            long long width = 3;
            for (long long p = 0; p < count; ++p) {
                width += 2;
                if (!r.skip() || !r.nextRaw(raw)) return cutShort(s.objn);
                long long n = 0;
                if (!ParseCount(raw, n)) {
                    badFigureLog(s.objn);
                    return FigureFault(tx, s.objn, tx.whatNodes, SjisToUtf8(raw));
                }
                s.maxnode = static_cast<int>(std::max<long long>(s.maxnode, n));
                for (long long k = 0; k < 2 * n; ++k)
                    if (!r.skip()) return cutShort(s.objn);
                width += 2 * n;
                s.totalNodes += n;
            }
            s.totalParts += count;
            maxline = std::max(maxline, width);
        } else {
            s.maxpolygon = std::max(s.maxpolygon, 1);
            s.maxnode = static_cast<int>(std::max<long long>(s.maxnode, count));
            maxline = std::max(maxline, 3 + 2 * count);
            for (long long k = 0; k < 2 * count; ++k)
                if (!r.skip()) return cutShort(s.objn);
            s.totalParts += 1;
            s.totalNodes += count;
        }
        if (maxline > std::numeric_limits<int>::max() - s.valn) {
            badFigureLog(s.objn);
            return FigureFault(tx, s.objn, tx.whatNodes, SjisToUtf8(countText));
        }
        s.maxline = static_cast<int>(maxline);
    }

    const long long required = static_cast<long long>(s.valn) + s.maxline;
    log.line(tx.logTotal + NumberPrint(static_cast<double>(headerCount)));
    log.line(tx.logRequired + NumberPrint(static_cast<double>(required)));
    if (headerCount == required) return std::string();
    std::string m = tx.headerCount;
    AppendNumberText(m, static_cast<double>(required));
    m += tx.headerNeed;
    log.line(NumberPrint(s.objn) + m);
    return m;
}

// Reads a text field into a TextCells-bound value: raw bytes when they are
// ASCII, converted otherwise.
class FieldText8 {
public:
    // The field as UTF-8: a view of the raw bytes when they are ASCII.
    std::string_view convert(std::string_view raw) {
        if (IsAscii(raw)) return raw;
        buf_ = SjisToUtf8(raw);
        return buf_;
    }

private:
    std::string buf_;
};

// ParseCount, with the usual form (a few plain digits) taken at once.
inline bool ReadCount(std::string_view raw, long long& n) {
    if (!raw.empty() && raw.size() <= 9) {
        long long v = 0;
        std::size_t i = 0;
        for (; i < raw.size(); ++i) {
            const unsigned d = static_cast<unsigned>(raw[i] - '0');
            if (d >= 10) break;
            v = v * 10 + d;
        }
        if (i == raw.size()) {
            n = v;
            return true;
        }
    }
    return ParseCount(raw, n);
}

// Where the figures a read takes go (the sinks of ReadFigure): the next
// figure of a data set, a range of a data set filled in place, or nowhere
// (a read that only counts, by each figure's FigureRead). A sink without
// stores gets no texts and no coordinates: the fields are only taken in turn
// (their counts read).
class AppendSink {
public:
    static constexpr bool kStores = true;
    explicit AppendSink(VectorData& d) : d_(d) {}
    void addFigure() { jj_ = d_.addFigure({}, {}); }
    void setVal(int k, std::string_view v) { d_.setVal(jj_, k, v); }
    void setObjtype(std::string_view t) { d_.setObjtype(jj_, t); }
    std::string_view objtype() const { return d_.objtype(jj_); }
    void setObjname(std::string_view n) { d_.setObjname(jj_, n); }
    std::string_view objname() const { return d_.objname(jj_); }
    void addPart(std::string_view role) { d_.addPart(role); }
    void addNode(double x, double y) { d_.addNode(x, y); }

private:
    VectorData& d_;
    int jj_ = 0;
};

// A fill in place; the names and types of its messages are left out (a read
// in place gives up at the first fault, and the stream's read tells it).
class FillSink {
public:
    static constexpr bool kStores = true;
    explicit FillSink(VectorData::Fill& f) : f_(f) {}
    void addFigure() { f_.addFigure(); }
    void setVal(int k, std::string_view v) { f_.setVal(k, v); }
    void setObjtype(std::string_view t) { f_.setObjtype(t); }
    std::string_view objtype() const { return {}; }
    void setObjname(std::string_view n) { f_.setObjname(n); }
    std::string_view objname() const { return {}; }
    void addPart(std::string_view role) { f_.addPart(role); }
    void addNode(double x, double y) { f_.addNode(x, y); }

private:
    VectorData::Fill& f_;
};

struct CountSink {
    static constexpr bool kStores = false;
    void addFigure() {}
    void setVal(int, std::string_view) {}
    void setObjtype(std::string_view) {}
    std::string_view objtype() const { return {}; }
    void setObjname(std::string_view) {}
    std::string_view objname() const { return {}; }
    void addPart(std::string_view) {}
    void addNode(double, double) {}
};

// The next node of figure j: false with the fault when the fields end or a
// coordinate stands for no finite number. `r` gives the fields (a FieldReader,
// or LineFields for the fields of one line).
template <class Reader, class Sink>
bool ReadNode(const Texts& tx, Reader& r, Sink& d, int j, std::string& fault) {
    std::string_view raw;
    double xy[2] = {0, 0};
    for (double& v : xy) {
        if (!r.nextRaw(raw)) {
            fault = FigureCutShort(tx, j);
            return false;
        }
        if constexpr (!Sink::kStores) continue;
        // A plain decimal is what CoordinateNumber takes it for.
        if (!detail::ShortDecimal(raw, v) && !CoordinateNumber(raw, v)) {
            fault = tx.coordBefore;
            AppendNumberText(fault, j);
            fault += tx.coordName;
            fault += d.objname();
            fault += tx.coordAfter;
            fault += SjisToUtf8(raw);
            return false;
        }
    }
    d.addNode(xy[0], xy[1]);
    return true;
}

// What a figure read adds: its parts and nodes, and the header width it needs
// (3 + its geometry fields).
struct FigureRead {
    long long parts = 0, nodes = 0, width = 3;
};

template <class Reader, class Sink>
bool ReadFigure(const Texts& tx, Reader& r, Sink& d, int j, int valn, const std::string& missvalue, std::string& fault,
                FigureRead& got) {
    std::string_view raw;
    FieldText8 conv;
    d.addFigure();
    for (int k = 1; k <= valn; ++k) {
        if (!r.nextRaw(raw)) {
            fault = FigureCutShort(tx, j);
            return false;
        }
        if constexpr (Sink::kStores) d.setVal(k, raw.empty() ? std::string_view(missvalue) : conv.convert(raw));
    }
    if (!r.nextRaw(raw)) {
        fault = FigureCutShort(tx, j);
        return false;
    }
    const std::string_view typeText = conv.convert(raw);
    d.setObjtype(typeText);
    const FigureKind kind = FigureKindOf(typeText);
    if (!r.nextRaw(raw)) {
        fault = FigureCutShort(tx, j);
        return false;
    }
    if constexpr (Sink::kStores) d.setObjname(conv.convert(raw));
    if (!r.nextRaw(raw)) {
        fault = FigureCutShort(tx, j);
        return false;
    }
    long long count = 0;
    if (kind == FigureKind::Unknown) {
        fault = FigureFault(tx, j, tx.whatType, d.objtype());
        return false;
    }
    if (!ReadCount(raw, count) || (kind == FigureKind::Point && count != 1)) {
        fault = FigureFault(tx, j, tx.whatNodes, SjisToUtf8(raw));
        return false;
    }
    got = FigureRead{};
    if (kind == FigureKind::Area || kind == FigureKind::Tree) {
        for (long long i = 0; i < count; ++i) {
            if (!r.nextRaw(raw)) {
                fault = FigureCutShort(tx, j);
                return false;
            }
            if constexpr (Sink::kStores) d.addPart(conv.convert(raw));
            else d.addPart({});
            long long n = 0;
            if (!r.nextRaw(raw)) {
                fault = FigureCutShort(tx, j);
                return false;
            }
            if (!ReadCount(raw, n)) {
                fault = FigureFault(tx, j, tx.whatNodes, SjisToUtf8(raw));
                return false;
            }
            for (long long k = 0; k < n; ++k)
                if (!ReadNode(tx, r, d, j, fault)) return false;
            got.width += 2 + 2 * n;
            got.nodes += n;
        }
        got.parts = count;
        return true;
    }
    d.addPart(kind == FigureKind::Polygon ? "out" : kind == FigureKind::Line ? "root" : "");
    for (long long k = 0; k < count; ++k)
        if (!ReadNode(tx, r, d, j, fault)) return false;
    got.parts = 1;
    got.nodes = count;
    got.width += 2 * count;
    return true;
}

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

std::string VectorCheckText(FieldReader& r, const std::string& filename, VectorSize& size, const Feedback& feedback,
                            const VectorFileTexts* texts) {
    CheckLog none(false);
    std::string message = CheckVector(TextsOrJapanese(texts), r, filename, size, none, true, feedback);
    if (message.empty()) RemoveWorkFile(kVectorLog);
    return message;
}

RunStatus VectorFileSize(const std::string& filename, VectorSize& size, const Feedback& feedback,
                         const VectorFileTexts* texts) {
    FieldReader r;
    r.open(filename);
    std::string message = VectorCheckText(r, filename, size, feedback, texts);
    if (message.empty()) return RunStatus::Done();
    // Second pass over the failed file with the log on, up to the failure.
    {
        VectorSize again;
        CheckLog log(true);
        FieldReader again_r;
        again_r.open(filename);
        CheckVector(TextsOrJapanese(texts), again_r, filename, again, log, false, feedback);
        log.keep();
    }
    return RunStatus::Stop(std::move(message));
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

namespace {

// The first three lines as the check and the read take them, for a file that
// passes both: true with d dimensioned for its attributes and header, and the
// coordinate columns the header has (maxline). `bound`: the reader's bound
// of the text's length.
bool ReadHeaderLines(FieldReader& r, long long bound, VectorData& d, long long& maxline) {
    d.clear();
    std::string type, comment, header;
    r.next(type);
    r.next(comment);
    if (type != "vector") return false;
    r.restOfLine(header);
    // An ASCII header without quotes splits into the same names as the
    // read takes one by one.
    for (unsigned char c : header)
        if (c == '"' || c >= 0x80) return false;
    VectorSize s;
    CheckLog none(false);
    long long headerCount = 0;
    if (!CheckHeader(JapaneseVectorTexts(), AsciiLower(header), s, none, true, headerCount).empty() || s.valn == 0)
        return false;
    // The read's limits (VectorReadText): a file that passes both fits them.
    const long long cap = std::min<long long>(bound + 1, 1 << 30);
    maxline = headerCount - s.valn;
    if (s.valn > cap || maxline > cap) return false;
    s.maxline = static_cast<int>(maxline);
    d.dimension(s);
    d.filetype = type;
    d.comment = comment;
    std::vector<std::string> names = SplitLine(header);
    for (std::size_t i = 0; i < names.size(); ++i) d.setValname(static_cast<int>(i + 1), std::move(names[i]));
    return true;
}

}  // namespace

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

void AppendFigureRecord(std::string& out, const VectorData& d, int j) {
    const int valn = d.valn();
    auto pair = [&out](double x, double y) {
        AppendNumberPrint(out, x);
        out.push_back(',');
        AppendNumberPrint(out, y);
        out.push_back(',');
    };
    for (int k = 1; k <= valn; ++k) AppendTextField(out, d.val(j, k));
    const std::string_view type = d.objtype(j);
    AppendTextField(out, type);
    AppendTextField(out, d.objname(j));
    const int parts = d.noden(j);
    if (type == "area" || type == "tree") {
        AppendNumberPrint(out, parts);
        out.push_back(',');
        for (int i = 1; i <= parts; ++i) {
            AppendTextField(out, d.mergin(j, i));
            auto xs = d.partX(j, i);
            auto ys = d.partY(j, i);
            AppendNumberPrint(out, static_cast<double>(xs.size()));
            out.push_back(',');
            for (std::size_t k = 0; k < xs.size(); ++k) pair(xs[k], ys[k]);
        }
    } else if (type == "polygon" || type == "line") {
        const std::size_t n = parts >= 1 ? d.partX(j, 1).size() : 0;
        AppendNumberPrint(out, static_cast<double>(n));
        out.push_back(',');
        for (std::size_t k = 0; k < n; ++k) pair(d.partX(j, 1)[k], d.partY(j, 1)[k]);
    } else {
        // A point (or any other type): noden pairs of part 1; a node that
        // part 1 does not hold is written as 0, 0, as it is held.
        AppendNumberPrint(out, parts);
        out.push_back(',');
        const std::size_t have = parts >= 1 ? d.partX(j, 1).size() : 0;
        for (int k = 0; k < parts; ++k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            if (kk < have) pair(d.partX(j, 1)[kk], d.partY(j, 1)[kk]);
            else pair(0, 0);
        }
    }
}

namespace {

std::string StructureNameRefusal(std::string_view name) {
    std::string m = "変数名 ";
    m += name;
    m += " は図形構造の変数名と同じなので使えません";
    return m;
}

}  // namespace

std::string StructureNameMessage(std::string_view name) {
    const std::string low = AsciiLower(name);
    bool clash = low == "type$" || low == "name$" || low == "nodenum";
    if (!clash && low.size() >= 2 && (low[0] == 'x' || low[0] == 'y') && low[1] >= '1' && low[1] <= '9')
        clash = std::all_of(low.begin() + 1, low.end(), [](char c) { return c >= '0' && c <= '9'; });
    return clash ? StructureNameRefusal(name) : std::string();
}

namespace {

// The number texts of a value that is not finite, as NumberText writes them.
std::string FigureNotFinite(const VectorData& d, int j, std::string_view what, std::string_view text) {
    return FigureNotFiniteMessage(j, d.objname(j), what, text);
}

}  // namespace

std::string FigureNotFiniteMessage(int j, std::string_view name, std::string_view what, std::string_view text) {
    std::string m = "図形";
    AppendNumberText(m, j);
    m += "（";
    m += name;
    m += "）の";
    m += what;
    m += "が数値になりません：";
    m += text;
    m += "　ファイルは書き出していません";
    return m;
}

std::string VectorWriteFault(const VectorData& d) {
    const int valn = d.valn();
    // An attribute named "type$" is written only where the reader still
    // finds the figure structure at its place after the attributes.
    for (int k = 1; k <= valn; ++k)
        if (AsciiLower(d.valname(k)) == "type$") {
            if (CheckedAttributeCount(d.valnames()) != valn) return StructureNameRefusal(d.valname(k));
            break;
        }
    for (int j = 1, objn = d.objn(); j <= objn; ++j) {
        for (int k = 1; k <= valn; ++k)
            if (IsNonFiniteText(d.val(j, k))) return FigureNotFinite(d, j, d.valname(k), d.val(j, k));
        for (int i = 1, parts = d.noden(j); i <= parts; ++i) {
            auto xs = d.partX(j, i);
            auto ys = d.partY(j, i);
            for (std::size_t n = 0; n < xs.size(); ++n)
                if (!std::isfinite(xs[n]) || !std::isfinite(ys[n]))
                    return FigureNotFinite(d, j, "座標", NumberText(xs[n]) + "," + NumberText(ys[n]));
        }
    }
    return {};
}

RunStatus VectorFileWrite(const std::string& filename, VectorData& d, const FileContext& ctx) {
    if (RunStatus refused = OutputOverInput(filename); !refused) return refused;
    if (std::string fault = VectorWriteFault(d); !fault.empty()) return RunStatus::Stop(std::move(fault));
    TextWriter w;
    if (!w.open(filename)) return RunStatus::Stop(CannotWriteMessage(filename));
    std::string out;
    out.reserve(1 << 20);
    AppendFieldText(out, d.filetype);
    out += "\r\n";
    AppendFieldText(out, d.comment);
    out += "\r\n";
    const auto& names = d.valnames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // An empty last name would look like a trailing comma, which every
        // read removes: write it as "" so that the header keeps its width.
        if (i + 1 == names.size() && names[i].empty()) out += "\"\",";
        else AppendTextField(out, OneLine(names[i]));
    }
    out += "\r\n";
    const int valn = d.valn();
    const int objn = d.objn();
    for (int j = 1; j <= objn; ++j) {
        for (int k = 1; k <= valn; ++k)
            if (d.val(j, k) == ctx.missvalue) d.setVal(j, k, {});
        AppendFigureRecord(out, d, j);
        out += "\r\n";
        if (out.size() >= (1 << 20)) {
            w.write(out);
            out.clear();
        }
        ctx.progress.yield();
    }
    w.write(out);
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(filename));
    return RunStatus::Done();
}

namespace {

// Copies lines with their trailing commas removed, each ended by CR LF
// (TrimmedFile); with yieldPerLine, yields once for each line copied.
RunStatus CopyTrimmed(const std::string& from, const std::string& to, const Feedback* yieldPerLine) {
    TrimmedFile in;
    if (!in.open(from)) return RunStatus::Stop(CannotOpenMessage(from));
    TextWriter w;
    if (!w.open(to)) return RunStatus::Stop(CannotWriteMessage(to));
    std::string out(1 << 20, '\0');
    long long yielded = 0;
    for (;;) {
        const std::size_t n = in.read(out.data(), out.size());
        if (n == 0) break;
        w.writeRaw(std::string_view(out.data(), n));
        if (yieldPerLine)
            for (; yielded < in.lines(); ++yielded) yieldPerLine->yield();
    }
    if (in.failed()) {
        w.abandon();
        return RunStatus::Stop(CannotOpenMessage(from));
    }
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(to));
    return RunStatus::Done();
}

}  // namespace

RunStatus filecomma(const std::string& filefrom, const std::string& fileto) {
    // The copy replaces its work file, which the read deletes at the end.
    if (IsWorkFile(filefrom, fileto)) return RunStatus::Stop(WorkFileInputMessage(filefrom));
    NoteFileTaken(filefrom);
    return CopyTrimmed(filefrom, fileto, nullptr);
}

RunStatus CheckWorkTarget(const std::string& work, const std::string& target) {
    return OutputTargetCheck(target, {}, work);
}

RunStatus TrimmedCopy(const std::string& work, const std::string& target, const Feedback& feedback) {
    if (RunStatus refused = CheckWorkTarget(work, target); !refused) return refused;
    RunStatus copied = CopyTrimmed(work, target, &feedback);
    RemoveFile(work);
    if (copied && !FileExists(target)) return RunStatus::Stop(CannotWriteMessage(target));
    return copied;
}

RunStatus TrimmedCopy(VectorData& d, const std::string& target, const FileContext& ctx, const std::string& work) {
    if (RunStatus refused = CheckWorkTarget(work, target); !refused) return refused;
    const std::string staging = WorkPath(work);
    if (RunStatus written = VectorFileWrite(staging, d, ctx); !written) return written;
    return TrimmedCopy(staging, target, ctx.progress);
}

bool ReadFirstField(const std::string& filename, std::string& field) {
    field.clear();
    FieldReader r;
    if (!r.open(filename)) return false;
    r.next(field);
    return true;
}

}  // namespace tv
