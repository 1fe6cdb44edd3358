// The vector data set: one vector file held in memory by a tool window.
//
// All indices are 1-based, as in the file layout: figure j = 1..objn(),
// attribute k = 1..valn(), part i = 1..noden(j), node k = 1..Polygonnode(j, i),
// header name i = 1..valn() + maxline().
//
// Storage is compact: attribute values and names are TextCells (8 bytes each
// for short texts), types and roles one byte each for the usual words
// (CodedTexts), the first part of each figure and the first node of each part
// 4 bytes, and the nodes of all parts lie in two arrays of doubles one after
// the other, as they come in the file. Nothing is sized figures x largest
// part count x largest node count. The nodes of one part are contiguous:
// partX(j, i) / partY(j, i) give them as spans.
//
// Text views returned by val(), objtype(), objname() and mergin() stay valid
// until the data set is next changed; copy them (std::string) to keep them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_cells.h"

namespace tv {

// The size figures that the checker derives from a file.
struct VectorSize {
    int valn = 0;
    int objn = 0;
    int maxline = 3;
    int maxpolygon = 0;
    int maxnode = 0;
    // Parts and nodes of all figures together (the checker counts them so
    // that the reader can size its arrays once).
    long long totalParts = 0;
    long long totalNodes = 0;
};

// The figure types the files know, by their type text (Unknown for any
// other), and the shape each stands for: lines and trees are drawn and
// measured as lines, polygons and areas as areas.
enum class FigureKind { Point, Line, Polygon, Area, Tree, Unknown };
enum class FigureShape { Point, Linear, Areal, Unknown };

inline FigureKind FigureKindOf(std::string_view type) {
    switch (type.size()) {
        case 4:
            if (type == "line") return FigureKind::Line;
            if (type == "area") return FigureKind::Area;
            if (type == "tree") return FigureKind::Tree;
            break;
        case 5:
            if (type == "point") return FigureKind::Point;
            break;
        case 7:
            if (type == "polygon") return FigureKind::Polygon;
            break;
        default: break;
    }
    return FigureKind::Unknown;
}

inline FigureShape FigureShapeOf(std::string_view type) {
    switch (FigureKindOf(type)) {
        case FigureKind::Point: return FigureShape::Point;
        case FigureKind::Line:
        case FigureKind::Tree: return FigureShape::Linear;
        case FigureKind::Polygon:
        case FigureKind::Area: return FigureShape::Areal;
        case FigureKind::Unknown: break;
    }
    return FigureShape::Unknown;
}

// One figure's parts in plain form (for building and editing).
struct FigurePart {
    std::string role;  // mergin: "out", "in", "root", "connect 3", or ""
    std::vector<double> x, y;
};

// Texts that are nearly always one of a few words (figure types, part
// roles): one byte a cell for each of the words, and any other text in a
// TextCells beside, which is made only when such a text comes.
class CodedTexts {
public:
    // The words must outlive the cells (string literals); at most 255.
    explicit CodedTexts(std::span<const std::string_view> words) : words_(words) {}

    std::size_t size() const { return codes_.size(); }
    void clear();
    void reserve(std::size_t n);
    std::string_view get(std::size_t i) const {
        const std::uint8_t c = codes_[i];
        return c < words_.size() ? words_[c] : other_.get(i);
    }
    void set(std::size_t i, std::string_view text);
    void push_back(std::string_view text);
    // Erases cells [from, to).
    void erase(std::size_t from, std::size_t to);
    std::size_t memoryBytes() const { return codes_.capacity() + other_.memoryBytes(); }
    // Grows or shrinks to n cells; new cells hold the first word.
    void resize(std::size_t n);
    // Sets cell i to one of the words and returns true, or returns false for
    // any other text (left to set()). Touches nothing but the cell, so
    // distinct cells may be set so from several threads at once.
    bool setWord(std::size_t i, std::string_view text) {
        const std::uint8_t c = code(text);
        if (c == kOther || hasOther_) return false;
        codes_[i] = c;
        return true;
    }

private:
    static constexpr std::uint8_t kOther = 255;
    std::uint8_t code(std::string_view text) const {
        for (std::size_t c = 0; c < words_.size(); ++c)
            if (words_[c] == text) return static_cast<std::uint8_t>(c);
        return kOther;
    }
    void makeOther();

    std::span<const std::string_view> words_;
    std::vector<std::uint8_t, detail::ZeroedAllocator<std::uint8_t>> codes_;
    // Once a text other than the words has come, one cell for each code
    // (the word cells hold the empty text); empty before.
    bool hasOther_ = false;
    TextCells other_;
};

class VectorData {
public:
    std::string filetype = "vector";
    std::string comment;

    // ------------------------------------------------------------ size figures
    int valn() const { return valn_; }
    int objn() const { return static_cast<int>(figPart_.size()) - 1; }
    // Header columns after the attributes ("type$", name, count, coordinates).
    int maxline() const { return static_cast<int>(valname_.size()) - valn_; }
    // Largest part count and largest node count of one part over the figures.
    int maxpolygon() const;
    int maxnode() const;
    VectorSize size() const;
    // 3 + the widest figure's geometry fields: the maxline a file of these
    // figures needs (3 without figures).
    int requiredMaxline() const;

    // ------------------------------------------------------------ dimensioning
    // Empties the data set (no header, no figures; filetype "vector").
    void clear();
    // Empties it and makes it ready for a file of these size figures: valn
    // attributes, the header sized valn + maxline (empty names), room reserved
    // for objn figures. Figures are then added with addFigure().
    void dimension(const VectorSize& s);
    // Room for s.objn figures, s.totalParts parts and s.totalNodes nodes in
    // all (a read that learns the size as it goes).
    void reserve(const VectorSize& s);

    // ------------------------------------------------------------ header
    const std::string& valname(int i) const { return valname_[static_cast<std::size_t>(i - 1)]; }
    void setValname(int i, std::string name) { valname_[static_cast<std::size_t>(i - 1)] = std::move(name); }
    const std::vector<std::string>& valnames() const { return valname_; }
    // Replaces the whole header: names 1..valn are the attributes, the rest
    // "type$", the name column, the count column and the coordinate columns.
    // The attribute count of existing figures must not change (use
    // addVariable / removeVariable for that).
    void setHeader(std::vector<std::string> names, int valn);
    // The writers' header for these attributes: the names, "type$", "name$",
    // "NodeNum" and "x1", "y1", "x2", "y2", ... up to maxline columns after the
    // attributes (for maxline 5: "x1", "y1").
    static std::vector<std::string> StandardHeader(const std::vector<std::string>& attributes, int maxline);
    // Extends the coordinate columns ("x<n>", "y<n>") until the header is as
    // wide as requiredMaxline(); an already wider header is kept.
    void fitHeader();

    // ------------------------------------------------------------ attributes
    std::string_view val(int j, int k) const { return vals_.get(cell(j, k)); }
    void setVal(int j, int k, std::string_view v) { vals_.set(cell(j, k), v); }
    // Adds an attribute variable after the existing ones (before "type$");
    // every figure gets `fill`. Returns its index (the new valn()).
    int addVariable(const std::string& name, std::string_view fill = "null");
    // Removes attribute k (names and values).
    void removeVariable(int k);

    // ------------------------------------------------------------ figures
    std::string_view objtype(int j) const { return types_.get(static_cast<std::size_t>(j - 1)); }
    void setObjtype(int j, std::string_view t) { types_.set(static_cast<std::size_t>(j - 1), t); }
    std::string_view objname(int j) const { return names_.get(static_cast<std::size_t>(j - 1)); }
    void setObjname(int j, std::string_view n) { names_.set(static_cast<std::size_t>(j - 1), n); }

    // Number of parts of figure j (1 for a point, line or polygon).
    int noden(int j) const;
    // Role of part i of figure j ("" for a point).
    std::string_view mergin(int j, int i) const { return roles_.get(part(j, i)); }
    void setMergin(int j, int i, std::string_view role) { roles_.set(part(j, i), role); }
    // Node count of part i of figure j.
    int Polygonnode(int j, int i) const;

    // Node k of part i of figure j.
    double nodex(int j, int i, int k) const { return x_[node(j, i, k)]; }
    double nodey(int j, int i, int k) const { return y_[node(j, i, k)]; }
    double& nodex(int j, int i, int k) { return x_[node(j, i, k)]; }
    double& nodey(int j, int i, int k) { return y_[node(j, i, k)]; }
    // All nodes of part i of figure j.
    std::span<const double> partX(int j, int i) const;
    std::span<const double> partY(int j, int i) const;
    std::span<double> partX(int j, int i);
    std::span<double> partY(int j, int i);
    // All nodes of figure j, parts one after the other (node n of the figure
    // counted over its parts in order is element n - 1: the numbering of a
    // tree's "connect n").
    std::span<const double> figureX(int j) const;
    std::span<const double> figureY(int j) const;

    // ------------------------------------------------------------ building
    // Appends a figure without parts; its values are the empty text. Returns j.
    int addFigure(std::string_view type, std::string_view name);
    // Appends a part to the last figure; returns its index i.
    int addPart(std::string_view role);
    // Appends a node to the last part of the last figure.
    void addNode(double x, double y);
    // Appends a copy of figure j of src: type, name and geometry; with
    // values, also the attribute values (src must have the same valn()),
    // otherwise the empty text. Returns the new figure's index.
    int addFigureFrom(const VectorData& src, int j, bool withValues);
    // The parts of figure j, and replacing them (the figure keeps its index,
    // type, name and values).
    std::vector<FigurePart> geometry(int j) const;
    void setGeometry(int j, const std::vector<FigurePart>& parts);
    // Keeps the figures for which keep[j - 1] is true, in order.
    void keepFigures(const std::vector<bool>& keep);

    // ------------------------------------------------------------ filling in place
    // A read that knows its totals beforehand fills the tables in place, from
    // several threads at once. sizeFill gives a data set without figures
    // (dimensioned, its header set) objn figures, `parts` parts and `nodes`
    // nodes. Each thread then fills its own consecutive range of figures with
    // a Fill that starts at the first figure, part and node of its range, the
    // ranges following each other in order. finishFill, on one thread, sets
    // what the fills left to it (texts that need a table's shared store: long
    // texts, types and roles other than the usual words) in the order of the
    // fills, and the maxima. The data set is then as if the figures had been
    // added one by one.
    class Fill {
    public:
        // The range: figures from `figure`, parts from `part`, nodes from
        // `node`, each up to (not including) its end. A figure, part or node
        // past the end is not stored: the fill is then overrun.
        Fill(VectorData& d, std::size_t figure, std::size_t part, std::size_t node, std::size_t figureEnd,
             std::size_t partEnd, std::size_t nodeEnd)
            : d_(&d),
              figure_(figure),
              part_(part),
              node_(node),
              figureEnd_(figureEnd),
              partEnd_(partEnd),
              nodeEnd_(nodeEnd) {}
        void addFigure() {
            // An overrun fill stores nothing more (its last figure takes what
            // comes, within its range).
            if (figure_ == figureEnd_) {
                overrun_ = true;
                return;
            }
            cell_ = figure_ * static_cast<std::size_t>(d_->valn_);
            d_->figPart_[figure_++] = static_cast<Offset>(part_);
            figureParts_ = 0;
        }
        void setVal(int k, std::string_view v) {
            const std::size_t i = cell_ + static_cast<std::size_t>(k - 1);
            if (v.size() <= TextCells::kShortMax) d_->vals_.set(i, v);
            else later(kVals, i, v);
        }
        void setObjtype(std::string_view t) {
            if (!d_->types_.setWord(figure_ - 1, t)) later(kTypes, figure_ - 1, t);
        }
        void setObjname(std::string_view n) {
            if (n.size() <= TextCells::kShortMax) d_->names_.set(figure_ - 1, n);
            else later(kNames, figure_ - 1, n);
        }
        void addPart(std::string_view role) {
            if (part_ == partEnd_ || overrun_) {
                overrun_ = true;
                return;
            }
            d_->partNode_[part_] = static_cast<Offset>(node_);
            if (!d_->roles_.setWord(part_, role)) later(kRoles, part_, role);
            ++part_;
            maxpolygon_ = std::max(maxpolygon_, ++figureParts_);
            partNodes_ = 0;
        }
        void addNode(double x, double y) {
            if (node_ == nodeEnd_ || overrun_) {
                overrun_ = true;
                return;
            }
            d_->x_[node_] = x;
            d_->y_[node_] = y;
            ++node_;
            maxnode_ = std::max(maxnode_, ++partNodes_);
        }
        // Figures, parts and nodes filled up to now (the next of each).
        std::size_t figure() const { return figure_; }
        std::size_t part() const { return part_; }
        std::size_t node() const { return node_; }
        bool overrun() const { return overrun_; }

    private:
        friend class VectorData;
        enum Table : std::uint8_t { kVals, kTypes, kNames, kRoles };
        struct Later {
            Table table;
            std::size_t index, at, size;
        };
        void later(Table t, std::size_t i, std::string_view text) {
            laters_.push_back({t, i, texts_.size(), text.size()});
            texts_.append(text);
        }

        VectorData* d_;
        std::size_t figure_, part_, node_, figureEnd_, partEnd_, nodeEnd_, cell_ = 0;
        bool overrun_ = false;
        int figureParts_ = 0, partNodes_ = 0, maxpolygon_ = 0, maxnode_ = 0;
        std::vector<Later> laters_;
        std::string texts_;
    };
    void sizeFill(int objn, std::size_t parts, std::size_t nodes);
    void finishFill(std::vector<Fill>& fills);

    // Heap bytes held (benchmark figures).
    std::size_t memoryBytes() const;

private:
    std::size_t cell(int j, int k) const {
        return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(valn_) + static_cast<std::size_t>(k - 1);
    }
    std::size_t part(int j, int i) const {
        return static_cast<std::size_t>(figPart_[static_cast<std::size_t>(j - 1)]) + static_cast<std::size_t>(i - 1);
    }
    std::size_t node(int j, int i, int k) const {
        return static_cast<std::size_t>(partNode_[part(j, i)]) + static_cast<std::size_t>(k - 1);
    }
    void noteMaxima(std::size_t parts, std::size_t nodes);

    // Part and node numbers; more than 2^32 - 1 parts or nodes would take
    // more memory than any machine the program runs on (bad_alloc).
    using Offset = std::uint32_t;
    using Offsets = std::vector<Offset, detail::ZeroedAllocator<Offset>>;
    using Coordinates = std::vector<double, detail::ZeroedAllocator<double>>;
    static constexpr std::string_view kTypes[] = {"point", "line", "polygon", "area", "tree", ""};
    static constexpr std::string_view kRoles[] = {"", "out", "in", "root"};
    static Offset ToOffset(std::size_t n);

    int valn_ = 0;
    std::vector<std::string> valname_;
    TextCells vals_;            // objn x valn, row-major
    CodedTexts types_{kTypes};  // per figure
    TextCells names_;           // per figure
    Offsets figPart_{0};        // first part of each figure; objn + 1 entries
    CodedTexts roles_{kRoles};  // per part
    Offsets partNode_{0};       // first node of each part; parts + 1 entries
    Coordinates x_, y_;         // per node
    mutable int maxpolygon_ = 0, maxnode_ = 0;
    mutable bool maximaStale_ = false;
};

}  // namespace tv
