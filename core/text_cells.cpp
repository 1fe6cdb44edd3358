/*
 * Stores each text as one integer cell. A text of up to sizeof(Cell) - 1 bytes sits inside the
 * cell, with its length in the top byte. A longer text is appended to a shared byte arena, and the
 * cell holds its offset. make does the encoding. setSlow, resize, erase and eraseColumn add the
 * arena bytes of the cells they drop to dead_, then call compactIfWasteful, which rebuilds the
 * arena from the live cells once enough of it is dead.
 */
#include "core/text_cells.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "core/large_pages.h"

namespace tv {

// The inline bytes are copied to the start of the cell's memory and the tag is shifted into the
// top byte. On little-endian hardware that top byte is the last one, so get can view the text in
// place at &cells_[i].
static_assert(std::endian::native == std::endian::little, "TextCells keeps short texts in the cell's first bytes");

namespace detail {

TextArena::TextArena(const TextArena& o) {
    if (!o.size_) return;
    const std::size_t cap = ZeroedRoom(o.size_);
    p_ = static_cast<char*>(AllocateZeroed(cap));
    if (!p_) throw std::bad_alloc();
    cap_ = cap;
    std::memcpy(p_, o.p_, o.size_);
    size_ = o.size_;
}

void TextArena::swap(TextArena& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(size_, o.size_);
    std::swap(cap_, o.cap_);
}

// Capacity takes the largest of double the old one, the exact need and 256, so repeated appends
// cost amortised linear time. For example, cap 256, size 250 and more 20 give max(512, 270, 256) =
// 512 before ZeroedRoom.
void TextArena::grow(std::size_t more) {
    if (more <= room()) return;
    if (more > static_cast<std::size_t>(-1) / 2 - size_) throw std::bad_alloc();
    std::size_t cap = std::max({cap_ * 2, size_ + more, std::size_t{256}});
    cap = ZeroedRoom(cap);
    void* q = ReallocateZeroed(p_, cap_, cap);
    if (!q) throw std::bad_alloc();
    p_ = static_cast<char*>(q);
    cap_ = cap;
}

}  // namespace detail

template <typename Cell>
void BasicTextCells<Cell>::clear() {
    cells_.clear();
    arena_.clear();
    dead_ = 0;
}

template <typename Cell>
Cell BasicTextCells<Cell>::make(std::string_view text) {
    if (text.size() <= kInline) {
        Cell c = 0;
        // An empty view may carry no pointer at all: copy nothing then.
        if (!text.empty()) std::memcpy(&c, text.data(), text.size());
        c |= static_cast<Cell>(text.size()) << kShift;
        return c;
    }
    if constexpr (kInline < 4)
        if (text.size() == 4 && std::memcmp(text.data(), "null", 4) == 0) return kNull;
    // Every footprint is a whole number of units, so at stays unit-aligned. For example, a 10-byte
    // text takes 1 + 10 = 11 bytes, padded to 12 in narrow cells. A 300-byte text takes 5 + 300 =
    // 305 bytes, or 308 in narrow cells.
    const std::size_t at = arena_.size(), need = Footprint(text.size());
    if (at / kUnit > static_cast<std::size_t>(kOffsetMask)) throw std::bad_alloc();
    const char* src = text.data();
    if (need > arena_.room()) {
        // The text may lie in the arena itself (a value copied from another
        // cell): growing moves the arena, so the text is found again by its
        // offset.
        const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(arena_.data());
        const std::uintptr_t t = reinterpret_cast<std::uintptr_t>(src);
        const bool inside = arena_.data() && t >= from && t < from + at;
        arena_.grow(need);
        if (inside) src = arena_.data() + (t - from);
    }
    char* dst = arena_.data() + at;
    // The padding of the last unit is zero.
    if constexpr (kUnit > 1) std::memset(dst + need - kUnit, 0, kUnit);
    // Lengths up to 254 take one header byte; 255 marks that a 4-byte length follows, which get
    // reads back.
    if (text.size() < kLongLength) {
        *dst = static_cast<char>(text.size());
        std::memcpy(dst + 1, src, text.size());
    } else {
        const std::uint32_t len = static_cast<std::uint32_t>(text.size());
        *dst = static_cast<char>(kLongLength);
        std::memcpy(dst + 1, &len, 4);
        std::memcpy(dst + 5, src, text.size());
    }
    arena_.resize(at + need);
    return static_cast<Cell>(kArenaFlag | static_cast<Cell>(at / kUnit));
}

template <typename Cell>
void BasicTextCells<Cell>::setSlow(std::size_t i, std::string_view text) {
    const Cell old = cells_[i];
    if (InArena(old)) {
        // A text of the arena may be set to (a part of) itself: copy first.
        std::string_view cur = get(i);
        // Setting the very same view does nothing, so the text is neither copied again nor counted
        // dead.
        if (cur.size() == text.size() && cur.data() == text.data()) return;
        dead_ += Footprint(cur.size());
    }
    cells_[i] = make(text);
    compactIfWasteful();
}

template <typename Cell>
void BasicTextCells<Cell>::reserve(std::size_t n) {
    if (n <= cells_.capacity()) return;
    cells_.reserve(n);
}

template <typename Cell>
void BasicTextCells<Cell>::push_back(std::string_view text) {
    cells_.push_back(make(text));
}

template <typename Cell>
void BasicTextCells<Cell>::append(std::size_t n, std::string_view text) {
    if (n == 0) return;
    const Cell first = make(text);
    if (!InArena(first)) {
        cells_.insert(cells_.end(), n, first);
        return;
    }
    // Every long text has its own bytes in the arena; `text` may lie in the
    // arena, which moves as it grows.
    cells_.push_back(first);
    // The text is copied out because each make below may move the arena and leave a view into it
    // dangling. Each cell gets its own arena bytes, so dropping one cell frees exactly its own
    // footprint.
    const std::string keep(get(cells_.size() - 1));
    for (std::size_t i = 1; i < n; ++i) cells_.push_back(make(keep));
}

template <typename Cell>
void BasicTextCells<Cell>::resize(std::size_t n) {
    const std::size_t old = cells_.size();
    std::size_t room = cells_.capacity();
    if (cells_.empty() && room < n) {
        // A table sized at once: fresh zeroed memory, as it comes.
        reserve(n);
        room = 0;
    }
    for (std::size_t i = n; i < cells_.size(); ++i)
        if (InArena(cells_[i])) dead_ += Footprint(get(i).size());
    // New cells are the empty text (0). Grown past the old capacity, the
    // table is fresh zeroed memory; grown within it, the cells are cleared.
    cells_.resize(n);
    // The allocator's construct leaves value-initialised cells as they are, so cells reused within
    // the old capacity are cleared here. For example, size 10, capacity 100 and a resize to 50
    // clear cells 10 to 49. After the reserve above, room is 0 and fresh zeroed memory needs no
    // clearing.
    if (n > old && n <= room) std::memset(cells_.data() + old, 0, (n - old) * sizeof(Cell));
    compactIfWasteful();
}

template <typename Cell>
void BasicTextCells<Cell>::erase(std::size_t from, std::size_t to) {
    if (from >= to) return;
    for (std::size_t i = from; i < to; ++i)
        if (InArena(cells_[i])) dead_ += Footprint(get(i).size());
    cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(from), cells_.begin() + static_cast<std::ptrdiff_t>(to));
    compactIfWasteful();
}

template <typename Cell>
void BasicTextCells<Cell>::insertColumn(std::size_t rows, std::size_t cols, std::size_t at, std::string_view fill) {
    // fill is copied because make may move the arena it points into. cells_ must hold rows * cols
    // cells and at must be at most cols. Each row gets its own make, so a long fill has separate
    // arena bytes per row.
    std::string keep(fill);
    Cells out;
    out.reserve(rows * (cols + 1));
    for (std::size_t r = 0; r < rows; ++r) {
        const Cell* row = cells_.data() + r * cols;
        out.insert(out.end(), row, row + at);
        out.push_back(make(keep));
        out.insert(out.end(), row + at, row + cols);
    }
    cells_.swap(out);
}

template <typename Cell>
void BasicTextCells<Cell>::eraseColumn(std::size_t rows, std::size_t cols, std::size_t at) {
    Cells out;
    out.reserve(rows * (cols - 1));
    for (std::size_t r = 0; r < rows; ++r) {
        const Cell* row = cells_.data() + r * cols;
        // get still indexes the old layout, because cells_ is replaced only after the loop.
        if (InArena(row[at])) dead_ += Footprint(get(r * cols + at).size());
        out.insert(out.end(), row, row + at);
        out.insert(out.end(), row + at + 1, row + cols);
    }
    cells_.swap(out);
    compactIfWasteful();
}

template <typename Cell>
void BasicTextCells<Cell>::compactIfWasteful() {
    // Compacts only when at least 1 MiB and at least half of the arena is dead. For example, 1.5
    // MiB dead in a 3 MiB arena compacts, while 1 MiB dead of 3 MiB does not.
    if (dead_ < (1u << 20) || dead_ * 2 < arena_.size()) return;
    detail::TextArena fresh;
    fresh.grow(arena_.size() - dead_);
    for (Cell& c : cells_) {
        if (!InArena(c)) continue;
        const std::size_t off = static_cast<std::size_t>(c & kOffsetMask) * kUnit;
        const std::string_view text = get(static_cast<std::size_t>(&c - cells_.data()));
        const std::size_t at = fresh.size(), bytes = Footprint(text.size());
        if (bytes > fresh.room()) fresh.grow(bytes);
        std::memcpy(fresh.data() + at, arena_.data() + off, bytes);
        fresh.resize(at + bytes);
        c = static_cast<Cell>(kArenaFlag | static_cast<Cell>(at / kUnit));
    }
    arena_.swap(fresh);
    dead_ = 0;
}

template class BasicTextCells<std::uint64_t>;
template class BasicTextCells<std::uint32_t>;

}  // namespace tv
