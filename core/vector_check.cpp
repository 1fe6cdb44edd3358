#include "core/vector_check.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/file_context.h"
#include "core/numform.h"
#include "core/vector_figure_read.h"
#include "core/vector_header.h"
#include "platform/textfile.h"

namespace tv {

using namespace vector_detail;

namespace {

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
    if (headerWork) RemoveWorkPath(kHeaderWork);
    headerCount = h.columns;
    return {};
}

}  // namespace

namespace vector_detail {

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

}  // namespace vector_detail

namespace {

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

}  // namespace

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

bool ReadFirstField(const std::string& filename, std::string& field) {
    field.clear();
    FieldReader r;
    if (!r.open(filename)) return false;
    r.next(field);
    return true;
}

}  // namespace tv
