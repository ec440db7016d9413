// The text export of the Kadel recorder system: an INI file with a section for each device and each channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ini_profile.hpp"
#include "platform/text_file.hpp"

namespace qxeva {

class KadelFile {
public:
    /// The place right behind a section's line; the default is the start of the file.
    using Section = platform::TextReader::Position;

    /// Nothing when the file cannot be read.
    static std::optional<KadelFile> open(std::string const& path);

    /// The first section of exactly this name that stands behind `after`.
    [[nodiscard]] std::optional<Section> find_section(std::string const& name, Section after = {}) const;

    /// The value of a key, spelled exactly so, cut to `limit` characters; empty when the section lacks the key.
    std::string value(Section section, std::string_view key, std::size_t limit);

    /// The first 1000 positive numbers within the first `limit` characters of a list. A list may be far longer than
    /// other lines.
    [[nodiscard]] std::vector<std::uint32_t> numbers(std::string_view section, std::string_view key,
                                                     std::size_t limit) const;

private:
    KadelFile(platform::TextReader text, std::string const& path);

    platform::TextReader text_;
    platform::IniProfile lists_;
    std::unordered_map<std::string, std::vector<Section>> sections_;  ///< by name, in file order
};

}  // namespace qxeva
