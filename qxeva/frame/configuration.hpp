// The keys of "Diagnose.ini": every value of the file is read here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/message_level.hpp"
#include "frame/messages.hpp"
#include "frame/repeated_causes.hpp"
#include "frame/status.hpp"
#include "frame/status_codes.hpp"
#include "platform/ini_profile.hpp"

namespace qxeva {

/// Both ends belong to the range; `or_off`, where it is given, is a value outside it that switches the key off.
template <class Value>
struct Range {
    Value minimum;
    Value maximum;
    std::optional<Value> or_off{};

    [[nodiscard]] constexpr bool holds(Value value) const {
        return (minimum <= value && value <= maximum) || (or_off && value == *or_off);
    }
};
using FloatRange = Range<float>;
using IntRange = Range<std::int32_t>;
using UnsignedRange = Range<std::uint32_t>;

/// The level of a message key's value: one letter O, S, W, E or F, in upper case.
std::optional<MsgLevel> ParseMessageLevelLetter(std::string_view text);

/// A key of a section.
struct SettingKey {
    char const* section;
    char const* name;
};

/// What the value of a key is read as.
enum class ValueKind { kText, kInteger, kFloat };

struct LookedUpSetting {
    SettingKey key;
    ValueKind kind;
};

/// The keys that their readers look up where they need them, rather than in the loading of the option blocks. The
/// loading knows them from here as keys of the file, and says at once what they would find unreadable.
inline constexpr LookedUpSetting kLookedUpSettings[] = {
    {{"Psd", "BatchFileName"}, ValueKind::kText},
    {{"Psd", "FileName"}, ValueKind::kText},
    {{"Psd", "IniFileName"}, ValueKind::kText},
    {{"Debug", "DebugMode"}, ValueKind::kInteger},
    {{"Debug", "MinimumDebugLevel"}, ValueKind::kInteger},
    {{"Debug", "ForcedDebugLevel"}, ValueKind::kInteger},
    {{"Debug", "CreateMessageLogFile"}, ValueKind::kInteger},
    {{"Debug", "CreateInfoLogFile"}, ValueKind::kInteger},
    {{"Reports", "UsePsdObjectNamesInsteadOfLabels"}, ValueKind::kInteger},
    {{"MVFL", "FacteurRovet"}, ValueKind::kFloat},
    {{"CircuitBreakerMonitoring", "ShortWindowLength"}, ValueKind::kFloat},
    {{"CircuitBreakerMonitoring", "MaxRmsCurrentWhenOpen"}, ValueKind::kFloat},
    {{"CircuitBreakerMonitoring", "CurrentRisePeakToPeakToRms"}, ValueKind::kFloat},
    {{"CircuitBreakerMonitoring", "CurrentDropPeakToPeakToRms"}, ValueKind::kFloat},
    {{"Monitoring", "LastGroupOfTalvenFacts"}, ValueKind::kInteger},
};

/// A key of kLookedUpSettings, as a reader outside the option blocks names it: one that is not listed there does not
/// compile, so that no key is read that the loading would take for unknown.
class LookedUpKey {
public:
    consteval LookedUpKey(char const* of_section, char const* key_name) : key_{of_section, key_name} {
        bool const listed = std::ranges::any_of(kLookedUpSettings, [&](LookedUpSetting const& known) {
            return std::string_view{known.key.section} == of_section && std::string_view{known.key.name} == key_name;
        });
        if (!listed) throw "a key that its reader looks up belongs in kLookedUpSettings";
    }
    // NOLINTNEXTLINE(google-explicit-constructor): it stands wherever a key of the file does.
    constexpr operator SettingKey() const { return key_; }

private:
    SettingKey key_;
};

/// The file is read once, and names are found whatever their letter case. A value counts only when it is wholly a
/// value of its kind: any other is posted once, with the file, its line, the section and the key (1105), and gives
/// the fallback. A value outside its range is posted with the file and its line, and gives the fallback as well. A
/// missing key gives the fallback without a word. The loaders of the option blocks pass the block's value as the
/// fallback, which is its default.
class Configuration {
public:
    /// No file: every key has its fallback, and nothing can be written.
    Configuration() = default;
    explicit Configuration(std::string file_path) : profile_{std::move(file_path)} {}
    /// Its readings and writings wait for other processes within the time of `wait`, which must outlive it.
    Configuration(std::string file_path, platform::LockWait& wait) : profile_{std::move(file_path), wait} {}

    [[nodiscard]] std::string const& path() const { return profile_.path(); }
    [[nodiscard]] platform::IniProfile const& profile() const { return profile_; }
    [[nodiscard]] bool has_section(char const* section) const { return profile_.has_section(section); }
    /// The line of the key in the file; 0 when it has none.
    [[nodiscard]] std::size_t line_of(SettingKey key) const;

    /// `refusal` is the code of a value outside the range.
    [[nodiscard]] int GetIniInt(SettingKey key, int fallback, std::optional<IntRange> range = {},
                                PostedNumber refusal = kSettingOutOfRange) const;
    /// A minus sign counts modulo 2^32, so that -1 is the largest; within a range, a negative value is outside it.
    [[nodiscard]] std::uint32_t GetIniUnsigned(SettingKey key, std::uint32_t fallback,
                                               std::optional<UnsignedRange> range = {},
                                               PostedNumber refusal = kSettingOutOfRange) const;
    [[nodiscard]] float GetIniFloat(SettingKey key, float fallback) const;
    [[nodiscard]] float GetIniFloatInRange(SettingKey key, float fallback, float minimum, float maximum,
                                           PostedNumber refusal = kSettingOutOfRange) const;
    [[nodiscard]] float GetIniFloatInRange(SettingKey key, float fallback, FloatRange range,
                                           PostedNumber refusal = kSettingOutOfRange) const;
    [[nodiscard]] MsgLevel GetIniLevel(SettingKey key, MsgLevel fallback) const;
    [[nodiscard]] std::string GetIniString(SettingKey key, std::string_view fallback = {}) const;

    /// Posts a value that its key refuses, with the file, its line and why.
    void say_refused(SettingKey key, std::string_view value, PostedNumber code, std::string_view why) const;

    bool WriteIniInt(SettingKey key, int value);
    bool WriteIniString(SettingKey key, std::string_view text);

    /// Reads the file again, for a counter that other processes advance too.
    void reload() { profile_.reload(); }

private:
    template <class Value>
    std::optional<Value> read(SettingKey key, std::optional<Value> (*parse)(std::string_view)) const;
    /// The same for the key's setting once it has been looked up; null where the file has none.
    template <class Value>
    std::optional<Value> read(SettingKey key, platform::IniProfile::Key const* setting,
                              std::optional<Value> (*parse)(std::string_view)) const;

    /// `below`: the value as it is written where it lies below the range whatever it reads as; empty for any other.
    template <class Value>
    Value in_range(SettingKey key, std::optional<Value> value, Range<Value> range, Value fallback, PostedNumber refusal,
                   std::string_view below = {}) const;

    platform::IniProfile profile_;
    /// The keys, in upper case, whose values have been posted as unreadable: many are read again and again.
    mutable MetCauses said_;
};

}  // namespace qxeva
