// The time for which a run waits for other processes' locks, and the one loop that waits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

/// How long a run waits for locks that other processes hold, in all, in milliseconds of the platform clock.
inline constexpr std::int64_t kLongestLockWaitMs = 10'000;
/// The same bound in whole seconds, as messages give it.
inline constexpr long long kLongestLockWaitS = kLongestLockWaitMs / 1000;

/// One time for waiting, which every wait that is given it spends, so that a process which keeps several files locked
/// one after another holds up a run once, not at each file. Once it is spent, each wait tries once. Only the time spent
/// waiting counts, not the time between waits. It takes no memory, so that it may stand where a library is loaded.
class LockWait {
public:
    /// What one try of a wait found.
    enum class Try {
        kTaken,  ///< what was waited for is there
        kHeld,   ///< another process holds it: try again while time is left
        kOver,   ///< no use trying again
    };

    explicit LockWait(std::int64_t longest_ms = kLongestLockWaitMs) noexcept
        : left_ms_{longest_ms > 0 ? longest_ms : 0} {}

    /// Tries, and again every few milliseconds while `attempt` finds the lock held and time is left. What the last try
    /// found.
    Try wait(std::function<Try()> const& attempt);

    [[nodiscard]] std::int64_t left_ms() const { return left_ms_; }
    /// How long the last wait lasted, which a message gives as the time for which the file was kept locked.
    [[nodiscard]] std::int64_t last_wait_ms() const { return last_wait_ms_; }

private:
    std::int64_t left_ms_;
    std::int64_t last_wait_ms_ = 0;
};

/// The seconds of a wait as messages give them: whole ones bare ("10"), others to a tenth ("3.2").
std::string seconds_of(std::int64_t milliseconds);

}  // namespace platform
