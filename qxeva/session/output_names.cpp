#include "session/output_names.hpp"

#include <algorithm>
#include <charconv>

#include "frame/strings.hpp"
#include "platform/strings.hpp"

namespace qxeva {
namespace {

constexpr std::size_t kLongestSubDirectory = 8;
constexpr std::size_t kMostWidthDigits = 3;

/// Takes the integer conversion that the text begins with, and gives it as a format for 32 bits.
std::optional<std::string> take_integer_conversion(std::string_view& text) {
    if (!text.starts_with('%')) return std::nullopt;
    auto const width = text.find_first_not_of("-+ #0", 1);
    auto const width_end = text.find_first_not_of("0123456789", width);
    if (width_end == std::string_view::npos || width_end - width > kMostWidthDigits) return std::nullopt;
    auto const letter = width_end + (text[width_end] == 'l' ? 1 : 0);
    if (text.substr(letter, 1).find_first_of("diuoxX") != 0) return std::nullopt;

    std::string format = cut(text, width_end) + text[letter];
    text.remove_prefix(letter + 1);
    return format;
}

bool overwrite_first(std::string& name, std::string_view placeholder, int value) {
    auto const at = name.find(placeholder);
    if (at == std::string::npos) return false;
    name.replace(at, placeholder.size(), str_printf("%0*d", static_cast<int>(placeholder.size()), value));
    return true;
}

/// The name, and the length of its part up to the end of the number, which is npos when it has none.
struct Expansion {
    std::string name;
    std::size_t number_end = std::string::npos;
};

Expansion expand(std::string_view pattern, std::int32_t session) {
    Expansion expansion;
    std::string& name = expansion.name;
    while (!pattern.empty()) {
        if (auto const format =
                expansion.number_end == std::string::npos ? take_integer_conversion(pattern) : std::nullopt) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // checked to be one conversion of 32 bits
            name += str_printf(format->c_str(), session);
#pragma GCC diagnostic pop
            expansion.number_end = name.size();
        } else {
            name += pattern.front();
            pattern.remove_prefix(pattern.starts_with("%%") ? 2 : 1);
        }
    }
    return expansion;
}

}  // namespace

std::string with_session_number(std::string_view pattern, std::int32_t session) {
    return expand(pattern, session).name;
}

std::optional<std::string> session_number_refusal(std::string_view sub_directory_pattern, std::int32_t session) {
    if (session < 0) return str_printf("session %d: a session number is 0 or more", session);
    if (session > kLargestSessionNumber) {
        return str_printf("session %d: the names of a session's files, such as %s.txt, hold 6 digits", session,
                          session_file_stem(kLargestSessionNumber).c_str());
    }
    auto const [name, number_end] = expand(sub_directory_pattern, session);
    if (number_end == std::string::npos || number_end <= kLongestSubDirectory) return std::nullopt;
    return str_printf("session %d: the name of its report folder, %s, would have more than %zu characters", session,
                      name.c_str(), kLongestSubDirectory);
}

/// The date in place of the first "yyyy" (or "yy"), "mm" and "dd".
void put_date(std::string& name, std::tm const& date) {
    int const year = date.tm_year + 1900;
    if (!overwrite_first(name, "yyyy", year)) overwrite_first(name, "yy", year % 100);
    overwrite_first(name, "mm", date.tm_mon + 1);
    overwrite_first(name, "dd", date.tm_mday);
}

std::string sub_directory_name(std::string_view pattern, std::int32_t session, std::tm const& date) {
    std::string name = with_session_number(pattern, session);
    put_date(name, date);
    return cut(name, kLongestSubDirectory);
}

FolderNames::FolderNames(std::string_view pattern, std::tm const& date) {
    // The number's place is a character that no pattern of a folder's name holds and that is no letter, as digits are
    // none: the date goes where it goes in every name.
    constexpr char kNumber = '\x01';
    if (pattern.find(kNumber) != std::string_view::npos) return;
    std::string name;
    std::optional<std::string> format;
    while (!pattern.empty()) {
        if (auto conversion = format ? std::nullopt : take_integer_conversion(pattern)) {
            format = std::move(conversion);
            name += kNumber;
        } else {
            name += pattern.front();
            pattern.remove_prefix(pattern.starts_with("%%") ? 2 : 1);
        }
    }
    if (!format || format->find_first_of("oxX") != std::string::npos) return;
    // "%05lu" has become "%05u": a '0' flag and a width, or a width of at most one, as blanks would pad it.
    std::string_view flags_and_width = std::string_view{*format}.substr(1, format->size() - 2);
    bool const zeros = flags_and_width.starts_with('0');
    if (zeros) flags_and_width.remove_prefix(1);
    if (flags_and_width.find_first_not_of("0123456789") != std::string_view::npos) return;
    std::from_chars(flags_and_width.data(), flags_and_width.data() + flags_and_width.size(), width_);
    if (!zeros && width_ > 1) return;
    put_date(name, date);
    auto const at = name.find(kNumber);
    prefix_ = platform::to_upper(name.substr(0, at));
    suffix_ = platform::to_upper(name.substr(at + 1));
    readable_ = suffix_.empty() || suffix_.front() < '0' || suffix_.front() > '9';
}

// A report root holds a hundred thousand names, so each is read in one pass over its characters, without a copy.
std::optional<std::int32_t> FolderNames::number_of(std::string_view name) const {
    std::size_t const size = name.size();
    std::size_t const before = prefix_.size();
    if (!readable_ || size <= before || size > kLongestSubDirectory) return std::nullopt;
    char const* const letters = name.data();
    for (std::size_t at = 0; at < before; ++at) {
        if (platform::to_upper(letters[at]) != prefix_.data()[at]) return std::nullopt;
    }
    std::uint32_t number = 0;
    std::size_t end = before;
    for (; end < size; ++end) {
        auto const digit = static_cast<std::uint32_t>(letters[end] - '0');
        if (digit > 9) break;
        number = number * 10 + digit;
    }
    // As many digits as the number has, or as the width asks for.
    std::size_t const digits = end - before;
    if (digits == 0 || digits < width_ || (digits > width_ && digits > 1 && letters[before] == '0')) {
        return std::nullopt;
    }
    std::size_t const behind = std::min(suffix_.size(), kLongestSubDirectory - end);
    if (size - end != behind) return std::nullopt;
    for (std::size_t at = 0; at < behind; ++at) {
        if (platform::to_upper(letters[end + at]) != suffix_.data()[at]) return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

std::string session_file_stem(std::int32_t session) { return str_printf("Qx%06d", session); }

}  // namespace qxeva
