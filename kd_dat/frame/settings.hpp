// The installation's settings file. It is read afresh for each value, because other processes write it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini_profile.hpp"

namespace kd_dat {

inline constexpr std::string_view kModuleSection = "KD_DAT";
inline constexpr std::string_view kProductSection = "KADEL P";
inline constexpr std::string_view kSettingsFileName = "KADEL.INI";

/// The settings file: in the directory that the system INI file names, or else beside the library. A system INI file
/// that another program keeps locked fails the call with KD_DATABASE_IN_USE.
std::string const& getProfileName();

/// Whether KD_DAT_SYSTEM_INI names the installation's system INI file. Without it the module writes nothing: not
/// beside the library, which every installation of the machine shares, nor where the settings' Windows defaults lead.
/// The first time that it is found missing, a message names the variable and what to set it to.
bool installation_is_named();

/// The whole file as it is now.
platform::IniProfile settings();

/// A file of the installation, read under a shared lock. A host's call waits for programs that keep its files locked
/// kLongestLockWaitMs in all, and is told once: "another program has kept FILE locked for 10 s: " and `what_follows`,
/// with the seconds that this file was waited for.
/// busy() then tells that nothing of this file was read.
platform::IniProfile installation_file(std::string path, std::string_view what_follows);
/// Changes keys of a file of the installation as IniProfile::update() does, in one reading of the file, within the
/// same wait as installation_file().
bool update_installation_file(
    std::string path, std::string_view section,
    std::function<platform::IniProfile::Changes(platform::IniProfile const& now)> const& change,
    std::string_view what_follows);

// The keys of the module's own section.
std::int32_t int_setting(std::string_view key, std::int32_t fallback);
std::string text_setting(std::string_view key, std::string_view fallback = {});
/// A whole number of 0 or more; another value is said with the file and its line, and gives nothing, as a missing key
/// does.
std::optional<std::int32_t> count_setting(std::string_view key);
/// Writes nothing unless installation_is_named().
void write_setting(std::string_view key, std::string_view value);
void write_setting(std::string_view key, std::int32_t value);

/// Writes a missing key with its fallback, so that an administrator finds it in the file.
std::string published_setting(std::string_view key, std::string_view fallback);

std::string schema_directory();
std::string in_schema_directory(std::string_view file_name);
std::string beside_settings(std::string_view file_name);

/// Fails with KD_SQL_ERROR, after a message, unless the name is one that can stand in a statement and a path.
std::string schema_name();

}  // namespace kd_dat
