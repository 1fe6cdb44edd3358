/*
 * Captions the region and period options, lays them out in their frames, sets the opening choice,
 * and reads the checked options back as the letter and digit used in tile names.
 */
#include "importers/survey_frames.h"

namespace tv {

void SurveyFrames::place(int regionWidth, int periodWidth) const {
    region.setCaption("調査対象地域");
    const char* regionNames[] = {"首都圏", "中部圏", "近畿圏"};
    // Options stack from y 260 in steps of 340, so the third sits at 940.
    for (int i = 0; i < 3; ++i) {
        regions[i]->setCaption(regionNames[i]);
        regions[i]->move(120, 260 + 340 * i, regionWidth, 300);
    }
    period.setCaption("調査実施時期");
    const char* periodNames[] = {"１期(1974)", "２期(1979)", "３期(1984)", "４期(1989)", "５期(1994)"};
    for (int i = 0; i < 5; ++i) {
        periods[i]->setCaption(periodNames[i]);
        periods[i]->move(120, 260 + 340 * i, periodWidth, 300);
    }
}

void SurveyFrames::setDefaults() const {
    regions[0]->setValue(true);
    periods[4]->setValue(true);
}

char SurveyFrames::regionLetter() const {
    // 近畿圏 is checked first, then 中部圏. When neither is set, the result is 'S', even if no option is
    // set at all.
    if (regions[2]->value()) return 'K';
    if (regions[1]->value()) return 'C';
    return 'S';
}

char SurveyFrames::periodDigit() const {
    // Only the first four periods are tested; the fifth, or no choice at all, gives '5'.
    for (int i = 0; i < 4; ++i)
        if (periods[i]->value()) return static_cast<char>('1' + i);
    return '5';
}

}  // namespace tv
