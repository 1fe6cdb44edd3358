// The 54-byte header of a 24-bit Windows bitmap, read field by field in file
// order. The picture box's loader and the map converters' reader share it;
// each caller decides which layouts it accepts and what it tells the user.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tv {

struct BmpHeader {
    char type[2] = {0, 0};
    std::uint32_t fileSize = 0;
    std::uint32_t reserved = 0;  // the two reserved words together
    std::uint32_t offset = 0;    // where the pixel rows start
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t dpmx = 0, dpmy = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t coloursImportant = 0;
    int fields = 0;  // how many of the 15 fields the bytes held
};

inline constexpr std::size_t kBmpHeaderBytes = 54;

// The strict checks of the plain layout, in the order of the fields they test:
// the first one that fails is the one reported.
enum class BmpCheck {
    Ok,
    NotBmp,          // first two bytes are not "BM"
    NotPlainHeader,  // pixel rows not at byte 54
    NotInfoHeader,   // information header not 40 bytes
    Planes,          // planes not 1
    BitCount,        // not 24 bits per pixel
    Compressed,      // compression not 0
    ColoursUsed,     // a colour table announced
    ColoursImportant,
    BadSize,     // width or height below 1
    ShortFile,   // fewer pixel bytes than width × height need
    TooLarge,    // the pixel area does not fit in memory (reader's own)
    CannotOpen,  // the file cannot be opened
};

// Fields of the header from `bytes` (at least kBmpHeaderBytes). `have` is how
// many bytes there are; fields beyond them stay 0. Returns the number of
// whole fields read.
int ParseBmpHeader(const unsigned char* bytes, std::size_t have, BmpHeader& h);

// The first strict check that fails, testing the fields in file order (the
// size checks come after the header's own checks); a header cut short after
// its last readable field passed gives ShortFile. `fileBytes` is the length
// of the whole file; a pixel area longer than what follows the header fails
// with ShortFile. The reserved field is not checked here (a warning only).
BmpCheck CheckBmpHeader(const BmpHeader& h, std::uint64_t fileBytes);

// Bytes of one stored row of a 24-bit image: 3 × width rounded up to 4, in
// 64 bits so that no width overflows it.
inline std::uint64_t Bmp24Stride(std::int64_t width) {
    std::uint64_t bytes = 3 * static_cast<std::uint64_t>(width < 0 ? 0 : width);
    return (bytes + 3) / 4 * 4;
}

}  // namespace tv
