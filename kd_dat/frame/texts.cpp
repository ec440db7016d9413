#include "kd_dat/frame/texts.hpp"

#include <algorithm>
#include <cstring>

#include "kd_dat/frame/guard.hpp"
#include "kd_dat/frame/trace.hpp"
#include "platform/clock.hpp"
#include "platform/eastern_time.hpp"
#include "platform/notices.hpp"

namespace kd_dat {
namespace {

constexpr std::size_t kTimeTextLength = 19;
/// A recording holds whole milliseconds.
constexpr std::size_t kFractionDigits = 3;
constexpr int kLeadingToZeros = 2;
constexpr int kRemoveTrailing = 3;

/// The phases of one half of a fault type: bit 0 is N, the bits 1 to 3 are L1 to L3.
std::string phases_text(std::uint32_t bits) {
    constexpr std::pair<std::uint32_t, std::string_view> kPhases[] = {
        {0x2, "L1"}, {0x4, "L2"}, {0x8, "L3"}, {0x1, "N"}};
    std::string text;
    for (auto const& [bit, name] : kPhases) {
        if ((bits & bit) != 0) text.append(text.empty() ? "" : "-").append(name);
    }
    return text;
}

/// Day, month and year, hour, minute and second from their places; what is no number is 0, and the separators are not
/// looked at.
std::tm fields_of(std::string_view date_and_time) {
    auto const number = [&](std::size_t first, std::size_t digits) {
        return platform::scan_int(date_and_time.substr(std::min(first, date_and_time.size()), digits)).value_or(0);
    };
    std::tm time{};
    time.tm_mday = number(0, 2);
    time.tm_mon = number(3, 2) - 1;
    time.tm_year = number(6, 4) - 1900;
    time.tm_hour = number(11, 2);
    time.tm_min = number(14, 2);
    time.tm_sec = number(17, 2);
    return time;
}

std::string written(std::tm const& time) {
    return platform::str_printf("%02d.%02d.%04d %02d:%02d:%02d", time.tm_mday, time.tm_mon + 1, time.tm_year + 1900,
                                time.tm_hour, time.tm_min, time.tm_sec);
}

bool fits_into_32_bits(std::int64_t seconds) { return seconds >= 0 && seconds <= kMaxLongId; }

[[noreturn]] void refuse_time_text(int code, char const* name, std::string_view text, std::string const& why) {
    reportError(code);
    platform::notify(platform::on_one_line("Error: " + std::string{name} + " \"" + std::string{text} + "\" " + why));
    fail(code);
}

}  // namespace

std::string_view bounded_text(char const* text, std::size_t limit) {
    return text != nullptr ? std::string_view{text, strnlen(text, limit)} : std::string_view{};
}

void set_text(std::span<char> field, std::string_view text) {
    text = without_trailing_blanks(text.substr(0, field.size() - 1));
    if (!text.empty()) std::memmove(field.data(), text.data(), text.size());  // The text may be the field's own.
    std::ranges::fill(field.subspan(text.size()), '\0');
}

std::int32_t seconds_of(std::string_view date_and_time) {
    auto const now = [] { return static_cast<std::int32_t>(platform::now()); };
    if (date_and_time.size() < kTimeTextLength) return now();
    std::int64_t const seconds = platform::eastern_seconds(fields_of(date_and_time));
    return fits_into_32_bits(seconds) ? static_cast<std::int32_t>(seconds) : now();
}

std::string time_text(std::int32_t seconds) {
    return written(platform::eastern_time(seconds >= 0 ? seconds : platform::now()));
}

std::int32_t milliseconds_of(std::string_view date_and_time) {
    std::string_view const tail = date_and_time.substr(std::min(kTimeTextLength, date_and_time.size()));
    if (!tail.starts_with(',')) return 0;
    std::string_view const digits = tail.substr(1, kFractionDigits);
    auto const count = static_cast<std::size_t>(std::ranges::find_if_not(digits, platform::is_digit) - digits.begin());
    std::int32_t milliseconds = 0;
    for (std::size_t place = 0; place < kFractionDigits; ++place) {
        milliseconds = 10 * milliseconds + (place < count ? digits[place] - '0' : 0);
    }
    return milliseconds;
}

void require_time_text(char const* name, std::string_view text, bool milliseconds) {
    if (text.empty()) return;
    std::string_view const date_and_time = text.substr(0, kTimeTextLength);
    std::string_view tail = text.substr(date_and_time.size());
    // A fourth digit would name a part of a millisecond, which a recording cannot hold.
    if (milliseconds && tail.size() > 1 && tail.size() <= kFractionDigits + 1 && tail.front() == ',' &&
        std::ranges::all_of(tail.substr(1), platform::is_digit))
        tail = {};
    std::tm const fields = fields_of(date_and_time);
    // Fields beyond their range would carry over into another day. The hour that spring skips stays readable, as
    // standard time.
    if (!tail.empty() || date_and_time.size() < kTimeTextLength ||
        written(platform::utc_time(platform::utc_seconds(fields))) != date_and_time) {
        refuse_time_text(KD_WRONG_PARAMETER, name, text,
                         "names no instant of the form DD.MM.YYYY hh:mm:ss" +
                             std::string{milliseconds ? ",mmm (one to three digits of the second)" : ""});
    }
    if (!fits_into_32_bits(platform::eastern_seconds(fields))) {
        refuse_time_text(
            KD_WRONG_KEY, name, text,
            "lies outside " + time_text(0) + " .. " + time_text(kMaxLongId) + ", the seconds that 32 bits hold");
    }
}

}  // namespace kd_dat

using namespace kd_dat;

void strcut(char* text, char character, int16_t mode) {
    guarded({text}, [&] {
        std::string_view const whole = text;
        std::size_t const leading = std::min(whole.find_first_not_of(character), whole.size());
        if (mode == kLeadingToZeros) std::fill_n(text, leading, '0');
        if (mode == kRemoveTrailing)
            std::fill(text + (whole.find_last_not_of(character) + 1), text + whole.size(), '\0');
    });
}

void strncpycut(char* destination, char const* source, int16_t size) {
    guarded({destination, source}, [&] {
        if (size > 0) set_text(std::span(destination, size), bounded_text(source, size));
    });
}

int32_t stringToUnix(char const* text) {
    return guarded_wide({}, [&] { return seconds_of(bounded_text(text, kTimeTextLength)); });
}

int16_t unixToString(int32_t seconds, char* buffer) {
    return guarded_or_zero({buffer}, [&] {
        set_text(std::span(buffer, kTimeTextLength + 1), time_text(seconds));
        return static_cast<int>(kTimeTextLength);
    });
}

char* getOldFaultTypeString(uint32_t bits, char* buffer, int16_t size) {
    constexpr uint32_t kEwBit = 0x100;
    guarded({buffer}, [&] {
        std::string text = phases_text(bits);
        if (std::string const second = phases_text(bits >> 4U); !second.empty()) text += "," + second;
        if ((bits & kEwBit) != 0) text += ",EW";
        if (size > 0) set_text(std::span(buffer, size), text);
    });
    return buffer;
}
