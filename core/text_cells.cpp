#include "core/text_cells.h"

#include <bit>
#include <cstring>

#include "core/large_pages.h"

namespace tv {

static_assert(std::endian::native == std::endian::little, "TextCells keeps short texts in the cell's first bytes");

namespace {

constexpr std::uint64_t kArenaTag = 0xFFull << 56;
constexpr std::uint64_t kOffsetMask = (1ull << 56) - 1;

inline bool IsInline(std::uint64_t c) { return (c >> 56) <= 7; }

}  // namespace

void TextCells::clear() {
    cells_.clear();
    arena_.clear();
    dead_ = 0;
}

std::uint64_t TextCells::make(std::string_view text) {
    if (text.size() <= 7) {
        std::uint64_t c = 0;
        // An empty view may carry no pointer at all: copy nothing then.
        if (!text.empty()) std::memcpy(&c, text.data(), text.size());
        c |= static_cast<std::uint64_t>(text.size()) << 56;
        return c;
    }
    // The text may lie in the arena itself (a value copied from another
    // cell): growing the arena would move it, so copy it first.
    if (text.data() >= arena_.data() && text.data() < arena_.data() + arena_.size()) {
        std::string copy(text);
        return make(copy);
    }
    std::uint64_t off = arena_.size();
    std::uint32_t len = static_cast<std::uint32_t>(text.size());
    arena_.append(reinterpret_cast<const char*>(&len), 4);
    arena_.append(text);
    return kArenaTag | off;
}

void TextCells::setSlow(std::size_t i, std::string_view text) {
    std::uint64_t old = cells_[i];
    if (!IsInline(old)) {
        // A text of the arena may be set to (a part of) itself: copy first.
        std::string_view cur = get(i);
        if (cur.size() == text.size() && cur.data() == text.data()) return;
        dead_ += 4 + cur.size();
    }
    cells_[i] = make(text);
    compactIfWasteful();
}

void TextCells::reserve(std::size_t n) {
    if (n <= cells_.capacity()) return;
    cells_.reserve(n);
    AdviseLargePages(cells_.data() + cells_.size(), (cells_.capacity() - cells_.size()) * sizeof(std::uint64_t));
}

void TextCells::push_back(std::string_view text) { cells_.push_back(make(text)); }

void TextCells::resize(std::size_t n) {
    const std::size_t old = cells_.size(), room = cells_.capacity();
    if (cells_.empty()) reserve(n);  // a table sized at once
    for (std::size_t i = n; i < cells_.size(); ++i)
        if (!IsInline(cells_[i])) dead_ += 4 + get(i).size();
    // New cells are the empty text (0). Grown past the old capacity, the
    // table is fresh zeroed memory; grown within it, the cells are cleared.
    cells_.resize(n);
    if (n > old && n <= room) std::memset(cells_.data() + old, 0, (n - old) * sizeof(std::uint64_t));
    compactIfWasteful();
}

void TextCells::erase(std::size_t from, std::size_t to) {
    if (from >= to) return;
    for (std::size_t i = from; i < to; ++i)
        if (!IsInline(cells_[i])) dead_ += 4 + get(i).size();
    cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(from), cells_.begin() + static_cast<std::ptrdiff_t>(to));
    compactIfWasteful();
}

void TextCells::insertColumn(std::size_t rows, std::size_t cols, std::size_t at, std::string_view fill) {
    std::string keep(fill);
    Cells out;
    out.reserve(rows * (cols + 1));
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint64_t* row = cells_.data() + r * cols;
        out.insert(out.end(), row, row + at);
        out.push_back(make(keep));
        out.insert(out.end(), row + at, row + cols);
    }
    cells_.swap(out);
}

void TextCells::eraseColumn(std::size_t rows, std::size_t cols, std::size_t at) {
    Cells out;
    out.reserve(rows * (cols - 1));
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint64_t* row = cells_.data() + r * cols;
        if (!IsInline(row[at])) dead_ += 4 + get(r * cols + at).size();
        out.insert(out.end(), row, row + at);
        out.insert(out.end(), row + at + 1, row + cols);
    }
    cells_.swap(out);
    compactIfWasteful();
}

void TextCells::compactIfWasteful() {
    if (dead_ < (1u << 20) || dead_ * 2 < arena_.size()) return;
    std::string fresh;
    fresh.reserve(arena_.size() - dead_);
    for (std::uint64_t& c : cells_) {
        if (IsInline(c)) continue;
        std::size_t off = static_cast<std::size_t>(c & kOffsetMask);
        std::uint32_t len;
        std::memcpy(&len, arena_.data() + off, 4);
        std::uint64_t noff = fresh.size();
        fresh.append(arena_.data() + off, 4 + static_cast<std::size_t>(len));
        c = kArenaTag | noff;
    }
    arena_.swap(fresh);
    dead_ = 0;
}

}  // namespace tv
