// The fixed-size texts of records, and the module's form of date and time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/strings.hpp"

namespace kd_dat {

using platform::field_text;

inline std::string_view without_trailing_blanks(std::string_view text) {
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

/// A caller's text, of which at most `limit` characters are read. Null is empty.
std::string_view bounded_text(char const* text, std::size_t limit);

/// Fills a field with as much of the text as fits, without trailing blanks, and then NULs.
void set_text(std::span<char> field, std::string_view text);

/// stringToUnix for a text that need not be terminated.
std::int32_t seconds_of(std::string_view date_and_time);

/// DD.MM.YYYY hh:mm:ss, as unixToString writes it.
std::string time_text(std::int32_t seconds);

}  // namespace kd_dat
