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
#include "psd_io/import_values.hpp"

namespace qxeva {

class KadelFile {
public:
    /// The place right behind a section's line; the default is the start of the file.
    using Section = platform::TextReader::Position;

    /// Nothing when the file cannot be read, or other processes kept it locked; `why_not` then says which.
    static std::optional<KadelFile> open(std::string const& path, std::string& why_not);

    /// The first section of exactly this name that stands behind `after`.
    [[nodiscard]] std::optional<Section> find_section(std::string const& name, Section after = {}) const;

    /// The value of a key, spelled exactly so, cut to `limit` characters; empty when the section lacks the key. A cut
    /// and a key spelled in another letter case are posted.
    std::string value(Section section, std::string_view key, std::size_t limit);

    /// The first 1000 positive numbers of a list; more are posted. A list may be far longer than other lines.
    [[nodiscard]] std::vector<std::uint32_t> numbers(std::string_view section, std::string_view key) const;

    /// The place of the line last read.
    [[nodiscard]] FilePlace place() const { return {path_, text_.line_number()}; }

private:
    KadelFile(platform::TextReader text, platform::IniProfile lists, std::string const& path);

    void post_if_spelled_otherwise(Section section, std::string_view key);

    std::string path_;
    platform::TextReader text_;
    platform::IniProfile lists_;
    std::unordered_map<std::string, std::vector<Section>> sections_;  ///< by name, in file order
};

}  // namespace qxeva
