// Locks on byte ranges of a file or folder that processes share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/lock_waits.hpp"

namespace platform {

/// A file or folder opened for locks on its byte ranges. A lock belongs to this opening: it conflicts with the locks
/// of every other opening, in this process or another, and a process that ends in any way gives it back. A child of
/// fork() does not share the openings of its parent, so it holds none of their locks. A folder takes only shared
/// locks, which exclusive ones, such as the probes of held_by_other(), conflict with.
class LockedFile {
public:
    enum class Kind { kShared, kExclusive };
    enum class Open {
        kFileCreated,   ///< to read and write, made when missing
        kFileExisting,  ///< an existing regular file, to read; it takes only shared locks
        kFolder,
    };

    LockedFile() = default;
    /// A file that is made gets the rights, narrowed by the umask. is_open() and error() tell how it went.
    LockedFile(std::string_view path, Open how, std::uint32_t rights = 0666);
    ~LockedFile();
    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&& other) noexcept;
    LockedFile(LockedFile const&) = delete;
    LockedFile& operator=(LockedFile const&) = delete;

    [[nodiscard]] bool is_open() const { return descriptor_ >= 0; }
    /// The system's words for the last failure.
    [[nodiscard]] std::string const& error() const { return error_; }
    /// For reading and writing the file's bytes; -1 when it is not open.
    [[nodiscard]] int descriptor() const { return descriptor_; }

    /// Takes the lock at once; false when another opening holds one in its way, or on failure (error() then says why).
    bool try_lock(std::int64_t start, std::int64_t length, Kind kind);
    /// Tries the lock again and again while the wait has time left. False when another opening held it all the
    /// while, or on failure.
    bool lock(std::int64_t start, std::int64_t length, Kind kind, LockWait& wait);
    /// The same with a wait of its own, of at most `bound_ms`.
    bool lock(std::int64_t start, std::int64_t length, Kind kind, std::int64_t bound_ms) {
        LockWait wait{bound_ms};
        return lock(start, length, kind, wait);
    }
    void unlock(std::int64_t start, std::int64_t length);
    /// Whether another opening holds a lock on a byte of the range; a length of 0 reaches to the end of all bytes.
    [[nodiscard]] bool held_by_other(std::int64_t start, std::int64_t length) const;
    /// How many locks of other openings lie in the range, counting each lock once.
    [[nodiscard]] int count_others(std::int64_t start, std::int64_t length) const;
    /// Whether the last try_lock() or lock() failed because another opening held the range.
    [[nodiscard]] bool was_held_by_other() const { return held_by_other_; }

    /// The file's bytes from its start, at most `longest` of them; nothing on failure.
    [[nodiscard]] std::optional<std::string> read(std::size_t longest = std::string::npos);
    /// Writes the bytes at the offset, all or none reported.
    bool write_at(std::int64_t offset, std::string_view bytes);
    bool truncate(std::int64_t length);
    /// The bytes in place of the file's, with nothing behind them.
    bool replace(std::string_view bytes) {
        return write_at(0, bytes) && truncate(static_cast<std::int64_t>(bytes.size()));
    }

    void close();

private:
    bool set(std::int64_t start, std::int64_t length, short type);
    bool failed();

    int descriptor_ = -1;
    bool held_by_other_ = false;
    std::string error_;
};

}  // namespace platform
