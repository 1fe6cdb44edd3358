// The RGB pixel array that a window hands to BmpWrite: column x from the west
// edge, row y from the bottom (south) edge, channel c 1 red, 2 green, 3 blue,
// all counted from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/text_cells.h"

namespace tv {

class RgbImage {
public:
    RgbImage() = default;
    RgbImage(int width, int height) { resize(width, height); }

    // Every byte starts at 0 (fresh zeroed memory: a large picture costs no
    // clearing pass).
    void resize(int width, int height) {
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        Bytes().swap(data_);
        data_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
    }
    int width() const { return width_; }
    int height() const { return height_; }

    std::uint8_t& at(int x, int y, int c) { return data_[index(x, y, c)]; }
    std::uint8_t at(int x, int y, int c) const { return data_[index(x, y, c)]; }
    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::size_t i = index(x, y, 1);
        data_[i] = r;
        data_[i + 1] = g;
        data_[i + 2] = b;
    }

    // Row y (1 = bottom) as red, green, blue triples from the west edge.
    const std::uint8_t* row(int y) const { return data_.data() + index(1, y, 1); }

private:
    std::size_t index(int x, int y, int c) const {
        return ((static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width_)) +
                static_cast<std::size_t>(x - 1)) *
                   3 +
               static_cast<std::size_t>(c - 1);
    }
    int width_ = 0;
    int height_ = 0;
    using Bytes = std::vector<std::uint8_t, detail::ZeroedAllocator<std::uint8_t>>;
    Bytes data_;
};

}  // namespace tv
