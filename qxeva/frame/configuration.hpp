// Single keys of "Diagnose.ini", for settings that belong to no option block.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ini_profile.hpp"

namespace qxeva {

/// Both ends belong to the range.
struct FloatRange {
    float minimum;
    float maximum;

    [[nodiscard]] constexpr bool holds(float value) const { return minimum <= value && value <= maximum; }
};

/// The file is read once, and names are found whatever their letter case. A value that is missing, empty or no number
/// gives the fallback.
class Configuration {
public:
    /// No file: every key has its fallback, and nothing can be written.
    Configuration() = default;
    explicit Configuration(std::string file_path) : profile_{std::move(file_path)} {}

    [[nodiscard]] std::string const& path() const { return profile_.path(); }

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
    [[nodiscard]] std::string_view number_text(char const* section, char const* key) const;

    platform::IniProfile profile_;
};

}  // namespace qxeva
