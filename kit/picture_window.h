// The picture window "BMP": a window with no controls of its own in which a
// tool presents a bitmap it has just written. One instance serves every tool,
// so the last picture shown replaces the one before.
#pragma once

#include <string>

#include "platform/form.h"

namespace tv {

class BMP : public Form {
public:
    BMP();
    void Form_Load() override;
};

// Shows the picture window modeless with the BMP file `path`: while the window
// is in its normal state it is sized to a picture of pixelx × pixely (the
// screen's twips per pixel, plus 150 twips of borders across and 450 down for
// the borders and title bar), its caption becomes `caption` (the path when
// empty) and its picture the file. False when the file cannot be shown as a
// picture.
bool ShowPictureWindow(const std::string& path, int pixelx, int pixely, const std::string& caption = {});

}  // namespace tv
