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

// The narrowest client area of the picture window, in pixels: room for the
// buttons of a window manager's title bar (close, maximise, minimise and a
// menu, up to about 32 pixels each) and the start of the caption, so that a
// small picture's window can still be closed with the mouse.
inline constexpr int kPictureWindowMinWidth = 160;

// Shows the picture window modeless with the BMP file `path`: while the window
// is in its normal state it is sized to a picture of pixelx × pixely (the
// screen's twips per pixel, plus 150 twips of borders across and 450 down for
// the borders and title bar), never narrower than kPictureWindowMinWidth (the
// picture then shows at the left, the rest of the window blank), its caption
// becomes `caption` (the path when empty) and its picture the file. False when
// the file cannot be shown as a picture.
bool ShowPictureWindow(const std::string& path, int pixelx, int pixely, const std::string& caption = {});

}  // namespace tv
