// Numbers that processes hold apart through one shared file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

/// One number held in a file that others share, which also notes the highest number that any holder has taken. A
/// number is held by a lock on a byte of the file that belongs to it. The system takes that lock back however the
/// holder ends, so a number is never left held by a process that is gone; and the lock belongs to the open file, so two
/// holds exclude each other also within one process. The number is held until the hold ends.
class NumberHold {
public:
    enum class Outcome {
        kHeld,
        kHeldByAnother,
        kNoFile,      ///< the file cannot be opened, locked, read or written; error() says why
        kUnreadable,  ///< the file notes no number that can be read
        kExhausted,   ///< the highest number noted is the largest there is
    };

    NumberHold() = default;
    ~NumberHold();
    NumberHold(NumberHold&& other) noexcept;
    NumberHold& operator=(NumberHold&& other) noexcept;
    NumberHold(NumberHold const&) = delete;
    NumberHold& operator=(NumberHold const&) = delete;

    /// Holds the number, which is 0 or more.
    Outcome hold(std::string_view path, std::int32_t number);
    /// Holds the lowest number above the highest noted (0 in a file that notes none yet) that nobody holds.
    Outcome hold_new(std::string_view path);
    /// Notes the number held as the highest, unless a higher one is noted already, and then does `also` before any
    /// other hold can note its number or ask whether it is alone. A number that is held and not noted is taken by no
    /// other hold_new() all the same.
    Outcome note(std::function<void()> const& also = {});
    /// Does `work` when no other hold of the file holds a number, and says whether it did. Meanwhile no other hold can
    /// note its number.
    bool when_alone(std::function<void()> const& work) const;

    [[nodiscard]] bool holds() const { return descriptor_ >= 0; }
    /// The number held, or the one that was asked for or tried last.
    [[nodiscard]] std::int32_t number() const { return number_; }
    /// The system's words for the last failure of kNoFile.
    [[nodiscard]] std::string const& error() const { return error_; }

private:
    bool open(std::string_view path);
    Outcome fail(Outcome outcome);
    /// Reads the highest number noted, 0 when none is, with the file's mutex held.
    Outcome read_highest(std::int32_t& highest);
    void release();

    int descriptor_ = -1;
    std::int32_t number_ = 0;
    std::string error_;
};

}  // namespace platform
