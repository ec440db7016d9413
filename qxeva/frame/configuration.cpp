#include "frame/configuration.hpp"

#include "frame/messages.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"

namespace qxeva {

std::string_view Configuration::number_text(char const* section, char const* key) const {
    constexpr std::size_t kLongestNumber = 40;
    return profile_.find(section, key).value_or("").substr(0, kLongestNumber);
}

int Configuration::GetIniInt(char const* section, char const* key, int fallback) const {
    return scan_int(number_text(section, key)).value_or(fallback);
}

float Configuration::GetIniFloat(char const* section, char const* key, float fallback) const {
    return scan_float(number_text(section, key)).value_or(fallback);
}

float Configuration::GetIniFloatInRange(char const* section, char const* key, float fallback, float minimum,
                                        float maximum) const {
    auto const value = scan_float(number_text(section, key));
    if (!value) return fallback;
    if (FloatRange{minimum, maximum}.holds(*value)) return *value;
    msg_number_printf(kSettingOutOfRange, MsgLevel::kUnspecified, "%s/%s: value (%g) is out of range [%g .. %g]",
                      section, key, *value, minimum, maximum);
    return fallback;
}

std::string Configuration::GetIniString(char const* section, char const* key, std::string_view fallback) const {
    return profile_.get_string(section, key, fallback);
}

void Configuration::GetProfileFloat(char const* section, char const* key, std::optional<FloatRange> range,
                                    float& option) const {
    auto const value = scan_float(number_text(section, key));
    if (!value) return;
    if (!range || range->holds(*value)) {
        option = *value;
    } else {
        msg_number_printf(kOptionRefused, MsgLevel::kUnspecified, "%s/%s: %g", section, key, *value);
    }
}

bool Configuration::WriteIniInt(char const* section, char const* key, int value) {
    return WriteIniString(section, key, std::to_string(value));
}

bool Configuration::WriteIniString(char const* section, char const* key, std::string_view text) {
    return profile_.write(section, key, text);
}

}  // namespace qxeva
