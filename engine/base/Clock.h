#pragma once

#include <cstdint>
#include <optional>

namespace engine {

// The local calendar date and time of day.
struct LocalDate {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekDay = 4;  // 0 = Sunday
    int yearDay = 1;  // 1-366
    bool operator==(const LocalDate&) const = default;
};

// Wall-clock time. It reads the system clock until it is set; once set (the headless harness
// does), it stands still except where advance() moves it.
class Clock {
  public:
    // Seconds since the Unix epoch.
    double now() const;
    std::int64_t nowSeconds() const;
    LocalDate localDate() const;
    static LocalDate localDateOf(std::int64_t unixSeconds);

    void set(double unixSeconds) { fixed_ = unixSeconds; }
    void advance(double seconds);
    bool isFixed() const { return fixed_.has_value(); }
    void useSystemClock() { fixed_.reset(); }

  private:
    std::optional<double> fixed_;
};

}  // namespace engine
