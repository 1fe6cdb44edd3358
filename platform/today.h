// The day as the tools write it into comments, logs and result files.
#pragma once

#include <string>

namespace tv {

// Today's date as two-digit month, two-digit day and four-digit year joined
// by hyphens ("04-09-2025"), from the local clock, or the day fixed by
// FixToday.
std::string TodayText();

// Fixes the day TodayText gives (the driver's --date, so that scripted runs
// write the same files any day); an empty text goes back to the clock.
void FixToday(const std::string& text);

}  // namespace tv
