// Facts about the process that has loaded the library.
#pragma once

#include <optional>
#include <string>

namespace platform {

/// The file of the host program, not of the library.
std::string executable_path();

/// Where the engine's support files are: QXEVA_HOME when that is set, else the executable's directory. Absolute.
std::string host_directory();

/// Nothing when the variable is not set or empty.
std::optional<std::string> environment_variable(char const* name);

/// Kernel plus user time that the process has used, in seconds.
double processor_seconds();

std::string user_name();

}  // namespace platform
