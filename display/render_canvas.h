// The working arrays of one rendering and the pieces its painters share.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/run_status.h"
#include "core/variables.h"
#include "display/render.h"

namespace tv::render_detail {

// The variable a colour or order box names (the last of that name); an
// empty box names none. RenderLayers has refused a name the layer lacks.
inline int NamedVariable(const std::vector<std::string>& names, int count, const std::string& name) {
    return name.empty() ? 0 : LastIndexOf(names, count, name);
}

inline std::string NotNumberMessage(const std::string& what, const std::string& name, std::string_view value) {
    return what + " " + name + " に数値でない値「" + std::string(value) + "」があります";
}

// The pixel centres along one axis, from + step × (i - 0.5) for i = 1..n,
// with the searches of a sorted array answered from the step and settled
// against the stored values (so they agree exactly with the comparisons).
struct Centres {
    std::vector<double> c;
    double from = 0, step = 1;

    void build(double lo, double hi, int n) {
        from = lo;
        step = (hi - lo) / n;
        c.resize(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) c[static_cast<std::size_t>(i - 1)] = lo + (hi - lo) / n * (i - 0.5);
    }
    double operator[](std::size_t i) const { return c[i]; }
    int size() const { return static_cast<int>(c.size()); }
    int guess(double v) const {
        const double t = std::ceil((v - from) / step - 0.5);
        if (!(t > 0)) return 0;
        return t < size() ? static_cast<int>(t) : size();
    }
    // How many centres lie below v (the index std::lower_bound gives).
    int below(double v) const {
        int k = guess(v);
        while (k > 0 && c[static_cast<std::size_t>(k - 1)] >= v) --k;
        while (k < size() && c[static_cast<std::size_t>(k)] < v) ++k;
        return k;
    }
    // How many centres lie at or below v (the index std::upper_bound gives).
    int atOrBelow(double v) const {
        int k = guess(v);
        while (k > 0 && c[static_cast<std::size_t>(k - 1)] > v) --k;
        while (k < size() && c[static_cast<std::size_t>(k)] <= v) ++k;
        return k;
    }
};

// Zeroed memory for the large working arrays, mapped from the system: its
// pages are zero until first touched, so the parts of a large picture that
// nothing paints cost nothing.
class ZeroedMemory {
public:
    ZeroedMemory() = default;
    explicit ZeroedMemory(std::size_t bytes) : bytes_(bytes ? bytes : 1) {
        void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        p_ = p;
    }
    ~ZeroedMemory() {
        if (p_) ::munmap(p_, bytes_);
    }
    ZeroedMemory(ZeroedMemory&& o) noexcept : p_(std::exchange(o.p_, nullptr)), bytes_(o.bytes_) {}
    ZeroedMemory& operator=(ZeroedMemory&& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(bytes_, o.bytes_);
        return *this;
    }
    template <typename T>
    T* as() const {
        return static_cast<T*>(p_);
    }

private:
    void* p_ = nullptr;
    std::size_t bytes_ = 0;
};

// The working arrays of one run. A pixel's colours start at 255. Two forms
// hold them:
//  - palette: each pixel holds the index of its three colours in a table of
//    the distinct colour triples painted so far (index 0 is the untouched
//    255, 255, 255). A figure paints all its pixels alike, so a pixel's new
//    colours depend only on its old index: each old index is worked out once
//    per figure and the result shared. 4 bytes a pixel, the same doubles as
//    the dense form computes;
//  - dense: three doubles per pixel, set to 255 when a pixel is first touched
//    (kTouched). Taken for raster layers and backgrounds, whose colours come
//    cell by cell, and when the palette grows past its limit.
// Both are mapped zeroed memory, so pixels nothing paints cost nothing.
struct Canvas {
    static constexpr std::uint8_t kHit = 1;      // covered: no ground colour
    static constexpr std::uint8_t kTouched = 2;  // dense colours hold their values

    using Triple = std::array<double, 3>;

    int W = 0, H = 0;
    ZeroedMemory colourMemory, stateMemory, indexMemory;
    double* colourStore = nullptr;   // dense: 3 per pixel, row-major from the south-west
    std::uint32_t* index = nullptr;  // palette: the colour index of each pixel
    std::uint8_t* state = nullptr;
    std::vector<Triple> palette;
    std::size_t paletteLimit = 0;
    std::vector<double> order;  // only when an order variable is used
    Centres cx, cy;             // pixel centres

    std::size_t at(int x, int y) const {
        return static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x - 1);
    }
    std::size_t size() const { return static_cast<std::size_t>(W) * static_cast<std::size_t>(H); }
    bool dense() const { return colourStore != nullptr; }

    void startPalette(std::size_t limit) {
        indexMemory = ZeroedMemory(size() * sizeof(std::uint32_t));
        index = indexMemory.as<std::uint32_t>();
        palette.assign(1, Triple{255, 255, 255});
        paletteLimit = limit;
    }
    // Turns to the dense form (the palette's colours copied out).
    void makeDense() {
        if (dense()) return;
        colourMemory = ZeroedMemory(size() * 3 * sizeof(double));
        colourStore = colourMemory.as<double>();
        if (index) {
            const std::size_t n = size();
            for (std::size_t p = 0; p < n; ++p) {
                if (index[p] == 0) continue;
                const Triple& t = palette[index[p]];
                double* c = colourStore + p * 3;
                c[0] = t[0];
                c[1] = t[1];
                c[2] = t[2];
                state[p] |= kTouched;
            }
            indexMemory = ZeroedMemory();
            index = nullptr;
            palette.clear();
            palette.shrink_to_fit();
        }
    }
    // Dense: the three colours of pixel p, for writing.
    double* colour(std::size_t p) {
        double* c = colourStore + p * 3;
        if (!(state[p] & kTouched)) {
            c[0] = c[1] = c[2] = 255;
            state[p] |= kTouched;
        }
        return c;
    }
    bool hit(std::size_t p) const { return state[p] & kHit; }
    void setHit(std::size_t p, bool on) {
        state[p] = static_cast<std::uint8_t>(on ? state[p] | kHit : state[p] & ~kHit);
    }
};

// The scales of the three channels from the ranges that `range` finds (it
// gives the message of a value that is not a number, "" otherwise); the
// first such message stops them.
template <typename RangeFn>
std::string Scales(const std::array<int, 3>& vars, const LayerColour& opt, RangeFn range,
                   std::array<ChannelScale, 3>& s) {
    for (int c = 0; c < 3; ++c) {
        double mn = 0, mx = 0;
        if (vars[static_cast<std::size_t>(c)] != 0) {
            if (std::string m = range(vars[static_cast<std::size_t>(c)], mn, mx); !m.empty()) return m;
            if (opt.interval) {
                mn = opt.lower;
                mx = opt.upper;
            }
        }
        s[static_cast<std::size_t>(c)] = ScaleFromRange(vars[static_cast<std::size_t>(c)], mn, mx);
    }
    return {};
}

// Range of raster variable v over its cells that are not missing; the message
// of a value that is not a number ("" when every value is one).
std::string RasterRange(const RasterData& r, int v, double& mn, double& mx, const std::string& what);
// The same over the figures of a vector layer (its missing-value text besides).
std::string VectorRange(const VectorData& d, int v, double& mn, double& mx, const std::string& what,
                        const std::string& missvalue);
// Colours of every cell of a raster for one channel; NaN where the cell is
// missing. A channel without a variable has one colour for every cell.
std::vector<double> CellColours(const RasterData& r, const ChannelScale& s, const LayerColour& opt);
// The raster cell index (from 1) that holds each centre, 0 when off the grid.
std::vector<int> CellIndex(const std::vector<double>& centres, double from, double to, int cells);

// The painters of the background, a raster layer and a vector layer.
RunStatus PaintBackground(Canvas& cv, const RenderSettings& s, const Feedback& progress);
RunStatus PaintRasterLayer(Canvas& cv, const RenderSettings& s, const Feedback& progress);
RunStatus PaintVectorLayer(Canvas& cv, const RenderSettings& s, const Feedback& progress);

}  // namespace tv::render_detail
