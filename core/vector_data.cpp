/*
 * Keeps a vector data set's figures in flat tables and keeps their offsets in step as figures,
 * parts and nodes are added, refilled or replaced. figPart_ holds, for each figure, the index of
 * its first part, and partNode_ holds, for each part, the index of its first node in x_ and y_;
 * each ends with one extra entry giving the total, so the range of figure j is figPart_[j-1] to
 * figPart_[j]. Texts go into CodedTexts tables, which store a small code per cell and keep a full
 * text only for cells whose text has no code. Figures are built in order (addFigure, then addPart,
 * then addNode), or a reader sizes the tables with sizeFill and hands over its deferred texts with
 * finishFill.
 */
#include "core/vector_data.h"

#include <algorithm>
#include <limits>
#include <new>

namespace tv {

// ------------------------------------------------------------ CodedTexts

void CodedTexts::clear() {
    // The side table of other texts goes too, so the next text without a code has to create it
    // again.
    codes_.clear();
    other_.clear();
    hasOther_ = false;
}

void CodedTexts::reserve(std::size_t n) {
    codes_.reserve(n);
    // Before any text without a code, only the codes grow; makeOther later sizes other_ to match
    // codes_.
    if (hasOther_) other_.reserve(n);
}

void CodedTexts::makeOther() {
    other_.resize(codes_.size());
    hasOther_ = true;
}

// A cell that changes from a text without a code to a coded one has its stored text emptied, so
// other_ holds texts only where codes_ says kOther.
void CodedTexts::set(std::size_t i, std::string_view text) {
    const std::uint8_t c = code(text);
    if (c == kOther) {
        if (!hasOther_) makeOther();
        other_.set(i, text);
    } else if (hasOther_ && codes_[i] == kOther) {
        other_.set(i, {});
    }
    codes_[i] = c;
}

void CodedTexts::push_back(std::string_view text) {
    const std::uint8_t c = code(text);
    if (c == kOther && !hasOther_) makeOther();
    // Once other_ exists it stays parallel to codes_, with an empty text for each coded cell.
    if (hasOther_) other_.push_back(c == kOther ? text : std::string_view());
    codes_.push_back(c);
}

void CodedTexts::resize(std::size_t n) {
    codes_.resize(n);
    if (hasOther_) other_.resize(n);
}

void CodedTexts::erase(std::size_t from, std::size_t to) {
    if (from >= to) return;
    codes_.erase(codes_.begin() + static_cast<std::ptrdiff_t>(from), codes_.begin() + static_cast<std::ptrdiff_t>(to));
    if (hasOther_) other_.erase(from, to);
}

// ------------------------------------------------------------ VectorData

VectorData::Offset VectorData::ToOffset(std::size_t n) {
    // Every offset that would not fit the Offset type is refused as a failed allocation, and each
    // caller checks this before it changes any table.
    if (n > std::numeric_limits<Offset>::max()) throw std::bad_alloc();
    return static_cast<Offset>(n);
}

void VectorData::noteMaxima(std::size_t parts, std::size_t nodes) {
    if (static_cast<int>(parts) > maxpolygon_) maxpolygon_ = static_cast<int>(parts);
    if (static_cast<int>(nodes) > maxnode_) maxnode_ = static_cast<int>(nodes);
}

int VectorData::maxpolygon() const {
    // maxnode() rebuilds both maxima at once, so asking either one clears the stale flag for both.
    if (maximaStale_) maxnode();
    return maxpolygon_;
}

int VectorData::maxnode() const {
    if (maximaStale_) {
        maxpolygon_ = 0;
        maxnode_ = 0;
        // Each maximum is the widest gap between neighbouring offsets: parts per figure and nodes
        // per part.
        for (std::size_t f = 0; f + 1 < figPart_.size(); ++f)
            maxpolygon_ = std::max(maxpolygon_, static_cast<int>(figPart_[f + 1] - figPart_[f]));
        for (std::size_t p = 0; p + 1 < partNode_.size(); ++p)
            maxnode_ = std::max(maxnode_, static_cast<int>(partNode_[p + 1] - partNode_[p]));
        maximaStale_ = false;
    }
    return maxnode_;
}

VectorSize VectorData::size() const {
    VectorSize s;
    s.valn = valn();
    s.objn = objn();
    s.maxline = maxline();
    s.maxpolygon = maxpolygon();
    s.maxnode = maxnode();
    return s;
}

// Gives the columns after the attributes that the widest figure needs: 3 for type, name and count,
// plus 2 per node. For area and tree, each part adds 2 more, so an area with parts of 4 and 5
// nodes needs 3 + (2+8) + (2+10) = 25. The result is capped at the int maximum.
int VectorData::requiredMaxline() const {
    long long best = 3;
    const int n = objn();
    for (int j = 1; j <= n; ++j) {
        std::string_view t = objtype(j);
        long long w = 3;
        if (t == "area" || t == "tree") {
            for (int i = 1; i <= noden(j); ++i) w += 2 + 2LL * Polygonnode(j, i);
        } else if (noden(j) >= 1) {
            // A point is written with noden pairs; a line or polygon with its
            // part's node count.
            w += 2LL * (t == "line" || t == "polygon" ? Polygonnode(j, 1) : std::min(noden(j), Polygonnode(j, 1)));
        }
        best = std::max(best, w);
    }
    return static_cast<int>(std::min<long long>(best, 0x7fffffff));
}

void VectorData::clear() {
    // Each offset table restarts with its one closing entry of 0, so an empty set still reads as
    // zero figures and zero parts.
    filetype = "vector";
    comment.clear();
    valn_ = 0;
    valname_.clear();
    vals_.clear();
    types_.clear();
    names_.clear();
    figPart_.assign(1, 0);
    roles_.clear();
    partNode_.assign(1, 0);
    x_.clear();
    y_.clear();
    // Unlike the other tables, the coordinate tables give their memory back.
    x_.shrink_to_fit();
    y_.shrink_to_fit();
    maxpolygon_ = maxnode_ = 0;
    maximaStale_ = false;
}

void VectorData::dimension(const VectorSize& s) {
    clear();
    valn_ = std::max(0, s.valn);
    // Names for the attributes and for the maxline columns after them, all empty until the reader
    // sets them.
    valname_.assign(static_cast<std::size_t>(valn_ + std::max(0, s.maxline)), std::string());
    const std::size_t objn = static_cast<std::size_t>(std::max(0, s.objn));
    vals_.reserve(objn * static_cast<std::size_t>(valn_));
    types_.reserve(objn);
    names_.reserve(objn);
    figPart_.reserve(objn + 1);
    // Only capacity is set; the figures still come through addFigure, addPart and addNode.
    if (s.totalParts > 0) {
        roles_.reserve(static_cast<std::size_t>(s.totalParts));
        partNode_.reserve(static_cast<std::size_t>(s.totalParts) + 1);
    }
    if (s.totalNodes > 0) {
        x_.reserve(static_cast<std::size_t>(s.totalNodes));
        y_.reserve(static_cast<std::size_t>(s.totalNodes));
    }
}

void VectorData::reserve(const VectorSize& s) {
    const std::size_t objn = static_cast<std::size_t>(std::max(0, s.objn));
    // Uses the current valn_, so the value table is reserved for the attribute count the set
    // already has.
    vals_.reserve(objn * static_cast<std::size_t>(valn_));
    types_.reserve(objn);
    names_.reserve(objn);
    figPart_.reserve(objn + 1);
    const std::size_t parts = static_cast<std::size_t>(std::max(0LL, s.totalParts));
    roles_.reserve(parts);
    partNode_.reserve(parts + 1);
    const std::size_t nodes = static_cast<std::size_t>(std::max(0LL, s.totalNodes));
    x_.reserve(nodes);
    y_.reserve(nodes);
}

void VectorData::sizeFill(int objn, std::size_t parts, std::size_t nodes) {
    const std::size_t n = static_cast<std::size_t>(std::max(0, objn));
    // Both counts are checked before anything is resized, so an oversized request throws and
    // leaves the tables untouched.
    ToOffset(parts);
    ToOffset(nodes);
    // Fresh tables: their cells are the empty text, the first word and 0
    // without a clearing pass; each is written by the fill of its range.
    vals_.resize(n * static_cast<std::size_t>(valn_));
    types_.resize(n);
    names_.resize(n);
    figPart_.resize(n + 1);
    // Only the closing entries are set here; the inner offsets are left to the fills.
    figPart_[n] = static_cast<Offset>(parts);
    roles_.resize(parts);
    partNode_.resize(parts + 1);
    partNode_[parts] = static_cast<Offset>(nodes);
    x_.resize(nodes);
    y_.resize(nodes);
}

void VectorData::finishFill(std::vector<Fill>& fills) {
    for (Fill& f : fills) {
        // Each deferred text is a slice of the fill's own text buffer, written into its table cell
        // by index.
        for (const Fill::Later& l : f.laters_) {
            const std::string_view text(f.texts_.data() + l.at, l.size);
            switch (l.table) {
                case Fill::kVals: vals_.set(l.index, text); break;
                case Fill::kTypes: types_.set(l.index, text); break;
                case Fill::kNames: names_.set(l.index, text); break;
                case Fill::kRoles: roles_.set(l.index, text); break;
            }
        }
        // The buffers are released once they have been copied, and the fill's maxima are merged
        // into the set's.
        f.laters_ = {};
        f.texts_ = {};
        maxpolygon_ = std::max(maxpolygon_, f.maxpolygon_);
        maxnode_ = std::max(maxnode_, f.maxnode_);
    }
    maximaStale_ = false;
}

void VectorData::setHeader(std::vector<std::string> names, int valn) {
    valname_ = std::move(names);
    // The value table is laid out by valn_ columns, so a new attribute count is taken only while
    // there are no figures; the names are replaced in any case.
    if (valn != valn_) {
        // Only valid without figures: the value table has valn_ columns.
        if (objn() == 0) valn_ = valn;
    }
}

std::vector<std::string> VectorData::StandardHeader(const std::vector<std::string>& attributes, int maxline) {
    std::vector<std::string> h = attributes;
    h.push_back("type$");
    h.push_back("name$");
    h.push_back("NodeNum");
    // Gives maxline - 3 coordinate names, alternating x and y: maxline 7 gives x1, y1, x2, y2.
    for (int i = 0; i + 3 < maxline; ++i) h.push_back((i % 2 == 0 ? "x" : "y") + std::to_string(i / 2 + 1));
    return h;
}

void VectorData::fitHeader() {
    const int need = requiredMaxline();
    int have = maxline();
    // Names are only appended, so a header already wider than the figures need keeps its extra
    // columns.
    if (have < 3) {
        // A header without the structure columns: give it the usual ones.
        static const char* const kStructure[] = {"type$", "name$", "NodeNum"};
        for (int i = have; i < 3; ++i) valname_.push_back(kStructure[i]);
        have = 3;
    }
    for (int i = have; i < need; ++i) {
        const int c = i - 3;
        // c counts coordinate columns from 0, so even values give x and odd values give y of pair
        // c/2+1.
        valname_.push_back((c % 2 == 0 ? "x" : "y") + std::to_string(c / 2 + 1));
    }
}

int VectorData::addVariable(const std::string& name, std::string_view fill) {
    // The new column goes after the existing attributes in every row and holds `fill`. Its name
    // goes before the structure names, and the return value is its 1-based index.
    vals_.insertColumn(static_cast<std::size_t>(objn()), static_cast<std::size_t>(valn_),
                       static_cast<std::size_t>(valn_), fill);
    valname_.insert(valname_.begin() + valn_, name);
    return ++valn_;
}

void VectorData::removeVariable(int k) {
    // k is 1-based, as in the other accessors.
    vals_.eraseColumn(static_cast<std::size_t>(objn()), static_cast<std::size_t>(valn_),
                      static_cast<std::size_t>(k - 1));
    valname_.erase(valname_.begin() + (k - 1));
    --valn_;
}

// Counts the parts of figure j.
int VectorData::noden(int j) const {
    return static_cast<int>(figPart_[static_cast<std::size_t>(j)] - figPart_[static_cast<std::size_t>(j - 1)]);
}

int VectorData::Polygonnode(int j, int i) const {
    std::size_t p = part(j, i);
    return static_cast<int>(partNode_[p + 1] - partNode_[p]);
}

std::span<const double> VectorData::partX(int j, int i) const {
    std::size_t p = part(j, i);
    // These views point into x_ and y_, so any call that grows those tables, such as addNode,
    // addFigureFrom or setGeometry, can invalidate them.
    return {x_.data() + partNode_[p], static_cast<std::size_t>(partNode_[p + 1] - partNode_[p])};
}
std::span<const double> VectorData::partY(int j, int i) const {
    std::size_t p = part(j, i);
    return {y_.data() + partNode_[p], static_cast<std::size_t>(partNode_[p + 1] - partNode_[p])};
}
std::span<double> VectorData::partX(int j, int i) {
    std::size_t p = part(j, i);
    return {x_.data() + partNode_[p], static_cast<std::size_t>(partNode_[p + 1] - partNode_[p])};
}
std::span<double> VectorData::partY(int j, int i) {
    std::size_t p = part(j, i);
    return {y_.data() + partNode_[p], static_cast<std::size_t>(partNode_[p + 1] - partNode_[p])};
}

std::span<const double> VectorData::figureX(int j) const {
    // A figure's parts are stored next to each other, so all of its nodes form one run from its
    // first part's start to the next figure's.
    std::size_t a = partNode_[figPart_[static_cast<std::size_t>(j - 1)]];
    std::size_t b = partNode_[figPart_[static_cast<std::size_t>(j)]];
    return {x_.data() + a, b - a};
}
std::span<const double> VectorData::figureY(int j) const {
    std::size_t a = partNode_[figPart_[static_cast<std::size_t>(j - 1)]];
    std::size_t b = partNode_[figPart_[static_cast<std::size_t>(j)]];
    return {y_.data() + a, b - a};
}

int VectorData::addFigure(std::string_view type, std::string_view name) {
    types_.push_back(type);
    names_.push_back(name);
    for (int k = 0; k < valn_; ++k) vals_.push_back({});
    // The new figure starts with no parts; its closing offset copies the previous total.
    figPart_.push_back(figPart_.back());
    return objn();
}

int VectorData::addPart(std::string_view role) {
    // Appends to the last figure only. It returns that figure's part count, which is the 1-based
    // index of the new part.
    const Offset next = ToOffset(std::size_t{figPart_.back()} + 1);
    roles_.push_back(role);
    partNode_.push_back(partNode_.back());
    figPart_.back() = next;
    const std::size_t parts = figPart_.back() - figPart_[figPart_.size() - 2];
    noteMaxima(parts, 0);
    return static_cast<int>(parts);
}

void VectorData::addNode(double x, double y) {
    // Appends to the last part of the last figure, so a figure needs addPart before its first
    // node.
    const Offset next = ToOffset(std::size_t{partNode_.back()} + 1);
    x_.push_back(x);
    y_.push_back(y);
    partNode_.back() = next;
    noteMaxima(0, partNode_.back() - partNode_[partNode_.size() - 2]);
}

int VectorData::addFigureFrom(const VectorData& src, int j, bool withValues) {
    const int nj = addFigure(src.objtype(j), src.objname(j));
    if (withValues) {
        // Only the leading attributes that both sets share are copied; any further attributes stay
        // empty.
        const int n = std::min(valn_, src.valn());
        for (int k = 1; k <= n; ++k) setVal(nj, k, src.val(j, k));
    }
    for (int i = 1; i <= src.noden(j); ++i) {
        addPart(src.mergin(j, i));
        auto xs = src.partX(j, i);
        auto ys = src.partY(j, i);
        // Copies a whole part at once and moves the part's closing offset past it.
        const Offset end = ToOffset(std::size_t{partNode_.back()} + xs.size());
        x_.insert(x_.end(), xs.begin(), xs.end());
        y_.insert(y_.end(), ys.begin(), ys.end());
        partNode_.back() = end;
        noteMaxima(0, xs.size());
    }
    return nj;
}

std::vector<FigurePart> VectorData::geometry(int j) const {
    std::vector<FigurePart> parts;
    for (int i = 1; i <= noden(j); ++i) {
        FigurePart p;
        p.role = std::string(mergin(j, i));
        auto xs = partX(j, i);
        auto ys = partY(j, i);
        p.x.assign(xs.begin(), xs.end());
        p.y.assign(ys.begin(), ys.end());
        parts.push_back(std::move(p));
    }
    return parts;
}

void VectorData::setGeometry(int j, const std::vector<FigurePart>& parts) {
    const std::size_t f = static_cast<std::size_t>(j - 1);
    const std::size_t p0 = figPart_[f], p1 = figPart_[f + 1];
    const std::size_t n0 = partNode_[p0], n1 = partNode_[p1];
    // Same shape: overwrite in place.
    bool same = parts.size() == p1 - p0;
    // The shape counts as the same when the part count and each part's x count match the stored
    // node counts.
    for (std::size_t i = 0; same && i < parts.size(); ++i)
        same = parts[i].x.size() == partNode_[p0 + i + 1] - partNode_[p0 + i];
    if (same) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            roles_.set(p0 + i, parts[i].role);
            std::copy(parts[i].x.begin(), parts[i].x.end(),
                      x_.begin() + static_cast<std::ptrdiff_t>(partNode_[p0 + i]));
            // A part whose y list is shorter than x leaves the remaining y values as they were.
            std::size_t ny = std::min(parts[i].y.size(), parts[i].x.size());
            std::copy(parts[i].y.begin(), parts[i].y.begin() + static_cast<std::ptrdiff_t>(ny),
                      y_.begin() + static_cast<std::ptrdiff_t>(partNode_[p0 + i]));
        }
        return;
    }
    // New shape: rebuild the part and node arrays around this figure.
    std::vector<double> nx, ny;
    std::vector<std::size_t> counts;
    for (const FigurePart& p : parts) {
        // Each new part keeps only as many nodes as both of its coordinate lists have.
        const std::size_t n = std::min(p.x.size(), p.y.size());
        nx.insert(nx.end(), p.x.begin(), p.x.begin() + static_cast<std::ptrdiff_t>(n));
        ny.insert(ny.end(), p.y.begin(), p.y.begin() + static_cast<std::ptrdiff_t>(n));
        counts.push_back(n);
    }
    // The new totals must fit the offsets (before anything changes).
    ToOffset(x_.size() - (n1 - n0) + nx.size());
    ToOffset(roles_.size() - (p1 - p0) + parts.size());
    x_.erase(x_.begin() + static_cast<std::ptrdiff_t>(n0), x_.begin() + static_cast<std::ptrdiff_t>(n1));
    y_.erase(y_.begin() + static_cast<std::ptrdiff_t>(n0), y_.begin() + static_cast<std::ptrdiff_t>(n1));
    x_.insert(x_.begin() + static_cast<std::ptrdiff_t>(n0), nx.begin(), nx.end());
    y_.insert(y_.begin() + static_cast<std::ptrdiff_t>(n0), ny.begin(), ny.end());
    roles_.erase(p0, p1);
    // Role tables have no insert, so a new table is built from the roles before p0, the new roles,
    // and the later roles, which start at p0 again after the erase.
    CodedTexts roles(kRoles);
    roles.reserve(roles_.size() + parts.size());
    for (std::size_t i = 0; i < p0; ++i) roles.push_back(roles_.get(i));
    for (const FigurePart& p : parts) roles.push_back(p.role);
    for (std::size_t i = p0; i < roles_.size(); ++i) roles.push_back(roles_.get(i));
    roles_ = std::move(roles);
    // Part starts: those before p0 stay; the new ones; the later ones shift.
    Offsets pn(partNode_.begin(), partNode_.begin() + static_cast<std::ptrdiff_t>(p0) + 1);
    for (std::size_t c : counts) pn.push_back(static_cast<Offset>(pn.back() + c));
    const long long nodeShift = static_cast<long long>(nx.size()) - static_cast<long long>(n1 - n0);
    for (std::size_t p = p1 + 1; p < partNode_.size(); ++p)
        pn.push_back(static_cast<Offset>(static_cast<long long>(partNode_[p]) + nodeShift));
    partNode_.swap(pn);
    const long long partShift = static_cast<long long>(parts.size()) - static_cast<long long>(p1 - p0);
    for (std::size_t g = f + 1; g < figPart_.size(); ++g)
        figPart_[g] = static_cast<Offset>(static_cast<long long>(figPart_[g]) + partShift);
    // The maxima may shrink here, so they are rebuilt lazily rather than raised by noteMaxima.
    maximaStale_ = true;
}

void VectorData::keepFigures(const std::vector<bool>& keep) {
    VectorData out;
    out.filetype = filetype;
    out.comment = comment;
    out.valn_ = valn_;
    out.valname_ = valname_;
    // Figures past the end of `keep` are dropped, like those marked false.
    for (int j = 1; j <= objn(); ++j)
        if (static_cast<std::size_t>(j - 1) < keep.size() && keep[static_cast<std::size_t>(j - 1)])
            out.addFigureFrom(*this, j, true);
    *this = std::move(out);
}

std::size_t VectorData::memoryBytes() const {
    std::size_t b = vals_.memoryBytes() + types_.memoryBytes() + names_.memoryBytes() + roles_.memoryBytes();
    b += (figPart_.capacity() + partNode_.capacity()) * sizeof(Offset) +
         (x_.capacity() + y_.capacity()) * sizeof(double);
    // Counts heap capacity only for names longer than 15 characters and treats shorter names as
    // held inside the string object.
    for (const std::string& s : valname_) b += sizeof(std::string) + (s.size() > 15 ? s.capacity() : 0);
    return b;
}

}  // namespace tv
