#include "kd_dat/frame/texts.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "kd_dat/frame/guard.hpp"
#include "platform/clock.hpp"
#include "platform/eastern_time.hpp"

namespace kd_dat {
namespace {

constexpr std::size_t kTimeTextLength = 19;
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
    auto const number = [&](std::size_t first, std::size_t digits) {
        return platform::scan_int(date_and_time.substr(first, digits)).value_or(0);
    };
    std::tm time{};
    time.tm_mday = number(0, 2);
    time.tm_mon = number(3, 2) - 1;
    time.tm_year = number(6, 4) - 1900;
    time.tm_hour = number(11, 2);
    time.tm_min = number(14, 2);
    time.tm_sec = number(17, 2);
    std::int64_t const seconds = platform::eastern_seconds(time);
    return seconds >= 0 && seconds <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(seconds)
                                                                               : now();
}

std::string time_text(std::int32_t seconds) {
    std::tm const time = platform::eastern_time(seconds >= 0 ? seconds : platform::now());
    return platform::str_printf("%02d.%02d.%04d %02d:%02d:%02d", time.tm_mday, time.tm_mon + 1, time.tm_year + 1900,
                                time.tm_hour, time.tm_min, time.tm_sec);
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
