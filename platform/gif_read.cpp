/*
 * Decodes the first image of a GIF into an RGB surface. A bounds-checked cursor reads the screen
 * descriptor, the colour tables and the blocks. Graphic control extensions set the transparent
 * index, and the first image descriptor is checked against the size limits. Its joined sub-blocks
 * are then LZW-decoded into palette indices, which are mapped, interlaced or not, onto a
 * background-filled surface.
 */
#include "platform/gif_read.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace tv {
namespace {

// The bytes of the file, read from the front; every read past the end fails.
class ByteCursor {
public:
    ByteCursor(const std::uint8_t* bytes, std::size_t size) : p_(bytes), end_(bytes + size) {}
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
    bool byte(int& v) {
        if (p_ == end_) return false;
        v = *p_++;
        return true;
    }
    bool word(int& v) {
        if (left() < 2) return false;
        // Words are little-endian: bytes 0x34 0x12 give 0x1234.
        v = p_[0] | (p_[1] << 8);
        p_ += 2;
        return true;
    }
    bool skip(std::size_t n) {
        if (left() < n) return false;
        p_ += n;
        return true;
    }
    const std::uint8_t* at() const { return p_; }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

using Palette = std::vector<std::uint32_t>;  // 0xBBGGRR

bool ReadPalette(ByteCursor& in, int packed, Palette& out) {
    // The low three bits give the table size: a value of 3 gives 1 << 4 = 16 colours, taking 48
    // bytes.
    const std::size_t n = std::size_t{1} << ((packed & 7) + 1);
    if (in.left() < 3 * n) return false;
    out.resize(n);
    const std::uint8_t* p = in.at();
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint32_t>(p[3 * i]) | (static_cast<std::uint32_t>(p[3 * i + 1]) << 8) |
                 (static_cast<std::uint32_t>(p[3 * i + 2]) << 16);
    return in.skip(3 * n);
}

// The data sub-blocks that follow, joined; a file that ends inside them
// gives what it holds.
std::vector<std::uint8_t> SubBlocks(ByteCursor& in) {
    std::vector<std::uint8_t> data;
    int n = 0;
    // A zero length byte ends the chain. A block longer than the bytes left takes only what
    // remains.
    while (in.byte(n) && n > 0) {
        const std::size_t take = std::min(static_cast<std::size_t>(n), in.left());
        data.insert(data.end(), in.at(), in.at() + take);
        in.skip(take);
    }
    return data;
}

// The colour indices of an image, in the order the file gives them, from its
// LZW codes; stops at the end code, at a code that cannot be, or once `count`
// indices are out. Returns how many came.
std::size_t DecodeLzw(const std::vector<std::uint8_t>& data, int minSize, std::vector<std::uint8_t>& indices,
                      std::size_t count) {
    constexpr int kCodes = 4096;
    std::array<std::uint16_t, kCodes> prefix{};
    std::array<std::uint8_t, kCodes> suffix{};
    std::array<std::uint8_t, kCodes> stack{};
    // With minSize 2: clear is 4, end is 5, the first free entry is 6, and codes start 3 bits
    // wide.
    const int clear = 1 << minSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) suffix[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    int size = minSize + 1;
    int next = clear + 2;
    int prev = -1;
    int first = 0;
    std::size_t out = 0;
    std::uint32_t bits = 0;
    int held = 0;
    std::size_t pos = 0;
    while (out < count) {
        // Codes are packed least-significant bit first, so bytes are appended above the bits
        // already held.
        while (held < size && pos < data.size()) {
            bits |= static_cast<std::uint32_t>(data[pos++]) << held;
            held += 8;
        }
        // The data ran out before a whole code arrived, so decoding stops with what has come so
        // far.
        if (held < size) break;
        int code = static_cast<int>(bits & ((1u << size) - 1));
        bits >>= size;
        held -= size;
        if (code == clear) {
            size = minSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) break;
        // The first code after a clear must be a literal colour index, since there is no previous
        // string to extend yet.
        if (prev < 0) {
            if (code >= clear) break;
            indices[out++] = static_cast<std::uint8_t>(code);
            prev = first = code;
            continue;
        }
        const int in = code;
        // A code may be at most the next free entry. That entry is only usable while the table
        // still has room.
        if (code > next || (code == next && next >= kCodes)) break;
        std::size_t depth = 0;
        // A code equal to next stands for the previous string plus that string's own first index.
        if (code == next) {
            stack[depth++] = static_cast<std::uint8_t>(first);
            code = prev;
        }
        // Following prefix links yields the string last index first, so the stack reverses it into
        // order.
        while (code >= clear) {
            stack[depth++] = suffix[static_cast<std::size_t>(code)];
            code = prefix[static_cast<std::size_t>(code)];
        }
        first = code;
        stack[depth++] = static_cast<std::uint8_t>(first);
        while (depth > 0 && out < count) indices[out++] = stack[--depth];
        // A full table of 4096 entries takes no more entries, and the width stays at 12 bits until
        // a clear.
        if (next < kCodes) {
            prefix[static_cast<std::size_t>(next)] = static_cast<std::uint16_t>(prev);
            suffix[static_cast<std::size_t>(next)] = static_cast<std::uint8_t>(first);
            ++next;
            // The width grows once next reaches the current limit: with size 3, adding entry 7
            // makes next 8, so codes become 4 bits.
            if (next == (1 << size) && size < 12) ++size;
        }
        prev = in;
    }
    return out;
}

// The picture row of the k-th row given by an interlaced image of h rows:
// every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
int InterlacedRow(int k, int h) {
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        // For h = 10 the passes hold 2, 1, 2 and 5 rows, so k = 3 falls into the third pass and
        // gives row 2.
        const int rows = h > kStart[pass] ? (h - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (k < rows) return kStart[pass] + k * kStep[pass];
        k -= rows;
    }
    return -1;
}

}  // namespace

bool LooksLikeGif(const std::uint8_t* bytes, std::size_t size) {
    return size >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0);
}

bool DecodeGif(const std::uint8_t* bytes, std::size_t size, RgbSurface& out, std::uint32_t background) {
    if (!LooksLikeGif(bytes, size)) return false;
    // The cursor starts after the 6-byte signature.
    ByteCursor in(bytes + 6, size - 6);
    int screenW = 0, screenH = 0, packed = 0, ignored = 0;
    // The screen descriptor is width, height and packed flags, then the background index and
    // aspect ratio, both skipped.
    if (!in.word(screenW) || !in.word(screenH) || !in.byte(packed) || !in.byte(ignored) || !in.byte(ignored))
        return false;
    Palette global;
    // Bit 7 of the packed byte marks a global colour table.
    if ((packed & 0x80) && !ReadPalette(in, packed, global)) return false;
    int transparent = -1;
    for (int kind = 0; in.byte(kind);) {
        if (kind == 0x3B) return false;  // the trailer before any image
        if (kind == 0x21) {
            int label = 0;
            if (!in.byte(label)) return false;
            std::vector<std::uint8_t> block = SubBlocks(in);
            // Graphic control: flags, delay, transparent index.
            if (label == 0xF9 && block.size() >= 4) transparent = (block[0] & 1) ? block[3] : -1;
            continue;
        }
        // Any block other than an extension or an image descriptor fails the decode.
        if (kind != 0x2C) return false;
        int left = 0, top = 0, w = 0, h = 0, flags = 0;
        if (!in.word(left) || !in.word(top) || !in.word(w) || !in.word(h) || !in.byte(flags)) return false;
        Palette local;
        if ((flags & 0x80) && !ReadPalette(in, flags, local)) return false;
        const Palette& colours = (flags & 0x80) ? local : global;
        int minSize = 0;
        // The pixel limit is checked before the index buffer is allocated, so count stays within
        // kGifMaxPixels.
        if (colours.empty() || w == 0 || h == 0 || static_cast<std::int64_t>(w) * h > kGifMaxPixels ||
            !in.byte(minSize) || minSize < 1 || minSize > 8)
            return false;
        // A file whose logical screen is empty shows the image's extent.
        if (screenW == 0 || screenH == 0) {
            // An image at left 10 that is 20 wide gives a screen 30 wide.
            screenW = left + w;
            screenH = top + h;
        }
        if (screenW > kGifMaxSide || screenH > kGifMaxSide ||
            static_cast<std::int64_t>(screenW) * screenH > kGifMaxPixels)
            return false;
        const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        std::vector<std::uint8_t> indices(count);
        // Fewer indices than count leaves the rest of the image as background.
        const std::size_t got = DecodeLzw(SubBlocks(in), minSize, indices, count);
        RgbSurface picture;
        picture.resize(screenW, screenH, background);
        const bool interlaced = (flags & 0x40) != 0;
        for (std::size_t i = 0; i < got; ++i) {
            // Index i maps to a row and a column: with w = 20, i = 45 is row 2, column 5.
            const int k = static_cast<int>(i / static_cast<std::size_t>(w));
            const int x = left + static_cast<int>(i % static_cast<std::size_t>(w));
            const int y = top + (interlaced ? InterlacedRow(k, h) : k);
            const int index = indices[i];
            // Transparent indices, and indices beyond the palette, leave the background showing.
            if (index == transparent || static_cast<std::size_t>(index) >= colours.size()) continue;
            picture.set(x, y, colours[static_cast<std::size_t>(index)]);
        }
        // out is replaced only here, so every failure path leaves it as it was.
        out = std::move(picture);
        return true;
    }
    return false;
}

bool ReadGif(const std::string& path, RgbSurface& out, std::uint32_t background) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    // The whole file is read into memory before decoding.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return DecodeGif(bytes.data(), bytes.size(), out, background);
}

}  // namespace tv
