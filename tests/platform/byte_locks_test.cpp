#include "platform/byte_locks.hpp"

#include <cstdint>
#include <vector>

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

/// The system names one lock of a range, the first that it keeps, which is the first that was taken: the lock of byte 5
/// is taken first, so that the locks of 3 and 7 lie on either side of the one named.
TEST(LockedFiles, CountTheLocksOfOtherOpeningsOnBothSidesOfTheOneThatTheSystemNames) {
    TempDirectory const directory;
    std::string const path = directory.path("locks");
    std::vector<LockedFile> others;
    for (std::int64_t const byte : {5, 3, 7}) {
        ASSERT_TRUE(
            others.emplace_back(path, LockedFile::Open::kFileCreated).try_lock(byte, 1, LockedFile::Kind::kShared));
    }
    LockedFile const counter{path, LockedFile::Open::kFileCreated};
    struct Case {
        std::int64_t start;
        std::int64_t length;
        int count;
    };
    for (auto const [start, length, count] :
         {Case{0, 10, 3}, Case{3, 5, 3}, Case{4, 4, 2}, Case{0, 5, 1}, Case{8, 10, 0}}) {
        EXPECT_EQ(counter.count_others(start, length), count) << start << " + " << length;
    }
    EXPECT_EQ(others[0].count_others(0, 10), 2) << "its own lock is no other's";
}

}  // namespace
}  // namespace platform
