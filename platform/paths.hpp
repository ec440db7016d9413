// Paths as settings and descriptions spell them: both slashes separate, and letter case need not match the disk.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace platform {

constexpr bool is_separator(char c) { return c == '/' || c == '\\'; }

/// True for a path with a leading slash, backslash or drive letter.
bool is_absolute(std::string_view path);

/// True when the path has a directory before its name.
bool has_directory(std::string_view path);

/// The path with this system's separators.
std::string native_path(std::string_view path);

/// The native path of `name` within `directory`.
std::string join_path(std::string_view directory, std::string_view name);

/// The native path, with `base` (or the current directory) in front unless it is absolute already.
std::string absolute_path(std::string_view path, std::string_view base);
std::string absolute_path(std::string_view path);

/// The longest path by which the system opens a file.
constexpr std::size_t kLongestPath = PATH_MAX - 1;

/// The path of a host, which spells it for this system: the current directory in front unless it begins with a slash,
/// and every character kept, since a backslash is part of a name here.
std::string absolute_host_path(std::string_view path);

/// The path of the file beside `path` that has its name and `extension`, spelt as the path spells its own extension,
/// letter by letter (`rec.cfg` gives `rec.dat`, `rec.CFG` gives `rec.DAT`); a path without letters in its extension
/// gives `extension` as it is written.
std::string sibling_path(std::string_view path, std::string_view extension);

/// Where the file beside a host's `path` that sibling_path() names is found, a backslash being part of a name: in that
/// spelling, else with `extension` as it is written, else as host_path_on_disk() finds it. Empty when there is no
/// such file.
std::string host_sibling_on_disk(std::string_view path, std::string_view extension);

/// The path under which the file is found: as spelled when that exists, else with each name in the letter case that
/// the disk has, the first in byte order where it has the name in several. Where a backslash is part of no name that is
/// found, it separates, and the path is found as a native one. Names that exist in no letter case stay as spelled; a
/// path that holds a NUL gives nothing. Every file operation here goes through it.
std::string first_spelling_on_disk(std::string_view path);

/// The names of all entries of the directory as the disk spells it, without "." and ".."; nothing when it cannot be
/// read.
std::optional<std::vector<std::string>> read_names(std::string const& directory);
/// Hands each name of read_names() to `visit` without keeping it; false when the directory cannot be read whole.
bool visit_names(std::string const& directory, std::function<void(std::string_view)> const& visit);

/// What a backslash in a path is.
enum class Backslash {
    kSeparatesWhereNotFound,  ///< in a path that a description or a setting gives, perhaps written for another system
    kPartOfName,              ///< in a path that a host gives, spelt for this system
};

/// The one rule of letter case for a file that a record, a description or a setting names: the path as spelled, else
/// with each name in the only other letter case that the disk has. Empty when there is no such file, and when the disk
/// holds a name in several other letter cases, since nothing tells which of them was meant: none is opened in place
/// of the file named.
std::string named_path_on_disk(std::string_view path, Backslash backslash = Backslash::kSeparatesWhereNotFound);

/// named_path_on_disk() of a path that a host gives.
inline std::string host_path_on_disk(std::string_view path) { return named_path_on_disk(path, Backslash::kPartOfName); }

/// While it lives, the search for other letter cases reads the status of a directory through this function, so that
/// tests can give any disk the coarse stamps of other file systems; a FakeClock gives the time that they are compared
/// with. For tests.
class FakeStamps {
public:
    using Status = std::function<int(char const* directory, struct stat& status)>;
    explicit FakeStamps(Status status);
    ~FakeStamps();
    FakeStamps(FakeStamps const&) = delete;
    FakeStamps& operator=(FakeStamps const&) = delete;
};

/// The four parts of a path; put together again they give the path.
struct PathParts {
    std::string drive;      ///< "C:" or empty
    std::string directory;  ///< up to and including the last separator
    std::string name;
    std::string extension;  ///< with its dot
};

PathParts split_path(std::string_view path);

/// Composes a path, adding the colon, separator and dot that a part lacks; the parts keep their spelling.
std::string make_path(PathParts const& parts);

/// Name and extension.
std::string file_name(std::string_view path);

/// All before the last separator ("/" for a file in the root); empty for a bare name.
std::string parent_directory(std::string_view path);

/// The path with another extension, given with or without its dot.
std::string with_extension(std::string_view path, std::string_view extension);

/// The current directory of the process; empty when it has been removed.
std::string current_directory();
bool set_current_directory(std::string_view path);

/// While it lives, relative paths are taken from `directory`, unless that is empty; then from the directory before.
class WithinDirectory {
public:
    explicit WithinDirectory(std::string directory);
    ~WithinDirectory();
    WithinDirectory(WithinDirectory const&) = delete;
    WithinDirectory& operator=(WithinDirectory const&) = delete;

private:
    std::string previous_;
};

}  // namespace platform
