// Files as bytes. Every path is looked up by first_spelling_on_disk().
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class OpenMode {
    kRead,       ///< an existing regular file
    kUpdate,     ///< an existing regular file, to read and write
    kWrite,      ///< created or emptied
    kAppend,     ///< created when missing; all writes go to its end
    kCreateNew,  ///< fails when the file exists, also against other processes
};

/// An open, buffered file. It remembers a failed write, so a writer need only test close().
class File {
public:
    File() = default;
    File(std::string_view path, OpenMode mode);

    [[nodiscard]] bool is_open() const { return stream_ != nullptr; }

    /// The number of bytes read; fewer than asked for at the end of the file.
    std::size_t read(std::span<char> bytes);
    /// All from the current position on, or nothing after a read error.
    std::optional<std::string> read_rest();
    bool write(std::string_view bytes);

    bool seek(std::uint64_t offset);
    [[nodiscard]] std::uint64_t position() const;
    [[nodiscard]] std::uint64_t size();
    bool truncate(std::uint64_t length);

    bool flush();
    /// True when the file was open and everything written has reached it.
    [[nodiscard]] bool close();

    /// The errno of the first failure to open, write or close the file; 0 while there is none.
    [[nodiscard]] int error() const { return error_; }

private:
    void fail();

    struct Closer {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };
    std::unique_ptr<std::FILE, Closer> stream_;
    bool failed_ = false;
    int error_ = 0;
};

/// True for a regular file that can be opened for reading.
bool is_readable_file(std::string_view path);
bool is_directory(std::string_view path);
/// Why a file cannot be read, in words for a message: "it does not exist", "it is a folder", "it cannot be read", that
/// its name holds a NUL, or that the disk holds it only in several other letter cases, of which none is taken for it.
char const* why_unreadable(std::string_view path);

std::optional<std::uint64_t> file_size(std::string_view path);

/// Which file a path names. Two paths name one file when their identities are equal.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(FileIdentity const&, FileIdentity const&) = default;
};
/// The file that the path names as it is spelled, for it asks about the very file that was opened by that name;
/// nothing when there is none. One stat().
std::optional<FileIdentity> file_identity(std::string const& exact_path);

/// Whether the file system that holds the path is mounted read-only, so that nothing there can change.
bool is_on_read_only_medium(std::string_view path);

std::optional<std::string> read_file(std::string_view path);

/// The file that a record, a description or a setting names, found by named_path_on_disk().
std::optional<std::string> read_named_file(std::string_view path);
[[nodiscard]] bool write_file(std::string_view path, std::string_view bytes);

/// Makes an empty file, or empties it, by the path as it is spelled, which no other spelling on the disk stands in
/// for; nothing, or the system's words for why it cannot.
std::optional<std::string> make_empty_file(std::string const& exact_path);

/// Replaces `to` by a copy of `from`. Copying a file onto itself leaves it as it is and succeeds.
[[nodiscard]] bool copy_file(std::string_view from, std::string_view to);
/// Replaces `to` in one step.
bool rename_file(std::string_view from, std::string_view to);
bool remove_file(std::string_view path);
/// True also when there was no such file.
bool remove_file_if_present(std::string_view path);

/// Creates one level; true when the directory exists afterwards.
bool make_directory(std::string_view path);
/// Creates one level when missing, and tells in `made` whether it did. Nothing when the directory is there afterwards
/// and this process may make files in it, else the system's words for why not, such as that the file system is
/// read-only or that permission is denied.
std::optional<std::string> make_writable_directory(std::string_view path, bool& made);
/// Removes a directory only when it is empty.
bool remove_empty_directory(std::string_view path);
/// Removes the entry, and all in it where it is a directory. Nothing when it is gone afterwards, else the path that
/// stayed and the system's words for why.
std::optional<std::string> remove_tree(std::string_view path);
/// The names of the entries of a directory; none when it cannot be read.
std::vector<std::string> entry_names(std::string_view directory);

// For tests.

/// While it lives, counts by the path as spelled to the opening how often each file is opened: a File that reads, and
/// every LockedFile, whatever it opens the file for. What is read twice can differ between the two readings. Not for
/// several threads.
class OpenCount {
public:
    OpenCount();
    ~OpenCount();
    OpenCount(OpenCount const&) = delete;
    OpenCount& operator=(OpenCount const&) = delete;

    [[nodiscard]] int of(std::string_view path) const;
};
/// Counts an opening for an OpenCount that lives.
void count_opening(std::string_view path);

}  // namespace platform
