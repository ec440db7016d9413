#include "frame/ini_stream.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "frame/status_codes.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

/// A section's heading line begins so; whatever follows the bracket on that line is not looked at.
std::string heading_of(std::string_view section) { return '[' + std::string{section} + ']'; }

}  // namespace

std::optional<std::string_view> ini_read_line(platform::TextReader& file) {
    // Whole lines: a piece of a long comment or value would be read as a section or a key of its own.
    auto const line = file.next_line();
    if (!line) return std::nullopt;
    return trim(*line);
}

Status ini_find_section(platform::TextReader& file, std::string_view section, platform::TextReader::Position from) {
    std::string const heading = heading_of(section);
    file.seek(from);
    while (auto const line = ini_read_line(file)) {
        if (line->starts_with(heading)) return kOk;
    }
    return kIniNotFound;
}

std::optional<std::string_view> ini_read_key(platform::TextReader& file, std::string_view key) {
    for (auto start = file.position(); auto const line = ini_read_line(file); start = file.position()) {
        if (auto const value = ini_key_value(*line, key)) return value;
        if (line->starts_with('[')) {
            file.seek(start);
            break;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> ini_key_value(std::string_view line, std::string_view key) {
    if (line.starts_with(key) && line.substr(key.size()).starts_with('=')) return line.substr(key.size() + 1);
    return std::nullopt;
}

}  // namespace qxeva
