// Paths as settings and descriptions spell them: both slashes separate, and letter case need not match the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

/// The path of a host, which spells it for this system: the current directory in front unless it begins with a slash,
/// and every character kept, since a backslash is part of a name here.
std::string absolute_host_path(std::string_view path);

/// The path under which a host's file is found, a backslash being part of a name: as spelled, or with names in the
/// letter case that the disk has. Empty when there is no such file, so that nothing else is opened in its place.
std::string host_path_on_disk(std::string_view path);

/// The path under which the file is found: as spelled when that exists, else with each name in the letter case that
/// the disk has. Where a backslash is part of no name that is found, it separates, and the path is found as a native
/// one. Names that exist in no letter case stay as spelled. Every file operation here goes through it.
std::string path_on_disk(std::string_view path);

/// A change that this process makes to the entry at `path` (as path_on_disk() gives it), such as creating or removing
/// it: made between the construction and done(), it is put into what the search for other letter cases knows of the
/// directory, which then need not be read again. A change that anyone else makes to the directory drops that knowledge.
class EntryChange {
public:
    explicit EntryChange(std::string path);
    /// Leaves errno as the change left it.
    void done() const;

private:
    std::string path_;
    std::uint64_t listing_;
};

/// Runs `change` on the entry at `path` as the disk spells it, as an EntryChange, and gives what `change` gives.
template <typename Change>
auto change_entry(std::string_view path, Change change) {
    std::string const on_disk = path_on_disk(path);
    EntryChange const entry{on_disk};
    auto const result = change(on_disk.c_str());
    entry.done();
    return result;
}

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

}  // namespace platform
