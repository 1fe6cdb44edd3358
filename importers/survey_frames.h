// The two choices LandUse and LandUse2 share: the region surveyed (首都圏,
// 中部圏, 近畿圏) and the survey period (１期(1974) to ５期(1994)), each an
// option column in its own frame. The window declares the frames and options
// and places the frames.
#pragma once

#include <array>

#include "platform/controls.h"

namespace tv {

struct SurveyFrames {
    Frame& region;
    std::array<OptionButton*, 3> regions;  // 首都圏, 中部圏, 近畿圏
    Frame& period;
    std::array<OptionButton*, 5> periods;  // first to fifth period

    // Captions, and the options of each frame one under the other, the
    // region options `regionWidth` and the period options `periodWidth` wide.
    void place(int regionWidth, int periodWidth) const;
    // The window as it opens: 首都圏 and the fifth period.
    void setDefaults() const;
    // 'S', 'C' or 'K', as a tile name writes the region.
    char regionLetter() const;
    // '1' to '5', as a tile name writes the period.
    char periodDigit() const;
};

}  // namespace tv
