#pragma once

#include <string>

namespace kd_dat {

/// Makes an empty database in a directory, with its settings file and a system INI file that leads to it, and gives
/// the path of the last. Throws std::runtime_error rather than overwrite any of them.
std::string create_installation(std::string const& directory);

}  // namespace kd_dat
