#include "core/bmp_write.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/file_common.h"
#include "platform/textfile.h"

namespace tv {

namespace {

void putLong(std::string& b, std::size_t at, std::int64_t v) {
    auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    b[at] = static_cast<char>(u & 0xFF);
    b[at + 1] = static_cast<char>((u >> 8) & 0xFF);
    b[at + 2] = static_cast<char>((u >> 16) & 0xFF);
    b[at + 3] = static_cast<char>((u >> 24) & 0xFF);
}

void putWord(std::string& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The header's size fields are signed 32-bit.
constexpr std::int64_t kMaxFileBytes = 0x7FFFFFFF;

}  // namespace

std::int64_t BmpRowStride(int width) {
    std::int64_t bytes = 3 * static_cast<std::int64_t>(width);
    std::int64_t stride = 4 * (bytes / 4);
    if (stride != bytes) stride += 4;
    return stride;
}

namespace {

// The 54 header bytes of a picture of w × h pixels.
std::string BmpHeader(int w, int h, int dpmx, int dpmy) {
    const std::int64_t dataSize = BmpRowStride(w) * h;
    std::string b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    putLong(b, 2, 54 + dataSize);
    putLong(b, 6, 0);
    putLong(b, 10, 54);
    putLong(b, 14, 40);
    putLong(b, 18, w);
    putLong(b, 22, h);
    putWord(b, 26, 1);
    putWord(b, 28, 24);
    putLong(b, 30, 0);
    putLong(b, 34, dataSize);
    putLong(b, 38, dpmx);
    putLong(b, 42, dpmy);
    putLong(b, 46, 0);
    putLong(b, 50, 0);
    return b;
}

// Row y of the picture as stored: blue, green, red; the padding bytes of
// `out` are left as they are (zero).
void BmpRow(const RgbImage& rgbimage, int y, char* out) {
    const std::uint8_t* in = rgbimage.row(y);
    for (int x = 0; x < rgbimage.width(); ++x, in += 3, out += 3) {
        out[0] = static_cast<char>(in[2]);
        out[1] = static_cast<char>(in[1]);
        out[2] = static_cast<char>(in[0]);
    }
}

}  // namespace

std::string BmpBytes(const RgbImage& rgbimage, int dpmx, int dpmy) {
    const int w = rgbimage.width();
    const int h = rgbimage.height();
    const std::int64_t stride = BmpRowStride(w);
    std::string b = BmpHeader(w, h, dpmx, dpmy);
    b.resize(static_cast<std::size_t>(54 + stride * h), '\0');
    // Bottom row first.
    for (int y = 1; y <= h; ++y) BmpRow(rgbimage, y, b.data() + 54 + (y - 1) * stride);
    return b;
}

RunStatus BmpWrite(const std::string& filename, int tmppixelx, int tmppixely, int dpmx, int dpmy,
                   const RgbImage& rgbimage, TextWriter* along) {
    if (RunStatus refused = OutputOverInput(filename); !refused) {
        if (along) along->abandon();
        return refused;
    }
    if (tmppixelx < 1 || tmppixely < 1 || tmppixelx != rgbimage.width() || tmppixely != rgbimage.height() ||
        54 + BmpRowStride(tmppixelx) * tmppixely > kMaxFileBytes) {
        if (along) along->abandon();
        return RunStatus::Stop("画像の大きさが正しくありません");
    }
    TextWriter out;
    if (out.open(filename)) {
        // The rows go out in pieces of about 1 MB, so a large picture is never
        // held twice.
        out.writeRaw(BmpHeader(tmppixelx, tmppixely, dpmx, dpmy));
        const std::int64_t stride = BmpRowStride(tmppixelx);
        const int rowsAtOnce = static_cast<int>(std::max<std::int64_t>(1, (1 << 20) / stride));
        std::string piece(static_cast<std::size_t>(stride * std::min(rowsAtOnce, tmppixely)), '\0');
        for (int y = 1; y <= tmppixely; y += rowsAtOnce) {
            const int rows = std::min(rowsAtOnce, tmppixely - y + 1);
            for (int r = 0; r < rows; ++r) BmpRow(rgbimage, y + r, piece.data() + r * stride);
            out.writeRaw(std::string_view(piece.data(), static_cast<std::size_t>(rows * stride)));
        }
        // The picture and the file along with it replaced together, or neither.
        TextWriter* both[] = {along, &out};
        if (along ? CommitAll(both) : out.commit()) return RunStatus::Done();
    }
    // The message names the file that failed: the picture, or the file along.
    const std::string failed = along && along->failed() && !out.failed() ? along->path() : filename;
    if (along) along->abandon();
    return RunStatus::Stop(CannotWriteMessage(failed));
}

}  // namespace tv
