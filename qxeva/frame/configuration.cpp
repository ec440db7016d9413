#include "frame/configuration.hpp"

#include "frame/messages.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"

namespace qxeva {

std::optional<MsgLevel> ParseMessageLevelLetter(std::string_view text) {
    // The letters stand in the order of the levels.
    auto const index = text.size() == 1 ? std::string_view{"OSWEF"}.find(text.front()) : std::string_view::npos;
    if (index == std::string_view::npos) return std::nullopt;
    return static_cast<MsgLevel>(index);
}

template <class Value>
std::optional<Value> Configuration::read(char const* section, char const* key,
                                         std::optional<Value> (*parse)(std::string_view)) const {
    auto const* const setting = profile_.find_key(section, key);
    if (setting == nullptr) return std::nullopt;
    auto value = parse(setting->value);
    if (!value && said_.meet(kIniBadValue, to_upper(section) + '\n' + to_upper(key)).second) {
        msg_number_printf(kIniBadValue, MsgLevel::kUnspecified, "%s, line %zu: [%s] %s=%s", path().c_str(),
                          setting->line, section, key, setting->value.c_str());
    }
    return value;
}

std::optional<std::string_view> Configuration::read_text(char const* section, char const* key) const {
    return profile_.find(section, key);
}

std::optional<std::int32_t> Configuration::read_int(char const* section, char const* key) const {
    return read(section, key, platform::whole_int);
}

std::optional<std::uint32_t> Configuration::read_unsigned(char const* section, char const* key) const {
    return read(section, key, platform::whole_unsigned);
}

std::optional<float> Configuration::read_float(char const* section, char const* key) const {
    return read(section, key, platform::whole_float);
}

std::optional<MsgLevel> Configuration::read_level(char const* section, char const* key) const {
    return read(section, key, ParseMessageLevelLetter);
}

int Configuration::GetIniInt(char const* section, char const* key, int fallback) const {
    return read_int(section, key).value_or(fallback);
}

float Configuration::GetIniFloat(char const* section, char const* key, float fallback) const {
    return read_float(section, key).value_or(fallback);
}

float Configuration::GetIniFloatInRange(char const* section, char const* key, float fallback, float minimum,
                                        float maximum) const {
    auto const value = read_float(section, key);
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
    auto const value = read_float(section, key);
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
