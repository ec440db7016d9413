// Reads INI-like text in file order. It matches names exactly, needs "=" right behind the key, and
// searches a key only from where the file stands to the next section.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frame/status.hpp"
#include "platform/text_file.hpp"

namespace qxeva {

/// The next line, whole, without blanks and tabs at its ends.
std::optional<std::string_view> ini_read_line(platform::TextReader& file);

/// Leaves the file behind the first line from `from` on that begins with the section's name in brackets.
Status ini_find_section(platform::TextReader& file, std::string_view section, platform::TextReader::Position from = {});

/// The rest of the line that begins with the key and "=", and the file behind that line. Without such a line, nothing,
/// and the file before the next section.
std::optional<std::string_view> ini_read_key(platform::TextReader& file, std::string_view key);

/// The rest of the line behind the key and "=", if the line begins so.
std::optional<std::string_view> ini_key_value(std::string_view line, std::string_view key);

}  // namespace qxeva
