/*
 * Serves time from the system clock or a fixed value, and breaks it down into local calendar
 * fields. nowSeconds and localDate both build on now(), so a fixed time governs them too.
 */
#include "engine/base/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace engine {

double Clock::now() const {
    if (fixed_) return *fixed_;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::int64_t Clock::nowSeconds() const {
    // Floor rather than truncation keeps times before the epoch in order: -0.5 gives -1, not 0.
    return static_cast<std::int64_t>(std::floor(now()));
}

void Clock::advance(double seconds) {
    if (fixed_) *fixed_ += seconds;
}

LocalDate Clock::localDate() const {
    return localDateOf(nowSeconds());
}

LocalDate Clock::localDateOf(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalDate d;
    // tm counts years from 1900, and months and year days from 0, so 124 becomes 2024 and month 0
    // becomes 1.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.weekDay = tm.tm_wday;
    d.yearDay = tm.tm_yday + 1;
    return d;
}

}  // namespace engine
