/*
 * Gives the local date as month-day-year text, or, while it is nonempty, the text FixToday stored
 * in one function-local static.
 */
#include "platform/today.h"

#include <cstdio>
#include <ctime>

namespace tv {

namespace {

std::string& FixedDay() {
    static std::string day;
    return day;
}

}  // namespace

std::string TodayText() {
    if (!FixedDay().empty()) return FixedDay();
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[48];
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return buf;
}

void FixToday(const std::string& text) { FixedDay() = text; }

}  // namespace tv
