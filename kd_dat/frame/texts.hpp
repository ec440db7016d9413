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

/// The part of a second that the digits behind the comma of a time text give, as a decimal fraction: ",5" is 500 ms,
/// ",05" 50 ms and ",005" 5 ms. Digits beyond the third are not looked at; a text without the comma gives 0.
std::int32_t milliseconds_of(std::string_view date_and_time);

/// What a store may take for a time: an empty text, or DD.MM.YYYY hh:mm:ss as time_text writes it, of a second that 32
/// bits hold, and where `milliseconds` allows, a comma and one to three digits of the second behind it. Any other text
/// is refused with a notice that names the field and the text: KD_WRONG_KEY beyond the range, KD_WRONG_PARAMETER for
/// the rest. The store would otherwise put a recording at the current time or on another day than its text says.
void require_time_text(char const* name, std::string_view text, bool milliseconds);

}  // namespace kd_dat
