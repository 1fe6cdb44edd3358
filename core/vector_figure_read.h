// The fields of one figure of a vector file as the checker and the readers
// take them: the messages of a figure's faults, the counts, the sinks the
// figures go to, and the read of one figure from a stream of fields. Used by
// core/vector_check.cpp, core/vector_read.cpp and core/vector_slices.cpp
// only.
#pragma once

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "core/field_reader.h"
#include "core/file_slices.h"
#include "core/numform.h"
#include "core/vector_data.h"
#include "core/vector_texts.h"
#include "platform/textfile.h"

namespace tv::vector_detail {

using Texts = VectorFileTexts;

inline std::string FigureFault(const Texts& tx, int n, std::string_view what, std::string_view text) {
    std::string s = tx.figureBefore;
    AppendNumberText(s, n);
    s += tx.figureAfter;
    s += what;
    s += text;
    return s;
}

inline std::string FigureCutShort(const Texts& tx, int n) {
    std::string s = tx.cutBefore;
    AppendNumberText(s, n);
    s += tx.cutAfter;
    return s;
}

// A count field (nodes of a figure or a part, parts of an area or tree): a
// whole number from 0 up. Anything else would shift every later field.
inline bool ParseCount(std::string_view raw, long long& n) {
    double v;
    if (!StrictNumber(raw, v)) return false;
    if (!(v >= 0 && v <= std::numeric_limits<int>::max()) || v != Int(v)) return false;
    n = static_cast<long long>(v);
    return true;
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

}  // namespace tv::vector_detail
