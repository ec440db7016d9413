// Where an installation lies, and what its disk and its files can tell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The file of the library that holds this code, not of its host.
std::string module_path();

/// The machine's own INI file, which KD_DAT_SYSTEM_INI names; empty when it is not set.
std::string system_ini_path();

/// In bytes.
struct DiskSpace {
    std::uint64_t total = 0;
    std::uint64_t available = 0;  ///< to this account
};

std::optional<DiskSpace> disk_space(std::string_view path);

/// The major product version in the version resource of a program file; nothing when it has none.
std::optional<int> major_product_version(std::string_view path);

/// Creates an empty file to which other accounts have no access. False when it exists or cannot be made.
bool create_private_file(std::string_view path);

}  // namespace platform
