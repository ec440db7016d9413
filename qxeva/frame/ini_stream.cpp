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

IniLines::IniLines(platform::TextReader& file, std::string path) : path_{std::move(path)} {
    file.seek({});
    // Whole lines: a value cut at a length would name another folder or file than the one written.
    while (auto const line = file.next_line()) lines_.push_back(trim(*line));
}

std::optional<std::span<std::string_view const>> IniLines::section(std::string_view name) const {
    std::string const heading = heading_of(name);
    auto const begins = [](std::string_view prefix) {
        return [prefix](std::string_view line) { return line.starts_with(prefix); };
    };
    auto const heading_line = std::ranges::find_if(lines_, begins(heading));
    if (heading_line == lines_.end()) return std::nullopt;
    auto const first = heading_line + 1;
    return std::span{first, std::find_if(first, lines_.end(), begins("["))};
}

std::optional<IniLines::Value> IniLines::find_key(std::span<std::string_view const> lines, std::string_view key) const {
    for (std::string_view const& line : lines) {
        if (!line.starts_with(key)) continue;
        std::string_view const behind_key = trim(line.substr(key.size()));
        if (!behind_key.starts_with('=')) continue;
        return Value{trim(behind_key.substr(1)), static_cast<std::size_t>(&line - lines_.data()) + 1};
    }
    return std::nullopt;
}

}  // namespace qxeva
