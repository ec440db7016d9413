#include "platform/byte_locks.hpp"

#include <cstdint>

#include <gmock/gmock.h>

#include "platform/clock.hpp"
#include "support/files.hpp"

namespace platform {
namespace {

using qxeva::test::TempDirectory;

TEST(LockedFiles, WaitForAnotherOpeningNoLongerThanTheBound) {
    TempDirectory const directory;
    FakeClock const clock{1'000'000'000};
    LockedFile holder{directory.path("locks"), LockedFile::Open::kFileCreated};
    LockedFile waiter{directory.path("locks"), LockedFile::Open::kFileCreated};
    ASSERT_TRUE(holder.try_lock(7, 1, LockedFile::Kind::kExclusive));
    std::int64_t const start = now_ms();
    EXPECT_FALSE(waiter.lock(7, 1, LockedFile::Kind::kExclusive, kLongestLockWaitMs));
    EXPECT_TRUE(waiter.was_held_by_other());
    EXPECT_GE(now_ms() - start, kLongestLockWaitMs);
    EXPECT_LT(now_ms() - start, kLongestLockWaitMs + 100);
    EXPECT_TRUE(waiter.lock(9, 1, LockedFile::Kind::kExclusive, kLongestLockWaitMs)) << "another byte is free";
    holder.unlock(7, 1);
    EXPECT_TRUE(waiter.lock(7, 1, LockedFile::Kind::kExclusive, kLongestLockWaitMs));
    EXPECT_EQ(holder.count_others(0, 100), 2);
}

}  // namespace
}  // namespace platform
