// Numbers that processes hold apart in the folder that they name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_locks.hpp"

namespace platform {

/// One number held in a folder against every other hold of that number there, in this process or another. The hold is
/// a shared lock on the folder's byte of the number, which the system takes back however the holder ends; it rests on
/// the folder alone, so no file of it can be removed or replaced under the hold. Two holders that take one number at
/// the same instant may both find the other and both let it go, but never may both keep it.
class NumberHold {
public:
    enum class Outcome {
        kHeld,
        kHeldByAnother,
        kNoFolder,  ///< the folder cannot be opened or locked; error() says why
    };

    /// Holds the number, which is 0 or more, in the folder, which must exist.
    Outcome hold(std::string_view folder, std::int32_t number);
    /// Whether another hold of the folder holds a number.
    [[nodiscard]] bool others_hold() const;
    void release() { folder_.close(); }

    [[nodiscard]] bool holds() const { return folder_.is_open(); }
    /// The number held, or the one tried last.
    [[nodiscard]] std::int32_t number() const { return number_; }
    /// The system's words for the last failure of kNoFolder.
    [[nodiscard]] std::string const& error() const { return error_; }

private:
    LockedFile folder_;
    std::int32_t number_ = 0;
    std::string error_;
};

}  // namespace platform
