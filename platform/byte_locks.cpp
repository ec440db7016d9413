#include "platform/byte_locks.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace platform {
namespace {

/// The descriptors of all openings. A child of fork() gets copies that refer to the same openings, and so would keep
/// their locks beyond its parent's end; in the child each copy is turned into one of the null device, which keeps
/// its number taken until the object closes it.
class Openings {
public:
    /// The host may exit with a session open, whose openings then close after the list has gone.
    static void add(int descriptor) {
        if (gone) return;
        std::scoped_lock const lock{all().guard_};
        all().descriptors_.insert(descriptor);
    }
    static void remove(int descriptor) {
        if (gone) return;
        std::scoped_lock const lock{all().guard_};
        all().descriptors_.erase(descriptor);
    }

    ~Openings() { gone = true; }
    Openings(Openings const&) = delete;
    Openings& operator=(Openings const&) = delete;

private:
    Openings() {
        ::pthread_atfork(
            [] {
                if (!gone) all().guard_.lock();
            },
            [] {
                if (!gone) all().guard_.unlock();
            },
            [] {
                if (!gone) all().in_child();
            });
    }

    static Openings& all() {
        static Openings openings;
        return openings;
    }

    void in_child() {
        int const null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        for (int const descriptor : descriptors_) {
            if (null < 0 || ::dup3(null, descriptor, O_CLOEXEC) < 0) ::close(descriptor);
        }
        if (null >= 0) ::close(null);
        guard_.unlock();
    }

    static inline bool gone = false;  // outlives the list, for it needs no destruction
    std::mutex guard_;
    std::set<int> descriptors_;
};

struct flock byte_range(short type, std::int64_t start, std::int64_t length) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(start);
    range.l_len = static_cast<off_t>(length);
    return range;
}

short lock_type(LockedFile::Kind kind) { return kind == LockedFile::Kind::kShared ? F_RDLCK : F_WRLCK; }

/// The locks of other openings in [start, end).
int count_others_between(int descriptor, std::int64_t start, std::int64_t end) {
    // The system names one lock of a range, not the first, so both sides of it are searched.
    struct flock found = byte_range(F_WRLCK, start, end - start);
    if (start >= end || ::fcntl(descriptor, F_OFD_GETLK, &found) != 0 || found.l_type == F_UNLCK) return 0;
    std::int64_t const behind = found.l_len > 0 ? found.l_start + found.l_len : end;
    return 1 + count_others_between(descriptor, start, found.l_start) + count_others_between(descriptor, behind, end);
}

int open_flags(LockedFile::Open how) {
    switch (how) {
        case LockedFile::Open::kFileCreated: return O_RDWR | O_CREAT;
        // Without O_NONBLOCK, opening a pipe would wait for its other end.
        case LockedFile::Open::kFileExisting: return O_RDONLY | O_NONBLOCK;
        case LockedFile::Open::kFolder: break;
    }
    return O_RDONLY | O_DIRECTORY;
}

}  // namespace

LockedFile::LockedFile(std::string_view path, Open how, std::uint32_t rights) {
    count_opening(path);
    descriptor_ =
        ::open(first_spelling_on_disk(path).c_str(), open_flags(how) | O_CLOEXEC, static_cast<mode_t>(rights));
    if (descriptor_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    struct stat status {};
    if (how == Open::kFileExisting && (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(descriptor_);
        descriptor_ = -1;
        error_ = "it is no regular file";
        return;
    }
    Openings::add(descriptor_);
}

LockedFile::~LockedFile() { close(); }

LockedFile::LockedFile(LockedFile&& other) noexcept
    : descriptor_{std::exchange(other.descriptor_, -1)},
      held_by_other_{other.held_by_other_},
      error_{std::move(other.error_)} {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
    if (this != &other) {
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
        held_by_other_ = other.held_by_other_;
        error_ = std::move(other.error_);
    }
    return *this;
}

void LockedFile::close() {
    if (descriptor_ < 0) return;
    Openings::remove(descriptor_);
    ::close(descriptor_);
    descriptor_ = -1;
}

bool LockedFile::failed() {
    error_ = std::strerror(errno);
    return false;
}

bool LockedFile::set(std::int64_t start, std::int64_t length, short type) {
    held_by_other_ = false;
    struct flock range = byte_range(type, start, length);
    while (::fcntl(descriptor_, F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR) continue;
        held_by_other_ = errno == EAGAIN || errno == EACCES;
        return failed();
    }
    return true;
}

bool LockedFile::try_lock(std::int64_t start, std::int64_t length, Kind kind) {
    return set(start, length, lock_type(kind));
}

bool LockedFile::lock(std::int64_t start, std::int64_t length, Kind kind, LockWait& wait) {
    using Try = LockWait::Try;
    return wait.wait([&] {
        if (try_lock(start, length, kind)) return Try::kTaken;
        return held_by_other_ ? Try::kHeld : Try::kOver;
    }) == Try::kTaken;
}

void LockedFile::unlock(std::int64_t start, std::int64_t length) { set(start, length, F_UNLCK); }

std::optional<std::string> LockedFile::read(std::size_t longest) {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) {
        failed();
        return std::nullopt;
    }
    std::string bytes(std::min(longest, static_cast<std::size_t>(status.st_size)), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t const got = ::pread(descriptor_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failed();
            return std::nullopt;
        }
        if (got == 0) break;  // cut short meanwhile
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

bool LockedFile::write_at(std::int64_t offset, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t const put = ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? failed() : (errno = ENOSPC, failed());
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool LockedFile::truncate(std::int64_t length) {
    return ::ftruncate(descriptor_, static_cast<off_t>(length)) == 0 || failed();
}

bool LockedFile::held_by_other(std::int64_t start, std::int64_t length) const {
    // An exclusive probe conflicts with every lock of another opening, and with none of this one's.
    struct flock found = byte_range(F_WRLCK, start, length);
    return ::fcntl(descriptor_, F_OFD_GETLK, &found) == 0 && found.l_type != F_UNLCK;
}

int LockedFile::count_others(std::int64_t start, std::int64_t length) const {
    return count_others_between(descriptor_, start, start + length);
}

}  // namespace platform
