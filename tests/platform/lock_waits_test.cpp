#include "platform/lock_waits.hpp"

#include <cstdint>
#include <string>

#include <gmock/gmock.h>

namespace platform {
namespace {

/// Messages give a wait to the nearest tenth of a second, half a tenth rounded up, and whole seconds bare.
TEST(LockWaits, AreSaidInSecondsToTheNearestTenth) {
    struct Case {
        std::int64_t milliseconds;
        std::string seconds;
    };
    Case const cases[] = {
        {0, "0"},      {49, "0"},    {50, "0.1"},   {3149, "3.1"}, {3150, "3.2"},
        {9949, "9.9"}, {9950, "10"}, {10000, "10"}, {10049, "10"}, {12345, "12.3"},
    };
    for (Case const& c : cases) EXPECT_EQ(seconds_of(c.milliseconds), c.seconds) << c.milliseconds << " ms";
}

}  // namespace
}  // namespace platform
