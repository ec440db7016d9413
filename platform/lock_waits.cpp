#include "platform/lock_waits.hpp"

#include <algorithm>

#include "platform/clock.hpp"
#include "platform/strings.hpp"

namespace platform {
namespace {

/// Between two tries of a lock that another process holds.
constexpr std::int64_t kRetryMs = 5;
constexpr std::int64_t kMsPerTenth = 100;
constexpr std::int64_t kTenthsPerSecond = 10;

}  // namespace

// The clock that the tries follow is the one that tests replace, so that a wait of seconds takes them none.
LockWait::Try LockWait::wait(std::function<Try()> const& attempt) {
    std::int64_t const started = now_ms();
    std::int64_t const until = started + left_ms_;
    Try found = attempt();
    while (found == Try::kHeld && now_ms() < until) {
        sleep_ms(kRetryMs);
        found = attempt();
    }
    last_wait_ms_ = now_ms() - started;
    left_ms_ -= std::min(left_ms_, last_wait_ms_);
    return found;
}

std::string seconds_of(std::int64_t milliseconds) {
    std::int64_t const tenths = (milliseconds + kMsPerTenth / 2) / kMsPerTenth;
    if (tenths % kTenthsPerSecond == 0) return std::to_string(tenths / kTenthsPerSecond);
    return str_printf("%lld.%lld", static_cast<long long>(tenths / kTenthsPerSecond),
                      static_cast<long long>(tenths % kTenthsPerSecond));
}

}  // namespace platform
