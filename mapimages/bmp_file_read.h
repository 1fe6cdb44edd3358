// The BMP reader of the two map converters: a 24-bit, uncompressed image with
// the plain 54-byte header, bottom row first, no colour table.
#pragma once

#include <string>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/rgb_image.h"
#include "platform/bmp_header.h"

namespace tv {

struct BmpFileImage {
    RgbImage image;  // row 1 the bottom row, column 1 the west
    int bmppixelx = 0, bmppixely = 0;
    int dpmx = 0, dpmy = 0;
    unsigned fileSize = 0, imageSize = 0;  // kept as the header says, not used
};

// Reads `path` into `out`. Returns the first check that failed (Ok when read);
// `out` is left as it was unless the read succeeds. `reservedUsed` tells that
// the reserved field was not 0 (a warning only), once the type passed.
// Nothing is allocated before the header and the file length have passed.
BmpCheck ReadBmpFile(const std::string& path, BmpFileImage& out, bool& reservedUsed);

// The map converters' text for a failed check.
std::string BmpFileReadMessage(BmpCheck check, const std::string& path);

// The readers' read: a notice "予約領域を使用" when the reserved field is
// used, then stopped with the check's text, or done with the image read.
RunStatus BmpFileRead(const std::string& bmpfilename, BmpFileImage& out, const Feedback& feedback);

}  // namespace tv
