// Compact storage of many short texts (attribute values, raster values, figure
// names and types, part roles).
//
// TextCells takes 8 bytes a cell: a text of up to 7 bytes is held inside the
// cell; a longer one lives in one shared arena (length and bytes) and the cell
// holds its offset. So a million values cost 8 MB plus the bytes of their long
// texts, not a heap string each. NarrowTextCells, for grids of short values
// (raster values), takes 4 bytes a cell: texts of up to 3 bytes and "null" in
// the cell, longer ones in the arena. Texts are kept byte for byte either way.
// A view returned by get() stays valid until the container is next changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/zeroed_memory.h"

namespace tv {

namespace detail {
// Memory that comes zeroed (AllocateZeroed: fresh pages from the system are
// zero already, so a large table costs no clearing pass, and it lies on large
// pages); a value-initialised element is left as the memory holds it. Only
// for trivial types whose zero bytes are their zero value.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* p = AllocateZeroed(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeZeroed(p, n * sizeof(T)); }
    template <typename U>
    void construct(U*) noexcept {}
    template <typename U, typename... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(static_cast<A&&>(a)...);
    }
    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept {
        return true;
    }
};

// The bytes of the long texts: one block that grows at its end. Small, it
// lives on the heap; from 1 MB on it is a mapping of its own on large pages,
// which grows by moving its pages rather than copying its bytes (see
// ReallocateZeroed), so filling it costs time in step with its size.
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena& o);
    TextArena(TextArena&& o) noexcept { swap(o); }
    TextArena& operator=(TextArena o) noexcept {
        swap(o);
        return *this;
    }
    ~TextArena() { FreeZeroed(p_, cap_); }
    void swap(TextArena& o) noexcept;

    const char* data() const { return p_; }
    char* data() { return p_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return cap_; }
    std::size_t room() const { return cap_ - size_; }
    void clear() { size_ = 0; }
    // Room for `more` bytes past the end (the block may move).
    void grow(std::size_t more);
    void resize(std::size_t n) { size_ = n; }  // n <= capacity()

private:
    char* p_ = nullptr;
    std::size_t size_ = 0, cap_ = 0;
};
}  // namespace detail

template <typename Cell>
class BasicTextCells {
public:
    std::size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    void clear();
    // Room for n cells (large tables on large pages, see AllocateZeroed).
    void reserve(std::size_t n);
    // Grows or shrinks to n cells; new cells hold the empty text.
    void resize(std::size_t n);

    std::string_view get(std::size_t i) const {
        const Cell c = cells_[i];
        const std::size_t tag = static_cast<std::size_t>(c >> kShift);
        if (tag <= kInline) return std::string_view(reinterpret_cast<const char*>(&cells_[i]), tag);
        if constexpr (kInline < 4)
            if (c == kNull) return "null";
        // A long text in the arena: its length and bytes (see Footprint).
        const char* p = arena_.data() + static_cast<std::size_t>(c & kOffsetMask) * kUnit;
        const std::size_t len = static_cast<unsigned char>(*p);
        if (len != kLongLength) [[likely]]
            return std::string_view(p + 1, len);
        std::uint32_t big;
        std::memcpy(&big, p + 1, 4);
        return std::string_view(p + 5, big);
    }
    // Short texts over short texts (the common case) inline.
    void set(std::size_t i, std::string_view text) {
        if (text.size() <= kInline && (cells_[i] >> kShift) <= kInline) {
            Cell c = 0;
            if (!text.empty()) std::memcpy(&c, text.data(), text.size());
            cells_[i] = c | (static_cast<Cell>(text.size()) << kShift);
            return;
        }
        setSlow(i, text);
    }
    void push_back(std::string_view text);
    // Appends n cells holding `text` (a text held in the cell is made once).
    void append(std::size_t n, std::string_view text);

    // Filling a table just sized (every cell the empty text) without the
    // arena: ShortCell(p, n) is the cell of the n bytes at p (n up to
    // kShortMax; sizeof(Cell) bytes at p must be readable), NullCell() that
    // of "null" (narrow cells only); such a cell may be stored through
    // cellsFrom(i) into a cell that holds no arena text. Such a store touches
    // nothing but that cell, so distinct cells may be set from several
    // threads at once.
    static constexpr std::size_t kShortMax = sizeof(Cell) - 1;
    static Cell ShortCell(const char* p, std::size_t n) {
        Cell c;
        std::memcpy(&c, p, sizeof(Cell));
        c &= static_cast<Cell>((Cell{1} << (8 * n)) - 1);
        return c | (static_cast<Cell>(n) << kShift);
    }
    static constexpr Cell NullCell() requires(sizeof(Cell) < 8) { return kNull; }
    Cell* cellsFrom(std::size_t i) { return cells_.data() + i; }

    // Treating the cells as a row-major table of `rows` x `cols`: inserts a
    // column before column `at` (0-based, at == cols appends) holding `fill`
    // in every row, or erases column `at`.
    void insertColumn(std::size_t rows, std::size_t cols, std::size_t at, std::string_view fill);
    void eraseColumn(std::size_t rows, std::size_t cols, std::size_t at);
    // Erases cells [from, to).
    void erase(std::size_t from, std::size_t to);

    // Heap bytes held (for the benchmark's memory figures).
    std::size_t memoryBytes() const { return cells_.capacity() * sizeof(Cell) + arena_.capacity(); }

private:
    // The last byte of a cell: the length of a text held in the cell (up to
    // kInline), kNull's tag, or the arena flag in its top bit with the
    // offset (in units of kUnit bytes) below it.
    static constexpr int kShift = 8 * static_cast<int>(sizeof(Cell)) - 8;
    static constexpr std::size_t kInline = sizeof(Cell) - 1;
    static constexpr Cell kArenaFlag = static_cast<Cell>(Cell{1} << (8 * sizeof(Cell) - 1));
    static constexpr Cell kOffsetMask = static_cast<Cell>(kArenaFlag - 1);
    static constexpr Cell kNull = static_cast<Cell>(static_cast<Cell>(kInline + 1) << kShift);
    // Narrow cells address the arena in steps of 4 bytes (8 GB of long texts).
    static constexpr std::size_t kUnit = sizeof(Cell) >= 8 ? 1 : 4;

    static bool InArena(Cell c) { return (c & kArenaFlag) != 0; }
    void setSlow(std::size_t i, std::string_view text);
    Cell make(std::string_view text);
    // Arena bytes of a long text: one byte of length (kLongLength and 4 bytes
    // of length from that length on), the bytes, padding to a whole unit.
    static constexpr std::size_t kLongLength = 255;
    static std::size_t Header(std::size_t len) { return len < kLongLength ? 1 : 5; }
    static std::size_t Footprint(std::size_t len) { return (Header(len) + len + kUnit - 1) / kUnit * kUnit; }
    void compactIfWasteful();

    using Cells = std::vector<Cell, detail::ZeroedAllocator<Cell>>;
    Cells cells_;
    detail::TextArena arena_;
    std::size_t dead_ = 0;  // arena bytes no cell refers to any more
};

using TextCells = BasicTextCells<std::uint64_t>;
using NarrowTextCells = BasicTextCells<std::uint32_t>;
extern template class BasicTextCells<std::uint64_t>;
extern template class BasicTextCells<std::uint32_t>;

}  // namespace tv
