/*
 * Turns the text of settings into typed values, with a fallback for what is missing, unreadable or
 * out of range. The numeric and level getters share one path: `read` finds the key and parses its
 * value, posting an unreadable one once, and `in_range` then checks the result where a range is
 * given. Strings come straight from the profile without a parser, and integers are written as
 * text.
 */
#include "frame/configuration.hpp"

#include "frame/messages.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "platform/strings.hpp"

namespace qxeva {
namespace {

std::string number_text(float value) { return str_printf("%g", static_cast<double>(value)); }
std::string number_text(std::int32_t value) { return std::to_string(value); }
std::string number_text(std::uint32_t value) { return std::to_string(value); }

// Each `Value` used here needs an overload of `number_text` above. A range from 1 to 10 with 0 as
// its off value reads "[1 .. 10] or 0".
template <class Value>
std::string range_text(Range<Value> range) {
    std::string text = "[" + number_text(range.minimum) + " .. " + number_text(range.maximum) + "]";
    if (range.or_off) text += " or " + number_text(*range.or_off);
    return text;
}

}  // namespace

// Lower-case letters, an empty text and longer texts give nothing. "W" is found at index 2, which
// is cast to the level.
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
    return read(key, profile_.find_key(key.section, key.name), parse);
}

template <class Value>
std::optional<Value> Configuration::read(SettingKey key, platform::IniProfile::Key const* setting,
                                         std::optional<Value> (*parse)(std::string_view)) const {
    if (setting == nullptr) return std::nullopt;
    auto value = parse(setting->value);
    // `meet` is reached only for an unreadable value, so readable ones leave no entry. The line
    // break keeps section and key apart: "AB" with "C" must not equal "A" with "BC".
    if (!value && said_.meet(kIniBadValue, to_upper(key.section) + '\n' + to_upper(key.name)).second) {
        msg_number_printf(kIniBadValue, MsgLevel::kUnspecified, "%s, line %zu: [%s] %s=%s", path().c_str(),
                          setting->line, key.section, key.name, setting->value.c_str());
    }
    return value;
}

// A missing or unreadable value gives the fallback silently, as `read` has already dealt with it.
// A non-empty `below` forces the refusal even if the number lies within the range. The fallback
// itself is not checked against the range.
template <class Value>
Value Configuration::in_range(SettingKey key, std::optional<Value> value, Range<Value> range, Value fallback,
                              PostedNumber refusal, std::string_view below) const {
    if (!value) return fallback;
    if (below.empty() && range.holds(*value)) return *value;
    // A negative count as it is written, not as the large number that an unsigned reading makes of it.
    std::string const written = !below.empty() ? std::string{below} : number_text(*value);
    msg_number_printf(refusal, MsgLevel::kUnspecified, "%s, line %zu: [%s] %s=%s is out of range %s; %s is kept",
                      path().c_str(), line_of(key), key.section, key.name, written.c_str(), range_text(range).c_str(),
                      number_text(fallback).c_str());
    return fallback;
}

int Configuration::GetIniInt(SettingKey key, int fallback, std::optional<IntRange> range, PostedNumber refusal) const {
    auto const value = read(key, platform::whole_int);
    if (!range) return value.value_or(fallback);
    return in_range(key, value, *range, fallback, refusal);
}

std::uint32_t Configuration::GetIniUnsigned(SettingKey key, std::uint32_t fallback, std::optional<UnsignedRange> range,
                                            PostedNumber refusal) const {
    // Looked up here because the sign shows only in the text, no longer in the parsed number. The
    // pointer may be null, but then `value` is empty too and the test for the sign does not touch
    // it.
    auto const* const setting = profile_.find_key(key.section, key.name);
    auto const value = read(key, setting, platform::whole_unsigned);
    if (!range) return value.value_or(fallback);
    // A count is never negative, however large the number that the minus sign makes of it.
    bool const negative = value && platform::trim(setting->value).starts_with('-');
    // For "-1", which reads as 4294967295, the written text goes along, so that even a range up to
    // 4294967295 refuses it and the message shows "-1".
    return in_range(key, value, *range, fallback, refusal, negative ? std::string_view{setting->value} : "");
}

float Configuration::GetIniFloat(SettingKey key, float fallback) const {
    return read(key, platform::whole_float).value_or(fallback);
}

float Configuration::GetIniFloatInRange(SettingKey key, float fallback, float minimum, float maximum,
                                        PostedNumber refusal) const {
    return GetIniFloatInRange(key, fallback, FloatRange{minimum, maximum}, refusal);
}

float Configuration::GetIniFloatInRange(SettingKey key, float fallback, FloatRange range, PostedNumber refusal) const {
    return in_range(key, read(key, platform::whole_float), range, fallback, refusal);
}

MsgLevel Configuration::GetIniLevel(SettingKey key, MsgLevel fallback) const {
    return read(key, ParseMessageLevelLetter).value_or(fallback);
}

std::string Configuration::GetIniString(SettingKey key, std::string_view fallback) const {
    return profile_.get_string(key.section, key.name, fallback);
}

void Configuration::say_refused(SettingKey key, std::string_view value, PostedNumber code, std::string_view why) const {
    // The views are copied into strings because `%s` needs a terminating zero, which a view need
    // not have.
    msg_number_printf(code, MsgLevel::kUnspecified, "%s, line %zu: [%s] %s=%s %s", path().c_str(), line_of(key),
                      key.section, key.name, std::string{value}.c_str(), std::string{why}.c_str());
}

bool Configuration::WriteIniInt(SettingKey key, int value) { return WriteIniString(key, std::to_string(value)); }

bool Configuration::WriteIniString(SettingKey key, std::string_view text) {
    return profile_.write(key.section, key.name, text);
}

}  // namespace qxeva
