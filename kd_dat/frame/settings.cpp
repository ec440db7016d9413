#include "kd_dat/frame/settings.hpp"

#include <utility>

#include "kd_dat/frame/guard.hpp"
#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/stand_ins/database_file.hpp"
#include "platform/byte_locks.hpp"
#include "platform/installation.hpp"
#include "platform/notices.hpp"
#include "platform/paths.hpp"
#include "platform/strings.hpp"

namespace kd_dat {
namespace {

constexpr std::size_t kLongestSchemaName = 39;

/// Said once: every export reads a setting, and most write one.
void say_that_no_installation_is_named() {
    if (std::exchange(module_state.said_no_installation, true)) return;
    platform::notify(
        "Error: KD_DAT_SYSTEM_INI is not set, so KD_DAT knows no installation: it writes no settings and connects to "
        "no database. Set it to the system.ini of the installation, whose [KADEL P] Path names the folder of "
        "KADEL.INI (kd-dat-create DIR makes both)");
}

}  // namespace

bool installation_is_named() {
    if (!platform::system_ini_path().empty()) return true;
    say_that_no_installation_is_named();
    return false;
}

namespace {

/// The settings are read afresh for each value, so a program that keeps the file locked would hold up a call once for
/// each: a host's call waits for it kLongestLockWaitMs in all, and is told once.
SettingsWait& settings_wait() {
    SettingsWait& wait = module_state.settings_wait;
    if (wait.host_call != host_call_number()) wait = {host_call_number(), platform::LockWait{}, false};
    return wait;
}

void say_if_kept_locked(platform::IniProfile const& file, std::string_view what_follows) {
    if (!file.busy() || std::exchange(settings_wait().said, true)) return;
    platform::notify(platform::str_printf("Error: another program has kept %s locked for %s s: %.*s",
                                          platform::first_spelling_on_disk(file.path()).c_str(),
                                          platform::seconds_of(file.last_wait_ms()).c_str(),
                                          static_cast<int>(what_follows.size()), what_follows.data()));
}

std::string find_profile() {
    platform::IniProfile const system =
        installation_file(platform::system_ini_path(), "KD_DAT cannot find its settings, and this call fails");
    // Beside the library the settings of another installation, or of none, would be taken for this one's.
    if (system.busy()) fail(KD_DATABASE_IN_USE);
    std::string const directory = system.get_string(kProductSection, "Path");
    if (!directory.empty()) return platform::join_path(platform::absolute_path(directory), kSettingsFileName);
    return platform::join_path(platform::parent_directory(platform::module_path()), "KADEL.ini");
}

}  // namespace

std::string const& getProfileName() {
    if (module_state.profile_name.empty()) module_state.profile_name = platform::first_spelling_on_disk(find_profile());
    return module_state.profile_name;
}

platform::IniProfile installation_file(std::string path, std::string_view what_follows) {
    platform::IniProfile file{std::move(path), settings_wait().time};
    say_if_kept_locked(file, what_follows);
    return file;
}

bool update_installation_file(
    std::string path, std::string_view section,
    std::function<platform::IniProfile::Changes(platform::IniProfile const& now)> const& change,
    std::string_view what_follows) {
    platform::IniProfile file{std::move(path), settings_wait().time, platform::IniProfile::NotRead{}};
    bool const changed = file.update(section, change);
    say_if_kept_locked(file, what_follows);
    return changed;
}

platform::IniProfile settings() {
    return installation_file(
        getProfileName(), "this call takes the defaults of the settings that it reads, and stores none that it writes");
}

std::int32_t int_setting(std::string_view key, std::int32_t fallback) {
    return settings().get_int(kModuleSection, key, fallback);
}

std::optional<std::int32_t> count_setting(std::string_view key) {
    platform::IniProfile const file = settings();
    auto const* const setting = file.find_key(kModuleSection, key);
    if (setting == nullptr) return std::nullopt;
    auto const value = platform::whole_int(setting->value);
    if (value && *value >= 0) return value;
    platform::notify("Error: " + file.path() + ", line " + std::to_string(setting->line) + ": [" +
                     std::string{kModuleSection} + "] " + std::string{key} + "=" + setting->value +
                     " is no whole number of 0 or more, and is not read");
    return std::nullopt;
}

std::string text_setting(std::string_view key, std::string_view fallback) {
    return settings().get_string(kModuleSection, key, fallback);
}

void write_setting(std::string_view key, std::string_view value) {
    // Beside the library the file would be shared by every installation on the machine.
    if (!installation_is_named()) return;
    platform::create_private_file(getProfileName());  // It may come to hold the master password.
    platform::IniProfile file = settings();
    bool const written = file.write(kModuleSection, key, value);
    say_if_kept_locked(file,
                       "this call takes the defaults of the settings that it reads, and stores none that it writes");
    if (!written && !file.busy()) {
        platform::notify("Error: " + file.path() + ": [" + std::string{kModuleSection} + "] " + std::string{key} + "=" +
                         std::string{value} + " cannot be written: " + file.error());
    }
}

void write_setting(std::string_view key, std::int32_t value) { write_setting(key, std::to_string(value)); }

std::string published_setting(std::string_view key, std::string_view fallback) {
    platform::IniProfile const file = settings();
    if (!file.find(kModuleSection, key)) write_setting(key, fallback);
    return file.get_string(kModuleSection, key, fallback);
}

std::string schema_directory() { return published_setting("SchemaPath", "C:\\KADEL_P\\SCHEMA"); }

std::string in_schema_directory(std::string_view file_name) {
    return platform::join_path(schema_directory(), file_name);
}

std::string beside_settings(std::string_view file_name) {
    return platform::absolute_path(file_name, platform::parent_directory(getProfileName()));
}

std::string schema_name() {
    // A name cut to its longest would name another database.
    std::string name = text_setting("SchemaName", kDefaultSchemaName);
    if (!is_plain_name(name) || name.size() > kLongestSchemaName) {
        platform::notify("Error: SchemaName in " + getProfileName() +
                         " may hold only letters, digits and underscores, " + std::to_string(kLongestSchemaName) +
                         " at most");
        fail(KD_SQL_ERROR);
    }
    return name;
}

}  // namespace kd_dat
