/*
 * Turns the text of a COMTRADE time stamp into a calendar time plus microseconds, and writes such
 * a time back as text. Decoding goes through three stages: the places of the slashes and of the
 * comma select a layout, one scanner reads the six numbers as month first, and the layout's own
 * function then corrects the year or swaps day and month. Only after that is the result checked
 * against the calendar and copied out. No state is kept between calls.
 */
#include "records/comtrade_time.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "platform/clock.hpp"
#include "platform/strings.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

constexpr int kTmBaseYear = 1900;

// Holds the numbers as scanned until a `with_...` function has settled them: before that, `month`
// may hold the day and `year` may lack its century. `seconds` carries the fraction too.
struct Stamp {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0;
    double seconds = 0.0;
};

/// Reads the six numbers, the month first. The caller has seen where the year ends.
std::optional<Stamp> scan_stamp(char const* text) {
    constexpr double kSecondsPerDay = 86400.0;

    Stamp stamp;
    // Stays 0 unless `sscanf` gets past the colon after the minutes, since `%n` is stored only
    // then. It thus tells a full match from a partial one and also marks where the seconds begin.
    int used = 0;
    // NOLINTNEXTLINE(cert-err34-c): the widths rule out an overflow
    std::sscanf(text, "%2d/%2d/%4d,%2d:%2d:%n", &stamp.month, &stamp.day, &stamp.year, &stamp.hour, &stamp.minute,
                &used);
    // Recorders of locales that write a decimal comma may write one in the seconds, "15,007303", which is the fraction
    // all the same.
    std::string seconds_text = used > 0 ? std::string{text + used} : std::string{};
    if (auto const comma = seconds_text.find(',');
        comma != std::string::npos && comma > 0 && seconds_text.find('.') == std::string::npos &&
        platform::is_digit(seconds_text[comma - 1]) && comma + 1 < seconds_text.size() &&
        platform::is_digit(seconds_text[comma + 1])) {
        seconds_text[comma] = '.';
    }
    auto const seconds = used > 0 ? scan_double(seconds_text) : std::nullopt;
    // A coarse bound only; `exists` later narrows the seconds to those of the minute.
    if (!seconds || *seconds < 0.0 || *seconds > kSecondsPerDay) return std::nullopt;
    stamp.seconds = *seconds;
    return stamp;
}

std::nullopt_t undecodable(char const* text, char const* pattern) {
    QX_TRACE(1, "COMTRADE time stamp decoding error: cannot decode '%s' using %s.\n", text, pattern);
    return std::nullopt;
}

std::optional<Stamp> with_short_year(char const* text, int revision_year) {
    constexpr int kFirstYearOfLastCentury = 70;

    if (revision_year > kComtrade1991) {
        QX_TRACE(2,
                 "Warning! Decoding time from '%s' according to COMTRADE 1991 format although the format year is %d!\n",
                 text, revision_year);
    }
    auto stamp = scan_stamp(text);
    if (!stamp) return undecodable(text, "standard COMTRADE 1991 pattern");
    // Two digits below 70 belong to this century: 69 becomes 2069, 70 becomes 1970.
    stamp->year += stamp->year < kFirstYearOfLastCentury ? 2000 : 1900;
    return stamp;
}

std::optional<Stamp> with_long_year(char const* text, bool month_first) {
    auto stamp = scan_stamp(text);
    // "25/03/2004" is scanned as month 25, day 3, and the swap makes it 25 March. The month can be
    // tested only after this.
    if (stamp && !month_first) std::swap(stamp->day, stamp->month);
    if (!stamp || stamp->month > 12) return undecodable(text, "COMTRADE post-1991 pattern (4-digit years)");
    return stamp;
}

std::optional<Stamp> with_long_year_in_old_layout(char const* text) {
    QX_TRACE(1, "Workaround while decoding COMTRADE time stamp '%s' : assuming quasi-1991 pattern 'mm/dd/yyyy'.\n",
             text);
    auto stamp = scan_stamp(text);
    if (!stamp || stamp->month > 12) return undecodable(text, "COMTRADE quasi-1991 pattern");
    // A year padded to four digits, such as "0098", is scanned as 98 and becomes 1998.
    if (stamp->year < kTmBaseYear) stamp->year += kTmBaseYear;
    return stamp;
}

bool has(std::string const& text, std::size_t position, char c) {
    return position < text.size() && text[position] == c;
}

bool is_dated(std::string const& text) { return has(text, 2, '/') && has(text, 5, '/'); }

std::optional<Stamp> scan_by_shape(std::string const& text, int revision_year, bool month_first) {
    bool const dated = is_dated(text);
    // Tested before the revision year is looked at, so a file of a later revision may still carry
    // a short year. The comma at position 8 or 10 tells the two widths apart, which is why day and
    // month need two digits each.
    if (comtrade_has_two_digit_year(text)) return with_short_year(text.c_str(), revision_year);
    if (dated && has(text, 10, ',')) {
        return revision_year > kComtrade1991 ? with_long_year(text.c_str(), month_first)
                                             : with_long_year_in_old_layout(text.c_str());
    }
    return undecodable(text.c_str(),
                       str_printf("COMTRADE patterns, announced version year is %d", revision_year).c_str());
}

// `month` must lie in 1 to 12, as it indexes the table; `exists` checks that first.
int days_in_month(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool const leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

/// A date and time that a clock can show. A leap second is only ever inserted as 23:59:60 of the last day of a month.
bool exists(Stamp const& stamp) {
    constexpr int kLastHour = 23;
    constexpr int kLastMinute = 59;
    constexpr double kSecondsPerMinute = 60.0;
    bool const month_exists = stamp.month >= 1 && stamp.month <= 12;
    if (!month_exists) return false;
    int const last_day = days_in_month(stamp.year, stamp.month);
    bool const may_leap = stamp.day == last_day && stamp.hour == kLastHour && stamp.minute == kLastMinute;
    // The bound is exclusive, so 60.5 passes in the last minute of 30 June but not in that of 29
    // June.
    double const seconds_in_minute = may_leap ? kSecondsPerMinute + 1.0 : kSecondsPerMinute;
    return stamp.day >= 1 && stamp.day <= last_day && stamp.hour >= 0 && stamp.hour <= kLastHour && stamp.minute >= 0 &&
           stamp.minute <= kLastMinute && stamp.seconds < seconds_in_minute;
}

}  // namespace

bool comtrade_has_two_digit_year(std::string const& text) { return is_dated(text) && has(text, 8, ','); }

Status comtrade_decode_time_stamp(std::string const& text, int revision_year, bool month_first, std::tm& time,
                                  std::int32_t& microseconds) {
    constexpr int kLastMicrosecond = 999999;

    // Cleared before anything can fail, so that each early return leaves zeros.
    time = {};
    microseconds = 0;
    QX_TRACE(4, "%s / %d - decoding COMTRADE time stamp from '%s', version year is %d\n", __FILE_NAME__, __LINE__,
             text.c_str(), revision_year);
    auto const stamp = scan_by_shape(text, revision_year, month_first);
    if (!stamp) return kCfgBadTimeStamp;
    if (!exists(*stamp)) {
        QX_TRACE(1, "COMTRADE time stamp '%s' names no date and time that exists.\n", text.c_str());
        return kCfgBadTimeStamp;
    }

    time.tm_year = stamp->year - kTmBaseYear;
    time.tm_mon = stamp->month - 1;
    time.tm_mday = stamp->day;
    time.tm_hour = stamp->hour;
    time.tm_min = stamp->minute;
    time.tm_sec = static_cast<int>(stamp->seconds);
    // Rounded because the binary difference may fall just short of the written digits. A fraction
    // such as 0.9999996 would round to 1000000, so it is held at 999999 rather than carried into
    // the second.
    microseconds = std::min(static_cast<int>(std::lround((stamp->seconds - time.tm_sec) * 1e6)), kLastMicrosecond);

    std::tm const normalised = platform::utc_time(platform::utc_seconds(time));
    // Only the two derived fields are copied; the others keep what the text gave.
    time.tm_wday = normalised.tm_wday;
    time.tm_yday = normalised.tm_yday;
    return kOk;
}

std::string comtrade_time_stamp_text(std::tm const& time, std::int32_t microseconds, int revision_year) {
    int const year = time.tm_year + kTmBaseYear;
    // Under a later revision, 25 March 1998 still becomes "03/25/98", which decoding recognises by
    // its short year, while 25 March 2004 becomes "25/03/2004" and needs `month_first` false to be
    // read back.
    std::string const date = revision_year <= kComtrade1991 || year < 2000
                                 ? str_printf("%02d/%02d/%02d", time.tm_mon + 1, time.tm_mday, year % 100)
                                 : str_printf("%02d/%02d/%04d", time.tm_mday, time.tm_mon + 1, year);
    return date + str_printf(",%02d:%02d:%02d.%06d", time.tm_hour, time.tm_min, time.tm_sec, microseconds);
}

}  // namespace qxeva
