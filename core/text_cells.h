// Compact storage of many short texts (attribute values, raster values, figure
// names and types, part roles).
//
// Each cell takes 8 bytes: a text of up to 7 bytes is held inside the cell;
// a longer one lives in one shared arena (length and bytes) and the cell holds
// its offset. So a million values cost 8 MB plus the bytes of their long texts,
// not a heap string each. A view returned by get() stays valid until this
// container is next changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

namespace detail {
// Memory that comes zeroed (calloc: fresh pages from the system are zero
// already, so a large table costs no clearing pass); a value-initialised
// element is left as the memory holds it. Only for trivial types whose zero
// bytes are their zero value.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        void* p = std::calloc(n ? n : 1, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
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
}  // namespace detail

class TextCells {
public:
    std::size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    void clear();
    // Room for n cells (large tables on large pages, see AdviseLargePages).
    void reserve(std::size_t n);
    // Grows or shrinks to n cells; new cells hold the empty text.
    void resize(std::size_t n);

    std::string_view get(std::size_t i) const {
        const std::uint64_t c = cells_[i];
        if ((c >> 56) <= 7)
            return std::string_view(reinterpret_cast<const char*>(&cells_[i]), static_cast<std::size_t>(c >> 56));
        // A long text: its length (4 bytes) and bytes in the arena.
        const char* p = arena_.data() + (c & ((1ull << 56) - 1));
        std::uint32_t len;
        std::memcpy(&len, p, 4);
        return std::string_view(p + 4, len);
    }
    // Short texts over short texts (the common case) inline.
    void set(std::size_t i, std::string_view text) {
        if (text.size() <= 7 && (cells_[i] >> 56) <= 7) {
            std::uint64_t c = 0;
            if (!text.empty()) std::memcpy(&c, text.data(), text.size());
            cells_[i] = c | (static_cast<std::uint64_t>(text.size()) << 56);
            return;
        }
        setSlow(i, text);
    }
    void push_back(std::string_view text);

    // Treating the cells as a row-major table of `rows` x `cols`: inserts a
    // column before column `at` (0-based, at == cols appends) holding `fill`
    // in every row, or erases column `at`.
    void insertColumn(std::size_t rows, std::size_t cols, std::size_t at, std::string_view fill);
    void eraseColumn(std::size_t rows, std::size_t cols, std::size_t at);
    // Erases cells [from, to).
    void erase(std::size_t from, std::size_t to);

    // Heap bytes held (for the benchmark's memory figures).
    std::size_t memoryBytes() const { return cells_.capacity() * 8 + arena_.capacity(); }

private:
    void setSlow(std::size_t i, std::string_view text);
    std::uint64_t make(std::string_view text);
    void compactIfWasteful();

    using Cells = std::vector<std::uint64_t, detail::ZeroedAllocator<std::uint64_t>>;
    Cells cells_;
    std::string arena_;
    std::size_t dead_ = 0;  // arena bytes no cell refers to any more
};

}  // namespace tv
