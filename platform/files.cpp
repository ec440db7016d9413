/*
 * Opens, reads, writes, copies and removes files through POSIX calls, with C streams for
 * buffering. File carries the state of one open stream and keeps its first failure, on which the
 * whole-file helpers build: they write without testing each step and let close() give the verdict.
 * Most functions turn the path into its spelling on disk first, while those that take an exact
 * path use it unchanged. Failures come back as false, an empty optional or the system's words, not
 * as exceptions of their own.
 */
#include "platform/files.hpp"

#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/paths.hpp"
#include "platform/text_file.hpp"

namespace platform {
namespace {

// Holds a value only while an OpenCount lives, so that otherwise nothing is counted. The
// transparent comparison finds a string_view without building a string.
std::optional<std::map<std::string, int, std::less<>>> openings;

constexpr mode_t kNewFileRights = 0666;  // narrowed by the umask
constexpr mode_t kNewDirectoryRights = 0777;

struct OpenFlags {
    int flags;
    char const* stream_mode;
};

constexpr OpenFlags flags_of(OpenMode mode) {
    switch (mode) {
        case OpenMode::kRead: return {O_RDONLY, "r"};
        case OpenMode::kUpdate: return {O_RDWR, "r+"};
        case OpenMode::kWrite: return {O_WRONLY | O_CREAT | O_TRUNC, "w"};
        case OpenMode::kAppend: return {O_WRONLY | O_CREAT | O_APPEND, "a"};
        case OpenMode::kCreateNew: break;
    }
    // O_EXCL makes the test for an existing file and its creation one step, so two processes
    // cannot both succeed.
    return {O_WRONLY | O_CREAT | O_EXCL, "w"};
}

std::optional<struct stat> status_of(std::string_view path) {
    struct stat status {};
    if (::stat(first_spelling_on_disk(path).c_str(), &status) != 0) return std::nullopt;
    return status;
}

// Asks about the descriptor, not the path, so the answer holds for the very file that was opened
// even if the name has since passed to another.
bool is_regular(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::optional<FileIdentity> file_identity(std::string const& exact_path) {
    struct stat status {};
    if (::stat(exact_path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool is_on_read_only_medium(std::string_view path) {
    struct statvfs medium {};
    return ::statvfs(first_spelling_on_disk(path).c_str(), &medium) == 0 && (medium.f_flag & ST_RDONLY) != 0;
}

File::File(std::string_view path, OpenMode mode) {
    // Without O_NONBLOCK, opening a pipe would wait for its other end; a device could be read without end.
    auto const [flags, stream_mode] = flags_of(mode);
    bool const reads = mode == OpenMode::kRead || mode == OpenMode::kUpdate;
    // Counted before the opening is tried, so a failed attempt counts too.
    if (reads) count_opening(path);
    int const descriptor = ::open(first_spelling_on_disk(path).c_str(), flags | O_CLOEXEC | O_NONBLOCK, kNewFileRights);
    if (descriptor < 0) {
        error_ = errno;
        return;
    }
    if (!reads || is_regular(descriptor)) stream_.reset(::fdopen(descriptor, stream_mode));
    if (!stream_) {
        // A file refused for not being regular leaves no errno that fits, hence EINVAL. For
        // writing, the errno of fdopen() is saved before close() can change it.
        error_ = reads ? EINVAL : errno;
        ::close(descriptor);
    }
}

void File::fail() {
    // Only the first errno is kept, since later failures are often mere consequences. The flag is
    // never cleared, so each later write, flush or close reports false as well.
    if (!failed_) error_ = errno;
    failed_ = true;
}

std::size_t File::read(std::span<char> bytes) {
    return stream_ && !bytes.empty() ? std::fread(bytes.data(), 1, bytes.size(), stream_.get()) : 0;
}

std::optional<std::string> File::read_rest() {
    if (!stream_) return std::nullopt;
    auto const start = position();
    auto const end = size();
    // The size at this moment sets the limit: bytes added later are not read, and if the file has
    // shrunk, the resize below cuts the text to what came. A position beyond the end gives an
    // empty text.
    std::string bytes(end > start ? end - start : 0, '\0');
    bytes.resize(read(bytes));
    if (std::ferror(stream_.get()) != 0) return std::nullopt;
    return bytes;
}

bool File::write(std::string_view bytes) {
    if (!stream_) return false;
    // The bytes may still wait in the buffer after this, so a full disk may show only in flush()
    // or close().
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream_.get()) != bytes.size()) fail();
    return !failed_;
}

bool File::seek(std::uint64_t offset) {
    return stream_ && ::fseeko(stream_.get(), static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::uint64_t File::position() const {
    off_t const offset = stream_ ? ::ftello(stream_.get()) : 0;
    // A failed ftello() gives -1, which counts as the start.
    return offset > 0 ? offset : 0;
}

std::uint64_t File::size() {
    struct stat status {};
    // Bytes still in the buffer are unknown to fstat() and would be missing from the size.
    flush();
    return stream_ && ::fstat(::fileno(stream_.get()), &status) == 0 ? status.st_size : 0;
}

bool File::truncate(std::uint64_t length) {
    // The buffer has to be emptied before the cut; bytes written out afterwards could make the
    // file grow again.
    if (!flush() || ::ftruncate(::fileno(stream_.get()), static_cast<off_t>(length)) != 0) fail();
    return !failed_;
}

bool File::flush() {
    if (!stream_) return false;
    if (std::fflush(stream_.get()) != 0) fail();
    return !failed_;
}

bool File::close() {
    if (!stream_) return false;
    // fclose() gives up the stream even when it fails, so release() keeps the Closer from closing
    // it a second time.
    if (std::fclose(stream_.release()) != 0) fail();
    return !failed_;
}

bool is_readable_file(std::string_view path) { return File{path, OpenMode::kRead}.is_open(); }

bool is_directory(std::string_view path) {
    auto const status = status_of(path);
    return status && S_ISDIR(status->st_mode);
}

char const* why_unreadable(std::string_view path) {
    // Has to come first: the system reads a path only up to its first NUL, so the later tests
    // could be about another file.
    if (path.find('\0') != std::string_view::npos) return "its name holds a NUL character";
    auto const status = status_of(path);
    if (!status) return "it does not exist";
    if (named_path_on_disk(path).empty())
        return "it is there only in several other letter cases, and none is taken for it";
    if (S_ISDIR(status->st_mode)) return "it is a folder";
    auto const bytes = read_named_file(path);
    if (bytes && is_utf16(*bytes)) return kUnfitUtf16;
    return "it cannot be read";
}

std::optional<std::uint64_t> file_size(std::string_view path) {
    auto const status = status_of(path);
    if (!status) return std::nullopt;
    return status->st_size;
}

std::optional<std::string> read_file(std::string_view path) { return File{path, OpenMode::kRead}.read_rest(); }

std::optional<std::string> read_named_file(std::string_view path) {
    std::string const on_disk = named_path_on_disk(path);
    if (on_disk.empty()) return std::nullopt;
    return read_file(on_disk);
}

bool write_file(std::string_view path, std::string_view bytes) {
    File file{path, OpenMode::kWrite};
    file.write(bytes);
    // Covers the earlier steps as well: it is false when the file did not open or when the write
    // failed.
    return file.close();
}

std::optional<std::string> make_empty_file(std::string const& exact_path) {
    int const descriptor =
        ::open(exact_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, kNewFileRights);
    if (descriptor < 0) return std::strerror(errno);
    if (::close(descriptor) != 0) return std::strerror(errno);
    return std::nullopt;
}

bool copy_file(std::string_view from, std::string_view to) {
    auto const source = status_of(from);
    auto const target = status_of(to);
    // Equal device and inode mean one file under two names, such as hard links. Writing would
    // empty it first, and a failure then would lose the only copy.
    if (source && target && source->st_dev == target->st_dev && source->st_ino == target->st_ino) return true;
    auto const bytes = read_file(from);
    return bytes && write_file(to, *bytes);
}

bool rename_file(std::string_view from, std::string_view to) {
    return std::rename(first_spelling_on_disk(from).c_str(), first_spelling_on_disk(to).c_str()) == 0;
}

bool remove_file(std::string_view path) { return ::unlink(first_spelling_on_disk(path).c_str()) == 0; }

bool remove_file_if_present(std::string_view path) { return remove_file(path) || errno == ENOENT; }

bool make_directory(std::string_view path) {
    // mkdir() fails for whatever already has the name, be it a directory or a file, so
    // is_directory() decides.
    return ::mkdir(first_spelling_on_disk(path).c_str(), kNewDirectoryRights) == 0 || is_directory(path);
}

std::optional<std::string> make_writable_directory(std::string_view path, bool& made) {
    std::string const on_disk = first_spelling_on_disk(path);
    // Set before the other tests, so a caller learns of a new directory even when a reason for
    // failure is returned.
    made = ::mkdir(on_disk.c_str(), kNewDirectoryRights) == 0;
    if (!made && errno != EEXIST) return std::strerror(errno);
    if (!is_directory(path)) return std::string{"it is no folder"};
    // A read-only file system shows here as well, even to a process that may write everywhere else.
    if (::access(on_disk.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return std::nullopt;
}

bool remove_empty_directory(std::string_view path) { return ::rmdir(first_spelling_on_disk(path).c_str()) == 0; }

std::optional<std::string> remove_tree(std::string_view path) {
    std::string const on_disk = first_spelling_on_disk(path);
    struct stat status {};
    // lstat() does not follow a symbolic link, so the link itself is removed and the tree it
    // points to stays.
    if (::lstat(on_disk.c_str(), &status) != 0) {
        return errno == ENOENT ? std::nullopt : std::optional{on_disk + ": " + std::strerror(errno)};
    }
    if (S_ISDIR(status.st_mode)) {
        // An unreadable directory counts as having no entries here; if it does hold some, rmdir()
        // below fails and supplies the reason.
        for (auto const& name : read_names(on_disk).value_or(std::vector<std::string>{})) {
            // The first failure ends the work, and what was removed before it stays removed.
            if (auto why = remove_tree(join_path(on_disk, name))) return why;
        }
    }
    // ENOENT means that another process removed the entry after lstat() saw it, which is as good.
    if ((S_ISDIR(status.st_mode) ? ::rmdir(on_disk.c_str()) : ::unlink(on_disk.c_str())) == 0 || errno == ENOENT) {
        return std::nullopt;
    }
    return on_disk + ": " + std::strerror(errno);
}

std::vector<std::string> entry_names(std::string_view directory) {
    return read_names(first_spelling_on_disk(directory)).value_or(std::vector<std::string>{});
}

// One at a time: a second would empty the counts of the first, and its end would leave the first
// none to look up.
OpenCount::OpenCount() { openings.emplace(); }

OpenCount::~OpenCount() { openings.reset(); }

int OpenCount::of(std::string_view path) const {
    auto const found = openings->find(path);
    return found == openings->end() ? 0 : found->second;
}

void count_opening(std::string_view path) {
    if (openings) ++(*openings)[std::string{path}];
}

}  // namespace platform
