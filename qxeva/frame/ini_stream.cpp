#include "frame/ini_stream.hpp"

#include "frame/status_codes.hpp"
#include "frame/strings.hpp"

namespace qxeva {

std::optional<std::string_view> ini_read_line(platform::TextReader& file) {
    constexpr std::size_t kLongestLine = 255;
    auto const line = file.next_line(kLongestLine);
    if (!line) return std::nullopt;
    return trim(*line);
}

Status ini_find_section(platform::TextReader& file, std::string_view section, platform::TextReader::Position from) {
    std::string const heading = '[' + std::string{section} + ']';
    file.seek(from);
    while (auto const line = ini_read_line(file)) {
        if (line->starts_with(heading)) return kOk;
    }
    return kIniNotFound;
}

std::optional<std::string_view> ini_read_key(platform::TextReader& file, std::string_view key) {
    for (auto start = file.position(); auto const line = ini_read_line(file); start = file.position()) {
        if (line->starts_with(key) && line->substr(key.size()).starts_with('=')) return line->substr(key.size() + 1);
        if (line->starts_with('[')) {
            file.seek(start);
            break;
        }
    }
    return std::nullopt;
}

}  // namespace qxeva
