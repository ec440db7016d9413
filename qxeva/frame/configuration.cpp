#include "frame/configuration.hpp"

#include "frame/messages.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

std::string number_text(float value) { return str_printf("%g", static_cast<double>(value)); }
std::string number_text(std::int32_t value) { return std::to_string(value); }

}  // namespace

std::optional<MsgLevel> ParseMessageLevelLetter(std::string_view text) {
    // The letters stand in the order of the levels.
    auto const index = text.size() == 1 ? std::string_view{"OSWEF"}.find(text.front()) : std::string_view::npos;
    if (index == std::string_view::npos) return std::nullopt;
    return static_cast<MsgLevel>(index);
}

std::size_t Configuration::line_of(SettingKey key) const {
    auto const* const setting = profile_.find_key(key.section, key.name);
    return setting != nullptr ? setting->line : 0;
}

template <class Value>
std::optional<Value> Configuration::read(SettingKey key, std::optional<Value> (*parse)(std::string_view)) const {
    auto const* const setting = profile_.find_key(key.section, key.name);
    if (setting == nullptr) return std::nullopt;
    auto value = parse(setting->value);
    if (!value && said_.meet(kIniBadValue, to_upper(key.section) + '\n' + to_upper(key.name)).second) {
        msg_number_printf(kIniBadValue, MsgLevel::kUnspecified, "%s, line %zu: [%s] %s=%s", path().c_str(),
                          setting->line, key.section, key.name, setting->value.c_str());
    }
    return value;
}

template <class Value>
Value Configuration::in_range(SettingKey key, std::optional<Value> value, Range<Value> range, Value fallback,
                              PostedNumber refusal) const {
    if (!value) return fallback;
    if (range.holds(*value)) return *value;
    msg_number_printf(refusal, MsgLevel::kUnspecified,
                      "%s, line %zu: [%s] %s=%s is out of range [%s .. %s]; %s is kept", path().c_str(), line_of(key),
                      key.section, key.name, number_text(*value).c_str(), number_text(range.minimum).c_str(),
                      number_text(range.maximum).c_str(), number_text(fallback).c_str());
    return fallback;
}

int Configuration::GetIniInt(SettingKey key, int fallback, std::optional<IntRange> range, PostedNumber refusal) const {
    auto const value = read(key, platform::whole_int);
    if (!range) return value.value_or(fallback);
    return in_range(key, value, *range, fallback, refusal);
}

std::uint32_t Configuration::GetIniUnsigned(SettingKey key, std::uint32_t fallback) const {
    return read(key, platform::whole_unsigned).value_or(fallback);
}

float Configuration::GetIniFloat(SettingKey key, float fallback) const {
    return read(key, platform::whole_float).value_or(fallback);
}

float Configuration::GetIniFloatInRange(SettingKey key, float fallback, float minimum, float maximum,
                                        PostedNumber refusal) const {
    return in_range(key, read(key, platform::whole_float), FloatRange{minimum, maximum}, fallback, refusal);
}

MsgLevel Configuration::GetIniLevel(SettingKey key, MsgLevel fallback) const {
    return read(key, ParseMessageLevelLetter).value_or(fallback);
}

std::string Configuration::GetIniString(SettingKey key, std::string_view fallback) const {
    return profile_.get_string(key.section, key.name, fallback);
}

void Configuration::say_refused(SettingKey key, std::string_view value, PostedNumber code, std::string_view why) const {
    msg_number_printf(code, MsgLevel::kUnspecified, "%s, line %zu: [%s] %s=%s %s", path().c_str(), line_of(key),
                      key.section, key.name, std::string{value}.c_str(), std::string{why}.c_str());
}

bool Configuration::WriteIniInt(SettingKey key, int value) { return WriteIniString(key, std::to_string(value)); }

bool Configuration::WriteIniString(SettingKey key, std::string_view text) {
    return profile_.write(key.section, key.name, text);
}

}  // namespace qxeva
