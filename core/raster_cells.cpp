#include "core/raster_cells.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <new>
#include <string>
#include <utility>

namespace tv {

static_assert(std::endian::native == std::endian::little, "a short text's key holds its bytes from the lowest on");

TextDictionary::TextDictionary() { clear(); }

TextDictionary::TextDictionary(const TextDictionary& o) : TextDictionary() {
    for (std::size_t i = 1; i < o.texts_.size(); ++i) add(Key(o.texts_[i]), o.texts_[i]);
}

TextDictionary& TextDictionary::operator=(const TextDictionary& o) {
    if (this != &o) {
        TextDictionary copy(o);
        *this = std::move(copy);
    }
    return *this;
}

void TextDictionary::swap(TextDictionary& o) noexcept {
    texts_.swap(o.texts_);
    table_.swap(o.table_);
    std::swap(mask_, o.mask_);
    std::swap(shift_, o.shift_);
    blocks_.swap(o.blocks_);
    std::swap(free_, o.free_);
    std::swap(room_, o.room_);
    std::swap(blockBytes_, o.blockBytes_);
}

void TextDictionary::clear() {
    texts_.clear();
    blocks_.clear();
    free_ = nullptr;
    room_ = blockBytes_ = 0;
    table_.clear();
    rehash(16);
    add(0, std::string_view());
}

std::uint64_t TextDictionary::Key(std::string_view text) {
    if (text.size() <= 7) return ShortKeyOf(text);
    return static_cast<std::uint64_t>(std::hash<std::string_view>{}(text)) | kLongKey;
}

void TextDictionary::rehash(std::size_t slots) {
    std::vector<Entry> old;
    old.swap(table_);
    table_.assign(slots, Entry{});
    mask_ = slots - 1;
    shift_ = 64 - std::countr_zero(slots);
    for (const Entry& e : old) {
        if (e.id == 0) continue;
        std::size_t h = Slot(e.key);
        while (table_[h].id != 0) h = (h + 1) & mask_;
        table_[h] = e;
    }
}

long TextDictionary::add(std::uint64_t key, std::string_view text) {
    if (full()) return -1;
    // A lookup that meets another key first costs a mispredicted branch,
    // which in a reader's loop weighs more than the lookup itself: the table
    // is kept at most a sixteenth full while it is small (up to 4,096 texts,
    // 1 MB), at most half full beyond.
    const std::size_t n = texts_.size() + 1, need = n * (n <= 4096 ? 16 : 2);
    if (need > table_.size()) rehash(std::max(table_.size() * 2, std::bit_ceil(need)));
    // The bytes go to the current block, or to a fresh one; a block holds
    // at least 4 kB and grows with the texts held.
    const char* bytes = text.data();
    if (!text.empty()) {
        if (text.size() > room_) {
            blockBytes_ = std::max({blockBytes_ * 2, std::size_t{4096}, text.size()});
            blockBytes_ = std::min(blockBytes_, std::max(std::size_t{1} << 20, text.size()));
            blocks_.emplace_back(new char[blockBytes_]);
            free_ = blocks_.back().get();
            room_ = blockBytes_;
        }
        std::memcpy(free_, text.data(), text.size());
        bytes = free_;
        free_ += text.size();
        room_ -= text.size();
    }
    texts_.emplace_back(bytes, text.size());
    const std::uint32_t id = static_cast<std::uint32_t>(texts_.size());
    std::size_t h = Slot(key);
    while (table_[h].id != 0) h = (h + 1) & mask_;
    table_[h] = Entry{key, id};
    return static_cast<long>(id - 1);
}

std::size_t TextDictionary::memoryBytes() const {
    std::size_t b = texts_.capacity() * sizeof(std::string_view) + table_.capacity() * sizeof(Entry);
    b += blocks_.size() * blockBytes_;  // at most that much each
    return b;
}

void RasterCells::clear() {
    wide_ = false;
    cells_.clear();
    dict_.clear();
    wideCells_ = NarrowTextCells();
}

void RasterCells::reserve(std::size_t n) {
    if (wide_) wideCells_.reserve(n);
    else if (n > cells_.capacity()) cells_.reserve(n);
}

void RasterCells::resize(std::size_t n) {
    if (wide_) return wideCells_.resize(n);
    const std::size_t old = cells_.size(), room = cells_.capacity();
    if (cells_.empty()) reserve(n);  // a table sized at once
    // New cells are the empty text (index 0). Grown past the old capacity,
    // the table is fresh zeroed memory; grown within it, the cells are
    // cleared.
    cells_.resize(n);
    if (n > old && n <= room) std::memset(cells_.data() + old, 0, (n - old) * sizeof(Index));
}

void RasterCells::assign(std::size_t n, std::string_view text) {
    clear();
    append(n, text);
}

void RasterCells::append(std::size_t n, std::string_view text) {
    if (!wide_) {
        const long k = dict_.intern(text);
        if (k >= 0) {
            cells_.insert(cells_.end(), n, static_cast<Index>(k));
            return;
        }
        const std::string keep(text);  // the text may lie in the dictionary
        widen();
        return append(n, keep);
    }
    wideCells_.append(n, text);
}

void RasterCells::erase(std::size_t from, std::size_t to) {
    if (from >= to) return;
    if (wide_) return wideCells_.erase(from, to);
    cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(from), cells_.begin() + static_cast<std::ptrdiff_t>(to));
}

void RasterCells::setWidening(std::size_t i, std::string_view text) {
    const std::string keep(text);  // the text may lie in the dictionary
    widen();
    wideCells_.set(i, keep);
}

void RasterCells::widen() {
    if (wide_) return;
    // The new table comes as fresh zeroed memory, whose cells hold the empty
    // text already: only the other cells are set (a reader widening midway
    // leaves the cells it has still to fill untouched).
    NarrowTextCells w;
    const std::size_t n = cells_.size();
    w.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        if (const Index k = cells_[i]) w.set(i, dict_.text(k));
    wideCells_ = std::move(w);
    wide_ = true;
    decltype(cells_)().swap(cells_);
    dict_.clear();
}

std::size_t RasterCells::memoryBytes() const {
    return cells_.capacity() * sizeof(Index) + dict_.memoryBytes() + wideCells_.memoryBytes();
}

}  // namespace tv
