#include "kd_dat/frame/new_installation.hpp"

#include <stdexcept>

#include "kd_dat/frame/settings.hpp"
#include "kd_dat/stand_ins/database_file.hpp"
#include "platform/files.hpp"
#include "platform/installation.hpp"
#include "platform/paths.hpp"

namespace kd_dat {
namespace {

void create_ini_file(std::string const& path, std::string_view section, std::string_view key, std::string_view value) {
    if (!platform::create_private_file(path)) throw std::runtime_error{"cannot write " + path};
    platform::IniProfile file{path};
    if (!file.write(section, key, value)) throw std::runtime_error{"cannot write " + path + ": " + file.error()};
}

}  // namespace

std::string create_installation(std::string const& directory) {
    std::string const home = platform::absolute_path(directory);
    if (!platform::make_directory(home)) throw std::runtime_error{"cannot create the directory " + home};
    std::string const database = database_path(home, kDefaultSchemaName);
    std::string const settings_file = platform::join_path(home, kSettingsFileName);
    std::string system_file = platform::join_path(home, "system.ini");
    for (std::string const& path : {database, settings_file, system_file}) {
        if (platform::file_size(path)) throw std::runtime_error{path + " exists already"};
    }
    create_database(database);
    create_ini_file(settings_file, kModuleSection, "SchemaPath", home);
    create_ini_file(system_file, kProductSection, "Path", home);
    return system_file;
}

}  // namespace kd_dat
