#pragma once

#include <string_view>

#include "platform/programs.hpp"

/// Which of the installation's programs run. Where the system does not tell, each counts as running, in no process.
namespace kd_dat {

inline bool FindProcessByExeName(std::string_view file_name) {
    return platform::count_processes(file_name).value_or(1) > 0;
}

/// Counts processes of any width.
inline int GetNrOf32BitProcessesByExeName(std::string_view file_name) {
    return platform::count_processes(file_name).value_or(0);
}

}  // namespace kd_dat
