// The files of the event directory, which other programs of the installation read and write too.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/status.hpp"

namespace qxeva {

/// One record of "Events.dir": two little-endian numbers and two zero-filled texts of 8 bytes, without terminator when
/// they are full.
struct ZwydDirEntry {
    static constexpr std::uint32_t kTestMode = 0x2;
    static constexpr std::uint32_t kHasFault = 0x1000;

    std::uint32_t session_number = 0;
    std::uint32_t flags = 0;
    std::string sub_directory{};
    std::string report_name{};

    bool operator==(ZwydDirEntry const&) const = default;
};

inline constexpr Status kRecfileNotOpened = -1;
inline constexpr Status kRecfileNotAppended = -2;
inline constexpr Status kRecfileNotClosed = -3;
inline constexpr Status kRecfileNotRead = -7;
inline constexpr Status kRecfileNotWritten = -8;
inline constexpr Status kPlainLockNotCreated = -1;
inline constexpr Status kPlainLockNotClosed = -2;
inline constexpr Status kFileNotRemoved = -1;

/// Creates the file empty, or empties it.
Status recfile_create(std::string const& path);

/// Appends in one step, so that records of several processes never mix. A missing file is created. On failure
/// `cause`, when given, gets the system's words for why.
Status recfile_append(std::string const& path, ZwydDirEntry const& entry, std::string* cause = nullptr);

/// Bytes behind the last whole record are ignored.
Status recfile_read_all(std::string const& path, std::vector<ZwydDirEntry>& entries);

/// Replaces the file.
Status recfile_write(std::string const& path, std::span<ZwydDirEntry const> entries);

Status lockfile_write(std::string const& path);

/// A lock file that says who holds it. Fails with kLockNotCreated or kLockNotClosed; `cause`, when given, then gets the
/// system's words for why.
Status lockfile_write_owner(std::string const& path, std::string_view owner, std::string* cause = nullptr);

Status file_remove(std::string const& path);

}  // namespace qxeva
