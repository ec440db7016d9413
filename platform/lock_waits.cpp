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

LockWait::LockWait(std::int64_t longest_ms)
    : spent_{std::make_shared<Spent>(Spent{std::max<std::int64_t>(0, longest_ms), 0})} {}

// The clock that the tries follow is the one that tests replace, so that a wait of seconds takes them none.
LockWait::Try LockWait::wait(std::function<Try()> const& attempt) {
    std::int64_t const started = now_ms();
    std::int64_t const until = started + spent_->left_ms;
    Try found = attempt();
    while (found == Try::kHeld && now_ms() < until) {
        sleep_ms(kRetryMs);
        found = attempt();
    }
    spent_->last_wait_ms = now_ms() - started;
    spent_->left_ms -= std::min(spent_->left_ms, spent_->last_wait_ms);
    return found;
}

std::int64_t LockWait::left_ms() const { return spent_->left_ms; }

std::int64_t LockWait::last_wait_ms() const { return spent_->last_wait_ms; }

std::string seconds_of(std::int64_t milliseconds) {
    std::int64_t const tenths = (milliseconds + kMsPerTenth / 2) / kMsPerTenth;
    if (tenths % kTenthsPerSecond == 0) return std::to_string(tenths / kTenthsPerSecond);
    return str_printf("%lld.%lld", static_cast<long long>(tenths / kTenthsPerSecond),
                      static_cast<long long>(tenths % kTenthsPerSecond));
}

}  // namespace platform
