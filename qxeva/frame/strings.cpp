#include "frame/strings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace qxeva {

void str_upper(std::string& text) { text = to_upper(text); }

int str_case_compare(std::string_view a, std::string_view b) {
    auto const code = [](std::string_view text, std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(to_upper(text[i])) : 0;
    };
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (int const difference = code(a, i) - code(b, i)) return difference;
    }
    return 0;
}

std::string_view str_trim(std::string_view text) { return trim(text, " \t,\r\n"); }

std::string shorten_for_display(std::string_view text, std::size_t width) {
    if (text.size() <= width) return std::string{text};
    std::string shortened = "...";
    if (width > shortened.size()) shortened += text.substr(text.size() - (width - shortened.size()));
    return shortened;
}

std::string on_one_line(std::string_view text) {
    std::string line{text};
    std::ranges::replace_if(
        line, [](unsigned char c) { return c < ' ' || c == '\177'; }, ' ');
    return line;
}

double round_nearest(double x) { return x < 0 ? std::floor(x + 0.5) + 0.0 : std::ceil(x - 0.5) + 0.0; }

int round_nearest_int(double x) {
    using Limits = std::numeric_limits<int>;
    if (std::isnan(x)) return 0;
    return static_cast<int>(std::clamp<double>(round_nearest(x), Limits::min(), Limits::max()));
}

bool file_exists(std::string_view path) {
    return equals_ignoring_case(path, "NOTEPAD.EXE") || platform::is_readable_file(path);
}

int get_current_drive() { return 0; }

std::optional<std::string> get_current_dir(int drive) {
    if (drive != 0 && drive != get_current_drive() + 1) return std::nullopt;
    return platform::current_directory();
}

}  // namespace qxeva
