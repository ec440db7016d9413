#include "platform/number_holds.hpp"

#include "platform/paths.hpp"

namespace platform {
namespace {

/// Behind the byte of every number. Holders lock single bytes of numbers only, so a lock here is another program's,
/// such as one that locks the whole file to copy it.
constexpr std::int64_t kBeyondNumbers = std::int64_t{1} << 31;

}  // namespace

NumberHold::Outcome NumberHold::hold(std::string_view folder, std::int32_t number, LockWait& wait) {
    using Kind = LockedFile::Kind;
    using Try = LockWait::Try;
    release();
    number_ = number;
    // Where the folder cannot take a file, its own lock holds the number alone.
    file_ = LockedFile{join_path(folder, kLockFileName), LockedFile::Open::kFileCreated};
    lock_file_error_ = file_.is_open() ? std::string{} : file_.error();
    bool holder = false;  // another hold has the number, rather than another program the file
    Try const found = !file_.is_open() ? Try::kTaken : wait.wait([&] {
        if (file_.try_lock(number, 1, Kind::kExclusive) || !file_.was_held_by_other()) return Try::kTaken;
        holder = !file_.held_by_other(kBeyondNumbers, 1);
        return holder ? Try::kOver : Try::kHeld;
    });
    if (found != Try::kTaken) {
        release();
        return holder ? Outcome::kHeldByAnother : Outcome::kBusy;
    }
    // Shared locks never conflict with each other, so the lock is taken first and then looked for beside it: of two
    // holders, the later at least finds the earlier.
    folder_ = LockedFile{folder, LockedFile::Open::kFolder};
    if (folder_.is_open() && folder_.try_lock(number, 1, Kind::kShared)) {
        if (!folder_.held_by_other(number, 1)) return Outcome::kHeld;
        release();
        return Outcome::kHeldByAnother;
    }
    error_ = folder_.error();
    release();
    return Outcome::kNoFolder;
}

bool NumberHold::others_hold() const {
    return folder_.held_by_other(0, 0) || file_.held_by_other(0, kBeyondNumbers + 1);
}

void NumberHold::release() {
    file_.close();
    folder_.close();
}

}  // namespace platform
