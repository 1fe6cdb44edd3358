// Rows of a raster file read straight from their lines, for the lines that
// hold just the values: each value into its cell of a data set or of a
// slice. Used by core/raster_read.cpp and core/raster_slices.cpp only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/raster_cells.h"
#include "core/raster_data.h"
#include "platform/textfile.h"

namespace tv::raster_detail {

// A value of a plain row (ReadPlainRow) that its cell cannot hold as it
// stands (a long or a non-ASCII text): its column (0-based) and bytes, stored
// afterwards by StoreValue, in order.
struct LaterValue {
    int col;
    std::string_view raw;
};

// One value [s, s + n) of a plain row into its 4-byte cell, or into `later`.
[[gnu::always_inline]] inline bool TakePlain(const char* s, std::size_t n, int c, std::uint32_t* cell,
                                             std::vector<LaterValue>& later) {
    if (n <= NarrowTextCells::kShortMax) {
        static constexpr std::uint32_t kHigh[4] = {0, 0x80, 0x8080, 0x808080};
        std::uint32_t w;
        std::memcpy(&w, s, 4);  // within the line and its pad
        if ((w & kHigh[n]) == 0) {
            *cell = n == 0 ? NarrowTextCells::NullCell() : NarrowTextCells::ShortCell(s, n);
            return true;
        }
    } else if (n == 4 && std::memcmp(s, "null", 4) == 0) {
        *cell = NarrowTextCells::NullCell();
        return true;
    }
    later.push_back({c, std::string_view(s, n)});
    return true;
}

constexpr std::uint64_t kNullKey = TextDictionary::ShortKeyOf("null");

// One value [s, s + n) of a plain row into its 2-byte cell (its index in
// `dict`), or into `later` when it is not ASCII. False when the value is new
// and the dictionary is full: the cell is not set then.
[[gnu::always_inline]] inline bool TakeIndex(const char* s, std::size_t n, int c, RasterCells::Index* cell,
                                             TextDictionary& dict, std::vector<LaterValue>& later) {
    long k;
    if (n <= 7) [[likely]] {
        std::uint64_t key = TextDictionary::ShortKey(s, n);  // within the line and its pad
        if (key & 0x8080808080808080ull) [[unlikely]] {
            later.push_back({c, std::string_view(s, n)});
            return true;
        }
        key = n == 0 ? kNullKey : key;
        k = dict.findShort(key);
        if (k < 0) [[unlikely]]
            k = dict.intern(key, n == 0 ? std::string_view("null") : std::string_view(s, n));
    } else {
        const std::string_view text(s, n);
        if (!IsAscii(text)) {
            later.push_back({c, text});
            return true;
        }
        k = dict.intern(text);
    }
    if (k < 0) [[unlikely]]
        return false;
    *cell = static_cast<RasterCells::Index>(k);
    return true;
}

// How a row read straight from its line went.
enum class PlainRow { Read, NotPlain, Full };

// Reads one row straight from its line when the row is plain: [p, nl) with
// nl at the line's LF (FieldReader::kScanPad bytes after it readable), no CR
// but one right before the LF, no double quote, no blank, and exactly px
// values: then every field is the text between two commas, as FieldReader
// reads it. take(s, n, c) stores the value [s, s + n) of column c (0-based)
// into its cell or lists it in `later`, or returns false when it cannot (the
// cells' dictionary is full: Full). NotPlain when the row is not plain:
// some of its cells may be set and `later` holds anything, and the row is to
// be read value by value instead (which sets every cell again).
template <typename Take>
PlainRow ReadPlainRow(const char* p, const char* nl, int px, std::vector<LaterValue>& later, Take&& take) {
    const char* e = nl > p && nl[-1] == '\r' ? nl - 1 : nl;
    later.clear();
    int c = 0;
    const char* s = p;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"'), space = _mm_set1_epi8(' '),
                  tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r');
    for (const char* q = p; q < e; q += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        unsigned commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, comma)));
        unsigned odd = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, space)),
                                           _mm_or_si128(_mm_cmpeq_epi8(x, tab), _mm_cmpeq_epi8(x, cr)))));
        if (e - q < 16) {
            const unsigned keep = (1u << (e - q)) - 1;
            commas &= keep;
            odd &= keep;
        }
        if (odd) return PlainRow::NotPlain;
        // One value ends at each comma; the last one at the line end.
        while (commas) {
            if (c + 1 >= px) return PlainRow::NotPlain;
            const char* f = q + std::countr_zero(commas);
            commas &= commas - 1;
            if (!take(s, static_cast<std::size_t>(f - s), c)) return PlainRow::Full;
            ++c;
            s = f + 1;
        }
    }
#else
    for (const char* q = p; q < e; ++q) {
        const char ch = *q;
        if (ch == '"' || ch == ' ' || ch == '\t' || ch == '\r') return PlainRow::NotPlain;
        if (ch != ',') continue;
        if (c + 1 >= px) return PlainRow::NotPlain;
        if (!take(s, static_cast<std::size_t>(q - s), c)) return PlainRow::Full;
        ++c;
        s = q + 1;
    }
#endif
    if (c != px - 1) return PlainRow::NotPlain;
    if (!take(s, static_cast<std::size_t>(e - s), c)) return PlainRow::Full;
    return PlainRow::Read;
}

// The plain row into 2-byte cells from `cells` on, or into 4-byte ones.
inline PlainRow ReadIndexRow(const char* p, const char* nl, int px, RasterCells::Index* cells, TextDictionary& dict,
                             std::vector<LaterValue>& later) {
    return ReadPlainRow(
        p, nl, px, later, [&](const char* s, std::size_t n, int c) __attribute__((always_inline)) {
            return TakeIndex(s, n, c, cells + c, dict, later);
        });
}

inline PlainRow ReadWideRow(const char* p, const char* nl, int px, std::uint32_t* cells,
                            std::vector<LaterValue>& later) {
    return ReadPlainRow(
        p, nl, px, later, [&](const char* s, std::size_t n, int c) __attribute__((always_inline)) {
            return TakePlain(s, n, c, cells + c, later);
        });
}

}  // namespace tv::raster_detail
