// Numbers that processes hold apart in the folder that they name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_locks.hpp"

namespace platform {

/// One number held in a folder against every other hold of that number there, in this process or another. It is held
/// twice, and either shows it: by an exclusive lock on its byte of a lock file in the folder, which a network share
/// keeps for all machines that use it, and by a shared lock on its byte of the folder itself, which no file that is
/// removed or replaced under the hold takes away. The system gives both back however the holder ends. Two holders
/// that take one number at the same instant where the file does not tell them apart may both find the other and both
/// let it go, but never may both keep it.
class NumberHold {
public:
    enum class Outcome {
        kHeld,
        kHeldByAnother,
        kNoFolder,  ///< the folder cannot be opened or locked; error() says why
        kBusy,      ///< another program kept a lock on the lock file in the number's way for the whole bound
    };

    /// The lock file's name, which holds no data.
    static constexpr char const* kLockFileName = "DiaSessions.lck";

    /// Holds the number, which is 0 or more, in the folder, which must exist. A lock on the lock file that reaches
    /// beyond the bytes of the numbers is no holder's: it is waited for while the wait has time left.
    Outcome hold(std::string_view folder, std::int32_t number, LockWait& wait);
    Outcome hold(std::string_view folder, std::int32_t number) {
        LockWait wait;
        return hold(folder, number, wait);
    }
    /// Whether another hold of the folder holds a number, or another program locks the numbers' bytes.
    [[nodiscard]] bool others_hold() const;
    void release();

    [[nodiscard]] bool holds() const { return folder_.is_open(); }
    /// The number held, or the one tried last.
    [[nodiscard]] std::int32_t number() const { return number_; }
    /// The system's words for the last failure of kNoFolder.
    [[nodiscard]] std::string const& error() const { return error_; }
    /// Why the lock file could not be opened, when the last hold is held by the folder's lock alone.
    [[nodiscard]] std::string const& lock_file_error() const { return lock_file_error_; }

private:
    LockedFile file_;
    LockedFile folder_;
    std::int32_t number_ = 0;
    std::string error_;
    std::string lock_file_error_;
};

}  // namespace platform
