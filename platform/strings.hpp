// Operations on ISO-8859-1 text. Letter case means A to Z only, whatever the locale.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// printf into a string of whatever length it takes.
[[gnu::format(printf, 1, 2)]] std::string str_printf(char const* format, ...);
[[gnu::format(printf, 1, 0)]] std::string str_vprintf(char const* format, std::va_list arguments);

constexpr char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
/// The letters that have a case: A to Z and a to z.
constexpr bool is_letter(char c) { return to_upper(c) != to_lower(c); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
std::string to_upper(std::string_view text);

bool equals_ignoring_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

/// The text without the given characters at either end.
std::string_view trim(std::string_view text, std::string_view characters = " \t");

/// The first `width` characters at most.
inline std::string cut(std::string_view text, std::size_t width) { return std::string{text.substr(0, width)}; }

/// The text with a blank for each control character and NEL, for a place where a line break would change the meaning.
std::string on_one_line(std::string_view text);

/// The fields between the separators, empty ones included; there is always at least one.
std::vector<std::string_view> split(std::string_view text, char separator);

/// The non-empty runs between any of the separators.
std::vector<std::string_view> tokens(std::string_view text, std::string_view separators);

/// The decimal integer that the text begins with after white space, as "%d" scans it; it saturates at 32 bits.
std::optional<std::int32_t> scan_int(std::string_view text);

/// The decimal integer as "%u" scans it: a minus sign counts modulo 2^32, and a value beyond 32 bits saturates.
std::optional<std::uint32_t> scan_unsigned(std::string_view text);

/// The number that the text begins with after white space, as "%lf" and "%f" scan it. Infinities, not-a-number and
/// values beyond the type's range count as no number.
std::optional<double> scan_double(std::string_view text);
std::optional<float> scan_float(std::string_view text);

/// The same numbers when they are the whole text, blanks and tabs around them aside: "15ms", "100abc" and, for the
/// integers, "1e2" are none. The float takes an exponent.
std::optional<std::int32_t> whole_int(std::string_view text);
std::optional<std::uint32_t> whole_unsigned(std::string_view text);
std::optional<float> whole_float(std::string_view text);

/// Fills a fixed-size field with as much of the text as fits before a terminator, and zeros.
void copy_to_field(std::span<char> field, std::string_view text);

/// The text of a fixed-size field, up to its terminator or its end.
std::string_view field_text(std::span<char const> field);

}  // namespace platform
