#include "platform/paths.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock.hpp"
#include "platform/strings.hpp"
#include "platform/text_file.hpp"

namespace platform {
namespace {

constexpr std::string_view kSeparators = "/\\";

bool has_drive(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

bool exists(std::string const& path) { return ::access(path.c_str(), F_OK) == 0; }

/// Stamps without a fraction of a second may come from a file system that counts whole seconds, or two on FAT.
constexpr std::int64_t kCoarseResolutionNs = 2'000'000'000;
/// A stamp with a fraction comes from a clock that ticks at least every 10 ms (the kernel's at 100 Hz, exFAT's), and
/// the clock that it is compared with may run up to one such tick ahead of it: two ticks.
constexpr std::int64_t kFineResolutionNs = 20'000'000;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

/// The first instant at which a change can no longer leave the time as it is, by the time's resolution.
constexpr std::int64_t settles_at(std::int64_t seconds, std::int64_t nanoseconds) {
    return seconds * kNsPerSecond + nanoseconds + (nanoseconds == 0 ? kCoarseResolutionNs : kFineResolutionNs);
}

/// What shows whether the entries of a directory changed: adding, removing or renaming one sets its change and
/// modification times, and nobody can set the change time back. The other fields show a change that keeps the times,
/// as on a file system whose times are coarse.
struct DirectoryStamp {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t changed_s = 0;
    std::int64_t changed_ns = 0;
    std::int64_t modified_s = 0;
    std::int64_t modified_ns = 0;
    off_t size = 0;
    nlink_t links = 0;

    /// From then on, every change gives the directory another stamp; a listing read before may lack a change that
    /// left the stamp as it was.
    [[nodiscard]] std::int64_t settled_at() const {
        return std::max(settles_at(changed_s, changed_ns), settles_at(modified_s, modified_ns));
    }

    [[nodiscard]] bool is_same_directory(DirectoryStamp const& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator==(DirectoryStamp const&) const = default;
};

std::mutex fakes_mutex;
FakeStamps::Status fake_status;

int status_of(char const* directory, struct stat& status) {
    std::scoped_lock const lock{fakes_mutex};
    return fake_status ? fake_status(directory, status) : ::stat(directory, &status);
}

std::optional<DirectoryStamp> stamp_of(std::string const& directory) {
    struct stat status {};
    if (status_of(directory.empty() ? "." : directory.c_str(), status) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return DirectoryStamp{status.st_dev,         status.st_ino,          status.st_ctim.tv_sec, status.st_ctim.tv_nsec,
                          status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_size,        status.st_nlink};
}

/// The names of a directory as they were when it had the stamp, or how many spellings were tried in it instead.
struct Listing {
    DirectoryStamp stamp;
    std::optional<std::vector<std::string>> names;
    std::size_t spellings_tried = 0;  ///< since it was last read
};

/// A directory entry takes at least this much of the directory's size on the common file systems; its size over this
/// is thus no more than the number of its entries.
constexpr off_t kLeastBytesPerEntry = 32;
/// A directory smaller than this is read in one or two calls, quicker than trying even a few spellings.
constexpr off_t kSmallDirectory = off_t{16} << 10;
/// A name with more letters has more spellings than trying them all in place of reading a directory is worth.
constexpr std::size_t kMostLetters = 14;
/// Trying a spelling that is not there takes as long as reading about four entries.
constexpr std::size_t kEntriesPerSpelling = 4;

/// Whether trying the spellings, after those tried before, still costs less than reading the directory once. A
/// directory that is asked again and again is read in the end, and its listing answers from then on.
bool spellings_are_cheaper(DirectoryStamp const& stamp, std::size_t letters, std::size_t tried) {
    if (stamp.size < kSmallDirectory || letters > kMostLetters) return false;
    auto const least_entries = static_cast<std::size_t>(stamp.size / kLeastBytesPerEntry);
    return (tried + (std::size_t{1} << letters)) * kEntriesPerSpelling <= least_entries;
}

/// Where the name has letters; each doubles the number of spellings that equal it but for letter case.
std::vector<std::size_t> letters_of(std::string_view name) {
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (is_letter(name[i])) letters.push_back(i);
    }
    return letters;
}

/// Which of several names that differ only in letter case a lookup takes.
enum class Spellings {
    kFirst,    ///< the first in byte order
    kOnlyOne,  ///< none, since one may be taken for another
};

/// Tries each spelling of the name in byte order, upper case first, and gives the first that the directory holds, or
/// the only one. Each try asks the disk, so this knows of every entry made up to now.
std::optional<std::string> first_spelling_present(std::string const& directory, std::string_view name,
                                                  std::span<std::size_t const> letters, Spellings taken) {
    int const descriptor = ::open(directory.empty() ? "." : directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    std::string spelling{name};
    std::optional<std::string> found;
    std::size_t count = 0;
    // Bit j of `lower` makes the j-th letter from the end lower case, so counting up goes in byte order.
    for (std::size_t lower = 0;
         (taken == Spellings::kOnlyOne || count == 0) && lower < std::size_t{1} << letters.size(); ++lower) {
        for (std::size_t j = 0; j < letters.size(); ++j) {
            char& letter = spelling[letters[letters.size() - 1 - j]];
            letter = (lower >> j & 1U) != 0 ? to_lower(letter) : to_upper(letter);
        }
        struct stat status {};
        if (::fstatat(descriptor, spelling.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (++count == 1) found = spelling;
    }
    ::close(descriptor);
    return count > 1 && taken == Spellings::kOnlyOne ? std::nullopt : found;
}

/// The listings of the directories last read. A directory is read again only when its stamp has changed since, or
/// when it was read before its stamp had settled: such a listing proves no absence, since a change in the same tick of
/// the stamp's clock leaves the stamp as it is. In a directory with many more entries than the name has spellings, the
/// spellings are tried instead, which costs the same beside ten thousand entries as beside a thousand, until that has
/// cost as much as reading it would have. While the stamp is young, a listing read would not stand, so the spellings
/// are tried whenever that costs less than one reading. Only a name not found as spelled is asked for.
class Listings {
public:
    /// The name of the directory's entry that equals `name` but for letter case; of several, as `taken` says.
    std::string name_on_disk(std::string const& directory, std::string_view name, Spellings taken) {
        auto const stamp = stamp_of(directory);
        if (!stamp) return std::string{name};
        // Taken before the directory is read, so that whatever the listing lacks changed after this.
        bool const settled = now_ns() >= stamp->settled_at();
        std::scoped_lock const lock{mutex_};
        auto listing = find(*stamp);
        if (listing != listings_.end() && listing->names && listing->stamp == *stamp) {
            listings_.splice(listings_.begin(), listings_, listing);
            return variant_of(*listing->names, name, taken);
        }
        // A full output root holds more entries than "Events.ld" has spellings.
        auto const letters = letters_of(name);
        std::size_t const tried = listing != listings_.end() && settled ? listing->spellings_tried : 0;
        if (spellings_are_cheaper(*stamp, letters.size(), tried)) {
            if (settled) {
                if (listing == listings_.end()) listing = keep({*stamp, std::nullopt});
                listing->spellings_tried += std::size_t{1} << letters.size();
            }
            return first_spelling_present(directory, name, letters, taken).value_or(std::string{name});
        }
        auto names = read_names(directory);
        if (!names) return std::string{name};
        std::string found = variant_of(*names, name, taken);
        // Whatever changed while it was read may be missing from the listing.
        if (settled && stamp_of(directory) == stamp) keep({*stamp, std::move(names)});
        return found;
    }

    /// Forgets every listing, whose stamps may have come from elsewhere.
    void clear() {
        std::scoped_lock const lock{mutex_};
        listings_.clear();
    }

private:
    /// Enough for the output root, the report folder, the host's folder and the folders of the inputs.
    static constexpr std::size_t kCapacity = 16;

    std::list<Listing>::iterator find(DirectoryStamp const& stamp) {
        return std::ranges::find_if(listings_,
                                    [&stamp](Listing const& known) { return known.stamp.is_same_directory(stamp); });
    }

    std::list<Listing>::iterator keep(Listing listing) {
        if (auto const stale = find(listing.stamp); stale != listings_.end()) listings_.erase(stale);
        listings_.push_front(std::move(listing));
        if (listings_.size() > kCapacity) listings_.pop_back();
        return listings_.begin();
    }

    /// A scan in memory: it takes microseconds for the largest output root, against milliseconds for reading it.
    static std::string variant_of(std::vector<std::string> const& names, std::string_view name, Spellings taken) {
        std::string const* first = nullptr;
        std::size_t count = 0;
        for (auto const& entry : names) {
            if (!equals_ignoring_case(entry, name)) continue;
            ++count;
            if (first == nullptr || entry < *first) first = &entry;
        }
        return first != nullptr && (count == 1 || taken == Spellings::kFirst) ? *first : std::string{name};
    }

    std::mutex mutex_;
    std::list<Listing> listings_;  // the last searched first
};

Listings& listings() {
    static Listings known;
    return known;
}

/// `name` within `directory`, both as spelled.
std::string joined(std::string_view directory, std::string_view name) {
    std::string path{directory};
    if (!path.empty() && path.back() != '/') path += '/';
    return path.append(name);
}

/// The path with each name between its slashes in the letter case that the disk has; a name that exists in no letter
/// case, or in several that `taken` does not choose from, stays as spelled.
std::string in_letter_case_on_disk(std::string_view path, Spellings taken = Spellings::kFirst) {
    std::string found = path.starts_with('/') ? "/" : "";
    for (auto const name : tokens(path, "/")) {
        std::string as_spelled = joined(found, name);
        found = exists(as_spelled) ? std::move(as_spelled) : joined(found, listings().name_on_disk(found, name, taken));
    }
    return found;
}

/// `extension`, with its dot, in the letter case of `model` letter by letter; behind the letters of `model`, in the
/// case of its last letter.
std::string spelt_like(std::string_view extension, std::string_view model) {
    std::string spelt = extension.starts_with('.') ? std::string{extension} : '.' + std::string{extension};
    std::optional<bool> lower;
    for (std::size_t i = 1; i < spelt.size(); ++i) {
        if (i < model.size() && is_letter(model[i])) lower = model[i] == to_lower(model[i]);
        if (lower) spelt[i] = *lower ? to_lower(spelt[i]) : to_upper(spelt[i]);
    }
    return spelt;
}

}  // namespace

// One large buffer takes a full output root in a few calls.
bool visit_names(std::string const& directory, std::function<void(std::string_view)> const& visit) {
    constexpr std::size_t kBufferSize = std::size_t{256} << 10;
    int const descriptor = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    auto const buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    ssize_t length = 0;
    while ((length = ::getdents64(descriptor, buffer.get(), kBufferSize)) > 0) {
        for (ssize_t offset = 0; offset < length;) {
            auto const* entry = reinterpret_cast<dirent64 const*>(buffer.get() + offset);
            std::string_view const name = entry->d_name;
            if (name != "." && name != "..") visit(name);
            offset += entry->d_reclen;
        }
    }
    ::close(descriptor);
    return length == 0;
}

std::optional<std::vector<std::string>> read_names(std::string const& directory) {
    std::vector<std::string> names;
    if (!visit_names(directory, [&names](std::string_view name) { names.emplace_back(name); })) return std::nullopt;
    return names;
}

bool is_absolute(std::string_view path) { return (!path.empty() && is_separator(path.front())) || has_drive(path); }

bool has_directory(std::string_view path) { return path.find_first_of(kSeparators) != std::string_view::npos; }

std::string native_path(std::string_view path) {
    std::string native{path};
    std::ranges::replace(native, '\\', '/');
    return native;
}

std::string join_path(std::string_view directory, std::string_view name) {
    return joined(native_path(directory), native_path(name));
}

std::string absolute_path(std::string_view path, std::string_view base) {
    return is_absolute(path) ? native_path(path) : join_path(base, path);
}

std::string absolute_path(std::string_view path) {
    return is_absolute(path) ? native_path(path) : join_path(current_directory(), path);
}

std::string sibling_path(std::string_view path, std::string_view extension) {
    return with_extension(path, spelt_like(extension, split_path(path).extension));
}

std::string host_sibling_on_disk(std::string_view path, std::string_view extension) {
    std::string const sibling = sibling_path(path, extension);
    // Asked of the disk before any listing, which may not know yet of a file that was just copied in.
    auto const slash = sibling.rfind('/');
    std::string const folder = slash == std::string::npos ? "" : host_path_on_disk(sibling.substr(0, slash + 1));
    if (slash == std::string::npos || !folder.empty()) {
        std::string_view const name = std::string_view{sibling}.substr(slash + 1);
        for (std::string const& spelled : {std::string{name}, with_extension(name, extension)}) {
            if (std::string found = joined(folder, spelled); exists(found)) return found;
        }
    }
    return host_path_on_disk(sibling);
}

std::string absolute_host_path(std::string_view path) {
    return path.starts_with('/') ? std::string{path} : joined(current_directory(), path);
}

namespace {

std::string spelling_on_disk(std::string_view path, Spellings taken) {
    // The system would take the path up to the NUL for another one.
    if (path.find('\0') != std::string_view::npos) return {};
    std::string spelled{path};
    if (spelled.empty() || exists(spelled)) return spelled;
    if (spelled.find('\\') != std::string::npos) {
        // A backslash is part of a name here; it stands for a folder only where the name that it is part of is not
        // found, as in a path written for another system.
        if (std::string found = in_letter_case_on_disk(spelled, taken); exists(found)) return found;
        spelled = native_path(spelled);
        if (exists(spelled)) return spelled;
    }
    return in_letter_case_on_disk(spelled, taken);
}

}  // namespace

std::string first_spelling_on_disk(std::string_view path) { return spelling_on_disk(path, Spellings::kFirst); }

std::string named_path_on_disk(std::string_view path, Backslash backslash) {
    if (path.find('\0') != std::string_view::npos) return {};
    auto const on_disk = [backslash](std::string_view spelled) {
        std::string found = backslash == Backslash::kPartOfName ? in_letter_case_on_disk(spelled, Spellings::kOnlyOne)
                                                                : spelling_on_disk(spelled, Spellings::kOnlyOne);
        return exists(found) ? found : std::string{};
    };
    std::string found = on_disk(path);
    if (!found.empty()) return found;
    // Descriptions are written in Windows-1252, and disks may spell their names in UTF-8, or the other way round.
    bool const plain = std::ranges::all_of(path, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (plain) return found;
    if (auto const other = windows_1252_of_utf8(path)) return on_disk(*other);
    return is_utf8(path) ? found : on_disk(utf8_of_windows_1252(path));
}

FakeStamps::FakeStamps(Status status) {
    {
        std::scoped_lock const lock{fakes_mutex};
        fake_status = std::move(status);
    }
    listings().clear();
}

FakeStamps::~FakeStamps() {
    {
        std::scoped_lock const lock{fakes_mutex};
        fake_status = nullptr;
    }
    listings().clear();
}

PathParts split_path(std::string_view path) {
    auto const take = [&path](std::size_t count) {
        std::string part = cut(path, count);
        path.remove_prefix(part.size());
        return part;
    };
    PathParts parts;
    parts.drive = take(has_drive(path) ? 2 : 0);
    parts.directory = take(path.find_last_of(kSeparators) + 1);
    parts.name = take(path.rfind('.'));
    parts.extension = path;
    return parts;
}

std::string make_path(PathParts const& parts) {
    std::string path;
    if (!parts.drive.empty()) path = {parts.drive.front(), ':'};
    if (!parts.directory.empty()) {
        path += parts.directory;
        if (!is_separator(path.back())) path += '/';
    }
    path += parts.name;
    if (!parts.extension.empty() && !parts.extension.starts_with('.')) path += '.';
    return path + parts.extension;
}

std::string file_name(std::string_view path) {
    auto const parts = split_path(path);
    return parts.name + parts.extension;
}

std::string parent_directory(std::string_view path) {
    auto const last = path.find_last_of(kSeparators);
    if (last == std::string_view::npos) return {};
    return native_path(path.substr(0, std::max<std::size_t>(last, 1)));
}

std::string with_extension(std::string_view path, std::string_view extension) {
    auto parts = split_path(path);
    parts.extension = extension;
    return make_path(parts);
}

std::string current_directory() {
    std::error_code error;
    return std::filesystem::current_path(error);
}

bool set_current_directory(std::string_view path) { return ::chdir(first_spelling_on_disk(path).c_str()) == 0; }

WithinDirectory::WithinDirectory(std::string directory) {
    if (directory.empty()) return;
    previous_ = current_directory();
    if (!set_current_directory(directory)) previous_.clear();
}

WithinDirectory::~WithinDirectory() {
    if (!previous_.empty()) set_current_directory(previous_);
}

}  // namespace platform
