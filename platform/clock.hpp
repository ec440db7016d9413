// Calendar time and waiting.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

namespace platform {

/// Nanoseconds since 1970 (UTC), as the times of files give them.
std::int64_t now_ns();
/// Milliseconds since 1970 (UTC).
std::int64_t now_ms();
/// Seconds since 1970 (UTC).
std::int64_t now();
void sleep_ms(std::int64_t milliseconds);

/// The broken-down time of some seconds since 1970, in the machine's zone or in UTC.
std::tm local_time(std::int64_t seconds);
std::tm utc_time(std::int64_t seconds);

/// The seconds since 1970 of a broken-down time read as UTC, so that differences know no daylight saving. Fields out of
/// their range carry over.
std::int64_t utc_seconds(std::tm time);

/// The same for a time of the machine's zone, which also decides whether daylight saving applies.
std::int64_t local_seconds(std::tm time);

/// While it lives, time stands still but for sleep_ms(), which moves it on at once. For tests.
class FakeClock {
public:
    explicit FakeClock(std::int64_t start_seconds);
    ~FakeClock();
    FakeClock(FakeClock const&) = delete;
    FakeClock& operator=(FakeClock const&) = delete;

    /// Runs `step` within the sleep_ms() that moves the time `after_ms` or more past the start, as another process
    /// would act meanwhile. Steps run in the order of their times.
    void at(std::int64_t after_ms, std::function<void()> step);
};

}  // namespace platform
