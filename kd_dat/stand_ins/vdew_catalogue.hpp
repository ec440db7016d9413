#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini_profile.hpp"

namespace kd_dat {

struct CatalogueEntry {
    std::string name;
    std::int16_t color = 0;
    std::string short_name;  ///< analog channels only, like the unit
    std::string unit;
};

/// What protection devices call their channels: an INI file with one section for each protection type.
///
///     [DISTANCE-1]
///     Analog1=Current L1;2;IL1;A       channel number = name;colour;short name;unit
///     Binary128.68=General trip;4      function type.information number = name;colour
class VdewCatalogue {
public:
    /// A file that cannot be read has no entries.
    explicit VdewCatalogue(platform::IniProfile file) : file_{std::move(file)} {}

    [[nodiscard]] std::optional<CatalogueEntry> analog(std::string_view protection_type, int channel) const;
    [[nodiscard]] std::optional<CatalogueEntry> binary(std::string_view protection_type, std::uint8_t function_type,
                                                       std::uint8_t information_number) const;

private:
    [[nodiscard]] std::optional<CatalogueEntry> entry(std::string_view protection_type, std::string const& key) const;

    platform::IniProfile file_;
};

}  // namespace kd_dat
