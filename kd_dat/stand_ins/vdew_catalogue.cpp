/*
 * Finds what a protection type calls a channel by reading one line of the INI file. analog() and
 * binary() only build the key, such as Binary128.68, and entry() splits the line found, or gives
 * nothing when there is none.
 */
#include "kd_dat/stand_ins/vdew_catalogue.hpp"

#include "platform/strings.hpp"

namespace kd_dat {

std::optional<CatalogueEntry> VdewCatalogue::analog(std::string_view protection_type, int channel) const {
    return entry(protection_type, platform::str_printf("Analog%d", channel));
}

std::optional<CatalogueEntry> VdewCatalogue::binary(std::string_view protection_type, std::uint8_t function_type,
                                                    std::uint8_t information_number) const {
    return entry(protection_type, platform::str_printf("Binary%d.%d", function_type, information_number));
}

std::optional<CatalogueEntry> VdewCatalogue::entry(std::string_view protection_type, std::string const& key) const {
    auto const line = file_.find(protection_type, key);
    if (!line) return std::nullopt;
    auto const fields = platform::split(*line, ';');
    // A line may stop early: for "General trip;4" fields 2 and 3 read as empty. A colour that does
    // not scan becomes 0.
    auto const field = [&](std::size_t i) { return std::string{i < fields.size() ? platform::trim(fields[i]) : ""}; };
    return CatalogueEntry{.name = field(0),
                          .color = static_cast<std::int16_t>(platform::scan_int(field(1)).value_or(0)),
                          .short_name = field(2),
                          .unit = field(3)};
}

}  // namespace kd_dat
