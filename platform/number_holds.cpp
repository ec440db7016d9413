#include "platform/number_holds.hpp"

namespace platform {

NumberHold::Outcome NumberHold::hold(std::string_view folder, std::int32_t number) {
    number_ = number;
    folder_ = LockedFile{folder, LockedFile::Open::kFolder};
    // Shared locks never conflict with each other, so the lock is taken first and then looked for beside it: of two
    // holders, the later at least finds the earlier.
    if (folder_.is_open() && folder_.try_lock(number, 1, LockedFile::Kind::kShared)) {
        if (!folder_.held_by_other(number, 1)) return Outcome::kHeld;
        release();
        return Outcome::kHeldByAnother;
    }
    error_ = folder_.error();
    release();
    return Outcome::kNoFolder;
}

bool NumberHold::others_hold() const { return folder_.held_by_other(0, 0); }

}  // namespace platform
