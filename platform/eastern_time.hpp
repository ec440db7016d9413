// The zone EST5EDT, worked out here because setting TZ would change the local time of the whole host.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

/// The broken-down time of some seconds since 1970.
std::tm eastern_time(std::int64_t seconds);

/// The reverse; fields out of their range carry over. The hour that autumn repeats is taken the first time, and the
/// hour that spring skips as standard time.
std::int64_t eastern_seconds(std::tm const& time);

}  // namespace platform
