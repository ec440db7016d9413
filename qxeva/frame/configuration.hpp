// The keys of "Diagnose.ini": every value of the file is read here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/message_level.hpp"
#include "frame/repeated_causes.hpp"
#include "platform/ini_profile.hpp"

namespace qxeva {

/// Both ends belong to the range.
struct FloatRange {
    float minimum;
    float maximum;

    [[nodiscard]] constexpr bool holds(float value) const { return minimum <= value && value <= maximum; }
};

/// The level of a message key's value: one letter O, S, W, E or F, in upper case.
std::optional<MsgLevel> ParseMessageLevelLetter(std::string_view text);

/// The file is read once, and names are found whatever their letter case. A value counts only when it is wholly a
/// value of its kind: any other is posted once, with the file, its line, the section and the key (1105), and gives
/// nothing, so that the key keeps its default. A missing key gives nothing without a word.
class Configuration {
public:
    /// No file: every key has its fallback, and nothing can be written.
    Configuration() = default;
    explicit Configuration(std::string file_path) : profile_{std::move(file_path)} {}

    [[nodiscard]] std::string const& path() const { return profile_.path(); }
    [[nodiscard]] platform::IniProfile const& profile() const { return profile_; }
    [[nodiscard]] bool has_section(char const* section) const { return profile_.has_section(section); }

    [[nodiscard]] std::optional<std::string_view> read_text(char const* section, char const* key) const;
    [[nodiscard]] std::optional<std::int32_t> read_int(char const* section, char const* key) const;
    [[nodiscard]] std::optional<std::uint32_t> read_unsigned(char const* section, char const* key) const;
    [[nodiscard]] std::optional<float> read_float(char const* section, char const* key) const;
    [[nodiscard]] std::optional<MsgLevel> read_level(char const* section, char const* key) const;

    [[nodiscard]] int GetIniInt(char const* section, char const* key, int fallback) const;
    [[nodiscard]] float GetIniFloat(char const* section, char const* key, float fallback) const;
    /// A value outside the range is posted and gives the fallback.
    [[nodiscard]] float GetIniFloatInRange(char const* section, char const* key, float fallback, float minimum,
                                           float maximum) const;
    [[nodiscard]] std::string GetIniString(char const* section, char const* key, std::string_view fallback = {}) const;

    /// Stores the value of an option; one outside the range is posted as refused.
    void GetProfileFloat(char const* section, char const* key, std::optional<FloatRange> range, float& option) const;

    bool WriteIniInt(char const* section, char const* key, int value);
    bool WriteIniString(char const* section, char const* key, std::string_view text);

    /// Reads the file again, for a counter that other processes advance too.
    void reload() { profile_.reload(); }

private:
    template <class Value>
    std::optional<Value> read(char const* section, char const* key,
                              std::optional<Value> (*parse)(std::string_view)) const;

    platform::IniProfile profile_;
    /// The keys, in upper case, whose values have been posted as unreadable: many are read again and again.
    mutable MetCauses said_;
};

}  // namespace qxeva
