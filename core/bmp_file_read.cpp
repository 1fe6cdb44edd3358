/*
 * Reads a 24-bit bitmap file into a BmpFileImage and words the outcome for the user. ReadBmpFile
 * parses the header, checks it against the file's length, then unpacks the pixel rows block by
 * block into a local image. BmpFileReadMessage turns each failed check into a message. BmpFileRead
 * joins the two and notices a nonzero reserved field. The result is moved into out only after
 * every row is read, so on any failure out keeps what it held.
 */
#include "core/bmp_file_read.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace tv {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

BmpCheck ReadBmpFile(const std::string& path, BmpFileImage& out, bool& reservedUsed) {
    reservedUsed = false;
    // FileCloser closes the file on every return path.
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) return BmpCheck::CannotOpen;
    // The length found by seeking to the end is what CheckBmpHeader weighs the header's sizes
    // against; a failing seek or tell counts as CannotOpen.
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return BmpCheck::CannotOpen;
    const long length = std::ftell(f.get());
    if (length < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return BmpCheck::CannotOpen;

    unsigned char bytes[kBmpHeaderBytes];
    // A file shorter than the header gives got below kBmpHeaderBytes, and that count goes to
    // ParseBmpHeader with the bytes.
    const std::size_t got = std::fread(bytes, 1, kBmpHeaderBytes, f.get());
    BmpHeader h;
    ParseBmpHeader(bytes, got, h);
    // Set before the check, so the caller can report it even when the header is then refused.
    reservedUsed = h.fields >= 3 && h.type[0] == 'B' && h.type[1] == 'M' && h.reserved != 0;
    const BmpCheck check = CheckBmpHeader(h, static_cast<std::uint64_t>(length));
    if (check != BmpCheck::Ok) return check;

    // The pixel area is read in blocks of rows of about 1 MB, each unpacked
    // from memory (one buffer, used again: fresh memory is slow to come by).
    const std::uint64_t stride = Bmp24Stride(h.width);
    // A stride of 3000 bytes gives 1048576 / 3000 = 349 rows per read; a stride above 1 MB still
    // gives one row.
    const std::uint64_t rowsPerRead = std::max<std::uint64_t>(1, (std::uint64_t{1} << 20) / stride);
    BmpFileImage read;
    std::vector<unsigned char> buffer;
    try {
        // The buffer holds no more rows than the image has, and a failed allocation becomes
        // TooLarge instead of escaping.
        buffer.resize(static_cast<std::size_t>(stride * std::min<std::uint64_t>(rowsPerRead, h.height)));
        read.image.resize(h.width, h.height);
    } catch (const std::bad_alloc&) {
        return BmpCheck::TooLarge;
    } catch (const std::length_error&) {
        return BmpCheck::TooLarge;
    }
    for (int j0 = 1; j0 <= h.height; j0 += static_cast<int>(rowsPerRead)) {
        const int j1 = static_cast<int>(std::min<std::uint64_t>(h.height, j0 + rowsPerRead - 1));
        const std::size_t bytes = static_cast<std::size_t>(stride * static_cast<std::uint64_t>(j1 - j0 + 1));
        // A short read stops with ShortFile, leaving out untouched.
        if (std::fread(buffer.data(), 1, bytes, f.get()) != bytes) return BmpCheck::ShortFile;
        const unsigned char* row = buffer.data();
        for (int j = j0; j <= j1; ++j, row += stride) {
            const unsigned char* p = row;
            // Stored triples run blue, green, red, so p[2] is passed first.
            for (int k = 1; k <= h.width; ++k, p += 3) read.image.set(k, j, p[2], p[1], p[0]);
        }
    }
    read.bmppixelx = h.width;
    read.bmppixely = h.height;
    read.dpmx = h.dpmx;
    read.dpmy = h.dpmy;
    read.fileSize = h.fileSize;
    read.imageSize = h.imageSize;
    out = std::move(read);
    return BmpCheck::Ok;
}

std::string BmpFileReadMessage(BmpCheck check, const std::string& path) {
    switch (check) {
        case BmpCheck::Ok: return {};
        case BmpCheck::NotBmp: return "ファイルがBMPではありません";
        case BmpCheck::NotPlainHeader:
        case BmpCheck::NotInfoHeader: return "24bit色のBMPファイルではありません";
        case BmpCheck::Planes: return "プレーン数が不適当です";
        case BmpCheck::BitCount: return "色数が不適当です";
        case BmpCheck::Compressed: return "圧縮あり";
        case BmpCheck::ColoursUsed:
        case BmpCheck::ColoursImportant: return "色数が不適当";
        case BmpCheck::BadSize: return "画像の幅か高さが正しくありません";
        // Only ShortFile and CannotOpen append the path.
        case BmpCheck::ShortFile: return "ファイルが途中で切れています　" + path;
        case BmpCheck::TooLarge: return "画像が大きすぎて読み込めません";
        case BmpCheck::CannotOpen: return "ファイルを開けません　" + path;
    }
    return {};
}

RunStatus BmpFileRead(const std::string& bmpfilename, BmpFileImage& out, const Feedback& feedback) {
    bool reservedUsed = false;
    const BmpCheck check = ReadBmpFile(bmpfilename, out, reservedUsed);
    // Given before the check result, so it appears even when the read stops.
    if (reservedUsed) feedback.notice("予約領域を使用");
    if (check != BmpCheck::Ok) return RunStatus::Stop(BmpFileReadMessage(check, bmpfilename));
    return RunStatus::Done();
}

}  // namespace tv
