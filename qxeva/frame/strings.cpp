/*
 * Compares, converts, shortens and formats texts, and rounds numbers. The largest part is a printf
 * of its own: str_vprintf_on_one_line() walks the format, take_conversion() cuts off one
 * conversion at a time, and converted_argument() fetches the argument of the matching type and
 * lets str_printf() format that single piece. name_as_text() and character_reference_length() are
 * the writing and the reading side of the same numeric references.
 */
#include "frame/strings.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/text_file.hpp"

namespace qxeva {

void str_upper(std::string& text) { text = to_upper(text); }

int str_case_compare(std::string_view a, std::string_view b) {
    // Past its end a text counts as 0, so a text that begins another sorts before it: "ab" against
    // "ABC" gives 0 - 67 = -67. The cast keeps bytes above 127 from turning negative.
    auto const code = [](std::string_view text, std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(to_upper(text[i])) : 0;
    };
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (int const difference = code(a, i) - code(b, i)) return difference;
    }
    return 0;
}

std::string_view str_trim(std::string_view text) { return trim(text, " \t,\r\n"); }

bool looks_like_utf8(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
           platform::is_utf8(text);
}

namespace {

/// An "&" that begins what reads as a reference stands for itself as one.
std::string with_references_kept_apart(std::string_view name) {
    std::string kept;
    for (std::size_t at = 0; at < name.size(); ++at) {
        // Only the "&" is replaced and the "#" follows in the next round: "a&#b" becomes
        // "a&#38;#b", while "a&b" stays.
        kept += name.substr(at).starts_with("&#") ? std::string_view{"&#38;"} : name.substr(at, 1);
    }
    return kept;
}

}  // namespace

std::string character_reference(char32_t character) {
    return "&#" + std::to_string(static_cast<std::uint32_t>(character)) + ';';
}

std::string name_as_text(std::string_view name) {
    // This must come before the conversion, which writes references of its own that would
    // otherwise be escaped too.
    std::string const kept = with_references_kept_apart(name);
    if (!looks_like_utf8(kept)) return kept;
    return platform::windows_1252_of_utf8(kept, character_reference).value_or(kept);
}

std::size_t character_reference_length(std::string_view text) {
    constexpr std::uint32_t kFirstPrintable = 32;
    constexpr std::uint32_t kLastCharacter = 0x10FFFF;
    // The last character, 1114111 in decimal, has seven digits; longer runs are refused before
    // they are scanned, even when they only have leading zeros.
    constexpr std::size_t kMostDigits = 7;
    if (!text.starts_with("&#")) return 0;
    std::size_t const end = text.find_first_not_of("0123456789", 2);
    // The tests refuse, in turn, no digits, digits up to the end of the text, too many digits and
    // a missing semicolon. For "&#38;x" the end is 4, and the result is 5.
    if (end == 2 || end == std::string_view::npos || end - 2 > kMostDigits || text[end] != ';') return 0;
    auto const code = scan_unsigned(text.substr(2, end - 2));
    return code && *code >= kFirstPrintable && *code <= kLastCharacter ? end + 1 : 0;
}

std::string shorten_for_display(std::string_view text, std::size_t width) {
    if (text.size() <= width) return std::string{text};
    std::string shortened = "...";
    // A text of 15 characters at width 10 keeps its last 7 behind the dots. At width 3 or less the
    // dots stand alone.
    if (width > shortened.size()) shortened += text.substr(text.size() - (width - shortened.size()));
    return shortened;
}

namespace {

/// One conversion of a format: "%", flags, width, precision, length and its letter.
struct Conversion {
    std::string spec;
    int stars = 0;  ///< width and precision that arguments give
    bool star_precision = false;
    std::optional<int> precision;  ///< as the format writes it
    std::string_view length;
    char letter = '\0';
};

// The format must begin with "%"; the conversion is removed from its front. "%-*.3ld of" gives the
// spec "%-*.3ld", one star, precision 3, length "l" and letter "d", and leaves " of". A format
// that ends too early gives all that is left as the spec and no letter, so the caller still moves
// on.
Conversion take_conversion(std::string_view& format) {
    Conversion conversion;
    std::size_t end = std::min(format.find_first_not_of("-+ #0'", 1), format.size());
    auto const take_number = [&]() -> std::optional<int> {
        if (end < format.size() && format[end] == '*') {
            ++conversion.stars;
            ++end;
            return std::nullopt;
        }
        std::size_t const digits = std::min(format.find_first_not_of("0123456789", end), format.size());
        auto const number = scan_int(format.substr(end, digits - end));
        end = digits;
        // A point without digits means precision 0, as in C.
        return number.value_or(0);
    };
    take_number();  // the width, which printf applies
    if (end < format.size() && format[end] == '.') {
        ++end;
        // The width may have counted a star already, so only a rise from here on shows that the
        // precision is one.
        int const stars_before = conversion.stars;
        conversion.precision = take_number();
        conversion.star_precision = conversion.stars > stars_before;
    }
    std::size_t const letter = std::min(format.find_first_not_of("hlLqjzt", end), format.size());
    conversion.length = format.substr(end, letter - end);
    if (letter < format.size()) conversion.letter = format[letter];
    conversion.spec = format.substr(0, std::min(letter + 1, format.size()));
    format.remove_prefix(conversion.spec.size());
    return conversion;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // each spec is one conversion of a format that was checked
// The stars go before the value, in the order in which printf takes them. The value's type must be
// the one that the spec names, since str_printf() reads it by the spec.
template <typename Value>
std::string converted(Conversion const& conversion, std::span<int const> stars, Value value) {
    char const* const spec = conversion.spec.c_str();
    if (stars.size() == 2) return str_printf(spec, stars[0], stars[1], value);
    if (stars.size() == 1) return str_printf(spec, stars[0], value);
    return str_printf(spec, value);
}
#pragma GCC diagnostic pop

template <typename Signed, typename Unsigned>
std::string converted_integer(Conversion const& conversion, std::span<int const> stars, std::va_list& arguments) {
    if (conversion.letter == 'd' || conversion.letter == 'i') {
        return converted(conversion, stars, va_arg(arguments, Signed));
    }
    return converted(conversion, stars, va_arg(arguments, Unsigned));
}

// Each length needs the type that the caller passed, or this argument and those after it are read
// wrongly. The list comes by reference, so that what is taken here is also taken for the caller.
std::string converted_integer(Conversion const& conversion, std::span<int const> stars, std::va_list& arguments) {
    std::string_view const length = conversion.length;
    if (length == "l") return converted_integer<long, unsigned long>(conversion, stars, arguments);
    if (length == "ll" || length == "q") {
        return converted_integer<long long, unsigned long long>(conversion, stars, arguments);
    }
    if (length == "j") return converted_integer<std::intmax_t, std::uintmax_t>(conversion, stars, arguments);
    if (length == "z" || length == "t")
        return converted_integer<std::ptrdiff_t, std::size_t>(conversion, stars, arguments);
    return converted_integer<int, unsigned>(conversion, stars, arguments);  // hh and h come promoted
}

std::string converted_text(Conversion const& conversion, std::span<int const> stars, char const* text) {
    if (text == nullptr) return converted(conversion, stars, "(null)");
    // A precision bounds a text that need not end with a NUL; a negative one is no precision.
    int const precision = conversion.star_precision ? stars.back() : conversion.precision.value_or(-1);
    // For "%.3s" no more than three bytes are looked at, so the text may lack a NUL there. The
    // piece is then copied, and printf gets a text that ends.
    std::size_t const length = precision >= 0 ? strnlen(text, static_cast<std::size_t>(precision)) : std::strlen(text);
    return converted(conversion, stars, on_one_line({text, length}).c_str());
}

std::string converted_argument(Conversion const& conversion, std::span<int const> stars, std::va_list& arguments) {
    switch (conversion.letter) {
        case 's': return converted_text(conversion, stars, va_arg(arguments, char const*));
        case 'c': {
            char const character = static_cast<char>(va_arg(arguments, int));
            // A variadic call passes a character as int, and "%c" expects one, hence the casts
            // both ways.
            return converted(conversion, stars, static_cast<int>(on_one_line({&character, 1}).front()));
        }
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X': return converted_integer(conversion, stars, arguments);
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (conversion.length == "L") return converted(conversion, stars, va_arg(arguments, long double));
            return converted(conversion, stars, va_arg(arguments, double));
        case 'p': return converted(conversion, stars, va_arg(arguments, void*));
        // Nothing is written through the pointer, but it must be taken so that the next conversion
        // finds its own argument.
        case 'n': va_arg(arguments, void*); return {};  // counts nothing here
        case '%': return "%";
        // An unknown or missing letter leaves the conversion in the text as it was written and
        // takes no argument for it.
        default: return conversion.spec;
    }
}

}  // namespace

std::string str_vprintf_on_one_line(char const* format, std::va_list arguments) {
    // The copy leaves the caller's list as it was. It is also a true va_list, which can be passed
    // on by reference; a parameter may have decayed to a pointer.
    std::va_list own;
    va_copy(own, arguments);
    std::string text;
    std::string_view rest = format != nullptr ? format : "";
    for (std::size_t percent = 0; (percent = rest.find('%')) != std::string_view::npos;) {
        text += rest.substr(0, percent);
        rest.remove_prefix(percent);
        Conversion const conversion = take_conversion(rest);
        std::array<int, 2> stars{};
        // Width and precision stand before the value among the arguments, so they are taken first.
        // There is at most one star for each, which the array of two holds.
        for (int i = 0; i < conversion.stars; ++i) stars[i] = va_arg(own, int);
        text += converted_argument(conversion, std::span{stars}.first(conversion.stars), own);
    }
    va_end(own);
    return text += rest;
}

double round_nearest(double x) { return x < 0 ? std::floor(x + 0.5) + 0.0 : std::ceil(x - 0.5) + 0.0; }

int round_nearest_int(double x) {
    using Limits = std::numeric_limits<int>;
    // Not-a-number would pass through the clamp, and its cast to int is undefined. The clamp works
    // on doubles before the cast, so infinities end at the limits.
    if (std::isnan(x)) return 0;
    return static_cast<int>(std::clamp<double>(round_nearest(x), Limits::min(), Limits::max()));
}

bool file_exists(std::string_view path) {
    return equals_ignoring_case(path, "NOTEPAD.EXE") || platform::is_readable_file(path);
}

int get_current_drive() { return 0; }

std::optional<std::string> get_current_dir(int drive) {
    // The argument counts drives from 1 and get_current_drive() from 0, hence the 1 added; here 0
    // and 1 are accepted.
    if (drive != 0 && drive != get_current_drive() + 1) return std::nullopt;
    return platform::current_directory();
}

}  // namespace qxeva
