// The cells of a raster data set: texts held as 2-byte indices into the
// distinct texts of the grid.
//
// A raster grid usually takes few distinct values (classes, whole numbers,
// "null"), so RasterCells keeps each distinct text once, in a TextDictionary,
// and each cell as its 2-byte index there: half the memory of 4-byte cells,
// and half the fresh pages a read has to touch. The dictionary holds at most
// 65,536 texts, the empty text of fresh cells counted among them; when a
// further distinct text is set, the store is widened once, by one copy, to
// NarrowTextCells (4 bytes a cell, short texts in the cell), and stays so
// until it is cleared. Texts are kept byte for byte either way. A view
// returned by get() stays valid until the store is next changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/text_cells.h"

namespace tv {

// Distinct texts, each with its index (0, 1, ... in the order of their
// adding). The bytes of a text never move while the dictionary lives, so its
// view stays valid. Index 0 is always the empty text.
class TextDictionary {
public:
    static constexpr std::size_t kMaxTexts = 65536;

    TextDictionary();
    TextDictionary(const TextDictionary& o);
    TextDictionary& operator=(const TextDictionary& o);
    // A dictionary moved from holds the empty text alone.
    TextDictionary(TextDictionary&& o) noexcept : TextDictionary() { swap(o); }
    TextDictionary& operator=(TextDictionary&& o) noexcept {
        swap(o);
        o.clear();
        return *this;
    }
    void swap(TextDictionary& o) noexcept;

    std::size_t size() const { return texts_.size(); }
    bool full() const { return texts_.size() >= kMaxTexts; }
    std::string_view text(std::size_t i) const { return texts_[i]; }
    // Back to the empty text alone.
    void clear();

    // The key of a text: a text of up to 7 bytes is its own key (its bytes
    // and its length), a longer one is keyed by a hash with the top bit set.
    static std::uint64_t Key(std::string_view text);
    static constexpr std::uint64_t ShortKeyOf(std::string_view text) {
        std::uint64_t w = 0;
        for (std::size_t i = text.size(); i-- > 0;) w = (w << 8) | static_cast<unsigned char>(text[i]);
        return w | (static_cast<std::uint64_t>(text.size()) << 56);
    }
    // The key of the n bytes at p, n <= 7, with 8 bytes at p readable.
    static std::uint64_t ShortKey(const char* p, std::size_t n) {
        static constexpr std::uint64_t kMask[8] = {
            0, 0xff, 0xffff, 0xffffff, 0xffffffff, 0xffffffffffull, 0xffffffffffffull, 0xffffffffffffffull};
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return (w & kMask[n]) | (static_cast<std::uint64_t>(n) << 56);
    }
    // The index of the text of `key`, or -1.
    long find(std::uint64_t key, std::string_view text) const {
        std::size_t h = Slot(key);
        for (;;) {
            const Entry& e = table_[h];
            if (e.id == 0) return -1;
            if (e.key == key && (key < kLongKey || texts_[e.id - 1] == text)) return static_cast<long>(e.id - 1);
            h = (h + 1) & mask_;
        }
    }
    long find(std::string_view text) const { return find(Key(text), text); }
    // The same for the key of a text of up to 7 bytes.
    long findShort(std::uint64_t key) const {
        std::size_t h = Slot(key);
        for (;;) {
            const Entry& e = table_[h];
            if (e.id == 0) return -1;
            if (e.key == key) return static_cast<long>(e.id - 1);
            h = (h + 1) & mask_;
        }
    }
    // The index of `text`, added when it is new; -1 when it is new and the
    // dictionary is full.
    long intern(std::uint64_t key, std::string_view text) {
        const long i = find(key, text);
        return i >= 0 ? i : add(key, text);
    }
    long intern(std::string_view text) { return intern(Key(text), text); }

    std::size_t memoryBytes() const;

private:
    static constexpr std::uint64_t kLongKey = std::uint64_t{1} << 63;
    struct Entry {
        std::uint64_t key = 0;
        std::uint32_t id = 0;  // index + 1; 0: an empty slot
    };
    std::size_t Slot(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    long add(std::uint64_t key, std::string_view text);
    void rehash(std::size_t slots);

    std::vector<std::string_view> texts_;
    std::vector<Entry> table_;  // open addressing, at most half full
    std::size_t mask_ = 0;
    int shift_ = 0;
    // The bytes of the texts, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t room_ = 0, blockBytes_ = 0;
};

class RasterCells {
public:
    using Index = std::uint16_t;

    std::size_t size() const { return wide_ ? wideCells_.size() : cells_.size(); }
    bool empty() const { return size() == 0; }
    // No cells, and 2-byte cells again.
    void clear();
    void reserve(std::size_t n);
    // Grows or shrinks to n cells; new cells hold the empty text.
    void resize(std::size_t n);
    // n cells, each `text`.
    void assign(std::size_t n, std::string_view text);
    // Appends n cells, each `text`.
    void append(std::size_t n, std::string_view text);
    // Erases cells [from, to).
    void erase(std::size_t from, std::size_t to);

    std::string_view get(std::size_t i) const {
        if (!wide_) [[likely]]
            return dict_.text(cells_[i]);
        return wideCells_.get(i);
    }
    void set(std::size_t i, std::string_view text) {
        if (!wide_) {
            const long k = dict_.intern(text);
            if (k >= 0) {
                cells_[i] = static_cast<Index>(k);
                return;
            }
            return setWidening(i, text);
        }
        wideCells_.set(i, text);
    }

    // For a reader filling the store from the front. While the store is
    // narrow: its dictionary and the index cells from cell i on; once wide,
    // the 4-byte cells (see NarrowTextCells::cellsFrom).
    bool wide() const { return wide_; }
    TextDictionary& dictionary() { return dict_; }
    Index* indicesFrom(std::size_t i) { return cells_.data() + i; }
    NarrowTextCells& wideCells() { return wideCells_; }
    // Turns the 2-byte cells into 4-byte cells, by one copy.
    void widen();

    // Heap bytes held (for the benchmark's memory figures).
    std::size_t memoryBytes() const;

private:
    void setWidening(std::size_t i, std::string_view text);

    bool wide_ = false;
    std::vector<Index, detail::ZeroedAllocator<Index>> cells_;
    TextDictionary dict_;
    NarrowTextCells wideCells_;
};

}  // namespace tv
