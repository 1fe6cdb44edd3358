// GIF files built in the tests: a plain LZW encoder and the blocks of the
// format, so that a test holds its picture as colour indices and palette.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace tv::testing {

struct GifRgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;  // rows from the top, in picture order
    std::vector<GifRgb> localPalette;   // empty: the global palette
    bool interlaced = false;
    int transparent = -1;  // a graphic control block with this index
};

// The LZW codes of `indices` with the minimum code size `minSize`, packed
// from the low bit; a clear code starts the data and follows a full table.
inline std::vector<std::uint8_t> GifLzw(const std::vector<std::uint8_t>& indices, int minSize) {
    const int clear = 1 << minSize, end = clear + 1;
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int held = 0, size = minSize + 1, next = clear + 2;
    auto put = [&](int code) {
        bits |= static_cast<std::uint32_t>(code) << held;
        held += size;
        while (held >= 8) {
            out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    };
    std::map<std::pair<int, int>, int> table;
    put(clear);
    int w = -1;
    for (std::uint8_t k : indices) {
        if (w < 0) {
            w = k;
            continue;
        }
        auto it = table.find({w, k});
        if (it != table.end()) {
            w = it->second;
            continue;
        }
        put(w);
        if (next < 4096) {
            table[{w, k}] = next++;
            // The reader widens its codes once it has made the entry that
            // fills the width.
            if (next - 1 == (1 << size) && size < 12) ++size;
        } else {
            put(clear);
            table.clear();
            size = minSize + 1;
            next = clear + 2;
        }
        w = k;
    }
    if (w >= 0) put(w);
    put(end);
    if (held > 0) out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    return out;
}

// A GIF89a file of one or more frames on a screen of w x h.
inline std::vector<std::uint8_t> GifFile(int w, int h, const std::vector<GifRgb>& palette,
                                         const std::vector<GifFrame>& frames) {
    std::vector<std::uint8_t> f = {'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&f](int v) {
        f.push_back(static_cast<std::uint8_t>(v & 0xFF));
        f.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    };
    // The table size code of a palette: 2^(code + 1) entries, padded.
    auto sizeCode = [](std::size_t n) {
        int code = 0;
        while ((std::size_t{2} << code) < n) ++code;
        return code;
    };
    auto table = [&f](const std::vector<GifRgb>& p, int code) {
        for (std::size_t i = 0; i < (std::size_t{2} << code); ++i) {
            const GifRgb c = i < p.size() ? p[i] : GifRgb{};
            f.insert(f.end(), {c.r, c.g, c.b});
        }
    };
    word(w);
    word(h);
    const int globalCode = sizeCode(palette.size());
    f.push_back(static_cast<std::uint8_t>(palette.empty() ? 0 : 0x80 | globalCode));
    f.push_back(0);
    f.push_back(0);
    if (!palette.empty()) table(palette, globalCode);
    for (const GifFrame& fr : frames) {
        if (fr.transparent >= 0)
            f.insert(f.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(fr.transparent), 0});
        f.push_back(0x2C);
        word(fr.left);
        word(fr.top);
        word(fr.width);
        word(fr.height);
        const int localCode = sizeCode(fr.localPalette.size());
        std::uint8_t flags = fr.interlaced ? 0x40 : 0;
        if (!fr.localPalette.empty()) flags |= static_cast<std::uint8_t>(0x80 | localCode);
        f.push_back(flags);
        if (!fr.localPalette.empty()) table(fr.localPalette, localCode);
        const int colours = 2 << (fr.localPalette.empty() ? globalCode : localCode);
        int minSize = 2;
        while ((1 << minSize) < colours) ++minSize;
        // Interlaced rows go in the order of the four passes.
        std::vector<std::uint8_t> order;
        if (fr.interlaced) {
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < fr.height; y += step)
                    order.insert(order.end(), fr.indices.begin() + y * fr.width,
                                 fr.indices.begin() + (y + 1) * fr.width);
        } else {
            order = fr.indices;
        }
        const std::vector<std::uint8_t> data = GifLzw(order, minSize);
        f.push_back(static_cast<std::uint8_t>(minSize));
        for (std::size_t i = 0; i < data.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - i);
            f.push_back(static_cast<std::uint8_t>(n));
            f.insert(f.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                     data.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        f.push_back(0);
    }
    f.push_back(0x3B);
    return f;
}

}  // namespace tv::testing
