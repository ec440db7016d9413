/*
 * Converts between UTC seconds and Eastern clock time by a table of yearly rules. Both directions
 * ask is_daylight_saving() about a moment in UTC and then apply a lag of four or five hours.
 */
#include "platform/eastern_time.hpp"

#include <algorithm>
#include <iterator>

#include "platform/clock.hpp"

namespace platform {
namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kStandardLag = 5 * kHour;  // behind UTC
constexpr std::int64_t kDaylightLag = 4 * kHour;

/// The first Sunday from this day of this month on, at 02:00 by the clock then in force.
struct Change {
    int month;
    int day;
};

struct Rule {
    int from_year;
    Change begin;
    Change end;
};

/// The daylight saving of the United States, newest first.
constexpr Rule kRules[] = {
    {2007, {3, 8}, {11, 1}},   {1987, {4, 1}, {10, 25}}, {1976, {4, 24}, {10, 25}},
    {1975, {2, 22}, {10, 25}}, {1974, {1, 1}, {10, 25}}, {1967, {4, 24}, {10, 25}},
};

std::int64_t clock_seconds(int year, Change change) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = change.month - 1;
    time.tm_mday = change.day;
    time.tm_hour = 2;
    // Moves on to Sunday, day 0: 8 March 2024 is a Friday, 5, so 2 days are added and the change
    // falls on the 10th.
    time.tm_mday += (7 - utc_time(utc_seconds(time)).tm_wday) % 7;
    return utc_seconds(time);
}

bool is_daylight_saving(std::int64_t seconds) {
    int const year = utc_time(seconds).tm_year + 1900;
    // The first match is the latest rule that had begun; years before 1967 match none and have
    // standard time throughout.
    auto const* const rule = std::ranges::find_if(kRules, [&](Rule const& r) { return year >= r.from_year; });
    return rule != std::end(kRules) && seconds >= clock_seconds(year, rule->begin) + kStandardLag &&
           seconds < clock_seconds(year, rule->end) + kDaylightLag;
}

}  // namespace

std::tm eastern_time(std::int64_t seconds) {
    return utc_time(seconds - (is_daylight_saving(seconds) ? kDaylightLag : kStandardLag));
}

std::int64_t eastern_seconds(std::tm const& time) {
    std::int64_t const clock = utc_seconds(time);
    // Daylight time is assumed for the test. An autumn 01:30 becomes 05:30 UTC, before the change
    // at 06:00, so it counts as daylight time; a spring 02:30 becomes 06:30 UTC, before the change
    // at 07:00, so it counts as standard.
    return clock + (is_daylight_saving(clock + kDaylightLag) ? kDaylightLag : kStandardLag);
}

}  // namespace platform
