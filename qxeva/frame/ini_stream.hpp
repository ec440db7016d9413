// Reads INI-like text in file order. It matches names exactly, needs "=" right behind the key, and
// searches a key only from where the file stands to the next section.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

/// The lines of a file as `ini_read_line` gives them, from its start, read once, for a reader that
/// looks up many keys: the views last as long as the file's reader.
class IniLines {
public:
    /// `path` names the file in messages.
    IniLines(platform::TextReader& file, std::string path);

    [[nodiscard]] std::string const& path() const { return path_; }

    /// The lines behind the first that begins with the section's name in brackets, up to the next that begins with
    /// "["; nothing without such a heading.
    [[nodiscard]] std::optional<std::span<std::string_view const>> section(std::string_view name) const;

    /// A key's value and the number of its line, from 1.
    struct Value {
        std::string_view text;
        std::size_t line;
    };

    /// Among a section's lines, the first that begins with the key and "=": the rest of it without the blanks and tabs
    /// at its start. Blanks and tabs between the key and "=" are allowed, as the file's other readers allow them.
    [[nodiscard]] std::optional<Value> find_key(std::span<std::string_view const> lines, std::string_view key) const;

private:
    std::vector<std::string_view> lines_;
    std::string path_;
};

}  // namespace qxeva
