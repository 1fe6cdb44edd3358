/*
 * Parses the little-endian 54-byte bitmap header field by field and checks it against the plain
 * uncompressed 24-bit layout. Cursor advances past a field only when enough bytes remain and
 * counts each field it takes. The value is then read from the bytes just passed. CheckBmpHeader
 * uses that count to tell a header that was cut short from one with a wrong value, testing each
 * field only after confirming it was read.
 */
#include "platform/bmp_header.h"

namespace tv {

namespace {

struct Cursor {
    const unsigned char* p;
    std::size_t have;
    std::size_t at = 0;
    int fields = 0;
    // A failed take leaves the position and the field count unchanged.
    bool take(std::size_t n) {
        if (at + n > have) return false;
        at += n;
        ++fields;
        return true;
    }
    std::uint32_t u32() const {
        // Reads the four bytes just passed, so it must follow take(4); the bytes 36 00 00 00 give
        // 54.
        const unsigned char* q = p + at - 4;
        return static_cast<std::uint32_t>(q[0]) | (static_cast<std::uint32_t>(q[1]) << 8) |
               (static_cast<std::uint32_t>(q[2]) << 16) | (static_cast<std::uint32_t>(q[3]) << 24);
    }
    std::uint16_t u16() const {
        const unsigned char* q = p + at - 2;
        return static_cast<std::uint16_t>(q[0] | (q[1] << 8));
    }
};

}  // namespace

int ParseBmpHeader(const unsigned char* bytes, std::size_t have, BmpHeader& h) {
    h = BmpHeader{};
    Cursor c{bytes, have};
    struct Count {
        BmpHeader& h;
        Cursor& c;
        // The destructor writes the count into h on every return path, including the early ones.
        ~Count() { h.fields = c.fields; }
    } count{h, c};
    if (!c.take(2)) return c.fields;
    h.type[0] = static_cast<char>(bytes[0]);
    h.type[1] = static_cast<char>(bytes[1]);
    if (!c.take(4)) return c.fields;
    h.fileSize = c.u32();
    if (!c.take(4)) return c.fields;
    h.reserved = c.u32();
    if (!c.take(4)) return c.fields;
    h.offset = c.u32();
    if (!c.take(4)) return c.fields;
    h.headerSize = c.u32();
    if (!c.take(4)) return c.fields;
    h.width = static_cast<std::int32_t>(c.u32());
    if (!c.take(4)) return c.fields;
    h.height = static_cast<std::int32_t>(c.u32());
    if (!c.take(2)) return c.fields;
    h.planes = c.u16();
    if (!c.take(2)) return c.fields;
    h.bitCount = c.u16();
    if (!c.take(4)) return c.fields;
    h.compression = c.u32();
    if (!c.take(4)) return c.fields;
    h.imageSize = c.u32();
    if (!c.take(4)) return c.fields;
    h.dpmx = static_cast<std::int32_t>(c.u32());
    if (!c.take(4)) return c.fields;
    h.dpmy = static_cast<std::int32_t>(c.u32());
    if (!c.take(4)) return c.fields;
    h.coloursUsed = c.u32();
    if (!c.take(4)) return c.fields;
    h.coloursImportant = c.u32();
    return c.fields;
}

BmpCheck CheckBmpHeader(const BmpHeader& h, std::uint64_t fileBytes) {
    const int n = h.fields;
    // Fields are counted from 1 in file order: type 1, offset 4, headerSize 5, planes 8, bitCount
    // 9, compression 10, coloursUsed 14, coloursImportant 15.
    if (n < 1) return BmpCheck::ShortFile;
    if (h.type[0] != 'B' || h.type[1] != 'M') return BmpCheck::NotBmp;
    if (n < 4) return BmpCheck::ShortFile;
    // Offset 54 means the pixel rows follow the 14-byte file header and the 40-byte information
    // header directly.
    if (h.offset != kBmpHeaderBytes) return BmpCheck::NotPlainHeader;
    if (n < 5) return BmpCheck::ShortFile;
    if (h.headerSize != 40) return BmpCheck::NotInfoHeader;
    if (n < 8) return BmpCheck::ShortFile;
    if (h.planes != 1) return BmpCheck::Planes;
    if (n < 9) return BmpCheck::ShortFile;
    if (h.bitCount != 24) return BmpCheck::BitCount;
    if (n < 10) return BmpCheck::ShortFile;
    if (h.compression != 0) return BmpCheck::Compressed;
    if (n < 14) return BmpCheck::ShortFile;
    if (h.coloursUsed != 0) return BmpCheck::ColoursUsed;
    if (n < 15) return BmpCheck::ShortFile;
    if (h.coloursImportant != 0) return BmpCheck::ColoursImportant;
    // Reached only with all 15 fields read, so width and height hold file values.
    if (h.width < 1 || h.height < 1) return BmpCheck::BadSize;
    // 64-bit arithmetic: 2^31 × 3 × 2^31 still fits.
    const std::uint64_t need = Bmp24Stride(h.width) * static_cast<std::uint64_t>(h.height);
    // Files shorter than 54 bytes are tested first, so the unsigned subtraction cannot wrap.
    if (fileBytes < kBmpHeaderBytes || fileBytes - kBmpHeaderBytes < need) return BmpCheck::ShortFile;
    return BmpCheck::Ok;
}

}  // namespace tv
