#include "platform/strings.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {
namespace {

/// NEL, which some readers take as a line break.
constexpr unsigned char kNextLine = 0x85;

/// Skips what scanf skips before a number and std::from_chars does not: white space and a plus sign.
std::string_view number_start(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    return text;
}

}  // namespace

std::string on_one_line(std::string_view text) {
    std::string line{text};
    std::ranges::replace_if(
        line, [](unsigned char c) { return c < ' ' || c == '\177' || c == kNextLine; }, ' ');
    return line;
}

std::string str_printf(char const* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = str_vprintf(format, arguments);
    va_end(arguments);
    return text;
}

std::string str_vprintf(char const* format, std::va_list arguments) {
    std::array<char, 512> buffer;
    std::va_list first_try;
    va_copy(first_try, arguments);
    int const written = std::vsnprintf(buffer.data(), buffer.size(), format, first_try);
    va_end(first_try);

    auto const length = static_cast<std::size_t>(std::max(written, 0));
    if (length < buffer.size()) return {buffer.data(), length};
    std::string text(length, '\0');
    std::vsnprintf(text.data(), length + 1, format, arguments);
    return text;
}

std::string to_upper(std::string_view text) {
    std::string upper{text};
    for (char& c : upper) c = to_upper(c);
    return upper;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return to_upper(x) == to_upper(y); });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view text, std::string_view characters) {
    text.remove_prefix(std::min(text.find_first_not_of(characters), text.size()));
    return text.substr(0, text.find_last_not_of(characters) + 1);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    fields.reserve(std::ranges::count(text, separator) + 1);
    for (auto end = text.find(separator); end != std::string_view::npos; end = text.find(separator)) {
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    fields.push_back(text);
    return fields;
}

std::vector<std::string_view> tokens(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> found;
    for (auto start = text.find_first_not_of(separators); start != std::string_view::npos;) {
        auto const end = text.find_first_of(separators, start);
        found.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(separators, end);
    }
    return found;
}

namespace {

/// What a scan read, and where it stopped.
template <class Number>
struct Scanned {
    std::optional<Number> value;
    char const* stop = nullptr;
};

Scanned<std::int32_t> scan_int_at(std::string_view text) {
    using Limits = std::numeric_limits<std::int32_t>;
    text = number_start(text);
    std::int32_t value = 0;
    auto const [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) return {std::nullopt, stop};
    if (error == std::errc::result_out_of_range) return {text.starts_with('-') ? Limits::min() : Limits::max(), stop};
    return {value, stop};
}

Scanned<std::uint32_t> scan_unsigned_at(std::string_view text) {
    text = number_start(text);
    bool const negative = text.starts_with('-') && !text.starts_with("-+");
    if (negative) text.remove_prefix(1);
    std::uint32_t magnitude = 0;
    auto const [stop, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error == std::errc::invalid_argument) return {std::nullopt, stop};
    if (error == std::errc::result_out_of_range) return {std::numeric_limits<std::uint32_t>::max(), stop};
    return {negative ? 0U - magnitude : magnitude, stop};
}

Scanned<double> scan_double_at(std::string_view text) {
    text = number_start(text);
    double value = 0;
    auto const [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || !std::isfinite(value)) return {std::nullopt, stop};
    return {value, stop};
}

std::optional<float> narrowed(std::optional<double> value) {
    if (!value || std::abs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*value);
}

/// The value of a scan that took the whole text; blanks and tabs around it do not count.
template <class Number>
std::optional<Number> whole(std::string_view text, Scanned<Number> (*scan)(std::string_view)) {
    text = trim(text);
    auto const scanned = scan(text);
    if (scanned.stop != text.data() + text.size()) return std::nullopt;
    return scanned.value;
}

}  // namespace

std::optional<std::int32_t> scan_int(std::string_view text) { return scan_int_at(text).value; }

std::optional<std::uint32_t> scan_unsigned(std::string_view text) { return scan_unsigned_at(text).value; }

std::optional<double> scan_double(std::string_view text) { return scan_double_at(text).value; }

std::optional<float> scan_float(std::string_view text) { return narrowed(scan_double(text)); }

std::optional<std::int32_t> whole_int(std::string_view text) { return whole(text, scan_int_at); }

std::optional<std::uint32_t> whole_unsigned(std::string_view text) { return whole(text, scan_unsigned_at); }

std::optional<float> whole_float(std::string_view text) { return narrowed(whole(text, scan_double_at)); }

void copy_to_field(std::span<char> field, std::string_view text) {
    if (field.empty()) return;
    auto const length = text.copy(field.data(), field.size() - 1);
    std::ranges::fill(field.subspan(length), '\0');
}

std::string_view field_text(std::span<char const> field) {
    std::string_view const whole{field.data(), field.size()};
    return whole.substr(0, whole.find('\0'));
}

}  // namespace platform
