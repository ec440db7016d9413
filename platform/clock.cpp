/*
 * Reads the clock, waits and converts calendar times, and can put a simulated time in place of
 * real time. The three readings all derive from now_ns(), so a value in fake_now_ms shifts them
 * together. While it is set, sleep_ms() adds to it and runs the steps that have come due. This
 * state belongs to the whole process and has no lock.
 */
#include "platform/clock.hpp"

#include <chrono>
#include <map>
#include <optional>
#include <thread>
#include <utility>

namespace platform {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kNsPerMs = 1'000'000;

std::optional<std::int64_t> fake_now_ms;
std::int64_t fake_start_ms = 0;
/// By the time of the fake clock at which they run.
std::multimap<std::int64_t, std::function<void()>> fake_steps;

}  // namespace

std::int64_t now_ns() {
    if (fake_now_ms) return *fake_now_ms * kNsPerMs;
    auto const since_1970 = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count();
}

std::int64_t now_ms() { return now_ns() / kNsPerMs; }

std::int64_t now() { return now_ms() / kMsPerSecond; }

void sleep_ms(std::int64_t milliseconds) {
    if (fake_now_ms) {
        *fake_now_ms += milliseconds;
        while (!fake_steps.empty() && fake_steps.begin()->first <= *fake_now_ms) {
            // The step leaves the map before it runs, because it may itself call at() or
            // sleep_ms() and so change the map.
            auto const step = std::move(fake_steps.begin()->second);
            fake_steps.erase(fake_steps.begin());
            step();
        }
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds{milliseconds});
    }
}

std::tm local_time(std::int64_t seconds) {
    std::time_t const time = seconds;
    std::tm fields{};
    ::localtime_r(&time, &fields);
    return fields;
}

std::tm utc_time(std::int64_t seconds) {
    std::time_t const time = seconds;
    std::tm fields{};
    ::gmtime_r(&time, &fields);
    return fields;
}

std::int64_t utc_seconds(std::tm time) { return ::timegm(&time); }

std::int64_t local_seconds(std::tm time) {
    // A negative value has mktime() work out daylight saving itself; a stale 0 or 1 from the
    // caller could shift the result by an hour.
    time.tm_isdst = -1;
    return std::mktime(&time);
}

FakeClock::FakeClock(std::int64_t start_seconds) {
    fake_start_ms = start_seconds * kMsPerSecond;
    fake_now_ms = fake_start_ms;
}

FakeClock::~FakeClock() {
    fake_now_ms.reset();
    fake_steps.clear();
}

void FakeClock::at(std::int64_t after_ms, std::function<void()> step) {
    // Counted from the start, not from the present: with a start of 100 s, 500 means 100500 ms
    // however far sleeps have moved the clock.
    fake_steps.emplace(fake_start_ms + after_ms, std::move(step));
}

}  // namespace platform
