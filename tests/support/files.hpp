// Files for tests, benchmarks and fuzz targets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
