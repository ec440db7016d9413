// Files for tests, benchmarks and fuzz targets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/byte_locks.hpp"

namespace qxeva::test {

/// A file of the project, given from its root.
std::string source_path(std::string_view relative);

/// A support file that the build has made, such as "TalvenTextPool.txt".
std::string support_path(std::string_view name);

/// The whole file; empty when it cannot be read.
std::string contents(std::string_view path);

/// A fuzz target's input.
inline std::string_view as_text(std::uint8_t const* data, std::size_t size) {
    return {reinterpret_cast<char const*>(data), size};
}

/// Another program that reads or writes the file and keeps it locked meanwhile, with what it does to a reader.
struct ForeignLock {
    platform::LockedFile::Kind kind;
    char const* name;
    bool keeps_readers_out;
};
inline constexpr ForeignLock kForeignLocks[] = {
    {platform::LockedFile::Kind::kShared, "read by another", false},
    {platform::LockedFile::Kind::kExclusive, "written by another", true},
};

/// Runs the steps while another opening keeps the whole file locked so, on a fake clock, and gives the milliseconds
/// that they waited. The time that the calls of a host may wait is given afresh first.
std::int64_t ms_waited_while_locked(std::string const& path, ForeignLock const& lock,
                                    std::function<void()> const& steps);

/// Whether xmllint accepts the file.
bool is_well_formed_xml(std::string const& path);

/// A new directory that goes with all its files. The current directory is put back too, since the engine changes it.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(TempDirectory const&) = delete;
    TempDirectory& operator=(TempDirectory const&) = delete;

    [[nodiscard]] std::string const& path() const { return path_; }
    [[nodiscard]] std::string path(std::string_view name) const;

    /// Writes the file, with the directories that it needs, and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const;
    /// Writes the file under this name exactly, beside any in another letter case, as another program would.
    std::string copy_in(std::string_view name, std::string_view bytes) const;

private:
    std::string path_;
    std::string previous_directory_;
};

}  // namespace qxeva::test
