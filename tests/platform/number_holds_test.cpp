/*
 * Checks that a number in a folder can be held by one holder at a time, across objects and across
 * processes. A hold shows as a lock on the byte of the lock file whose offset is the number, so
 * the tests also lock that file directly to play a foreign holder or a copying program. Child
 * processes cover what happens to a hold when its process is killed, and when a fork has copied
 * its descriptors.
 */
#include "platform/number_holds.hpp"

#include <array>
#include <csignal>

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "support/files.hpp"

namespace platform {
namespace {

using Outcome = NumberHold::Outcome;
using qxeva::test::TempDirectory;

/// A child process that runs `work`, tells the parent that it has, and waits to be killed.
class Child {
public:
    // The parent's read blocks until the child has reported, so the outcome of `work` is settled
    // before the test goes on. The child then pauses, which keeps its descriptors and the locks on
    // them alive until it is killed. If the pipe cannot be made, no child is started and did() is
    // false.
    template <typename Work>
    explicit Child(Work work) {
        std::array<int, 2> told{};
        if (::pipe(told.data()) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            char const done = work() ? 'y' : 'n';
            [[maybe_unused]] auto const written = ::write(told[1], &done, 1);
            ::pause();
            ::_exit(0);
        }
        [[maybe_unused]] auto const read = ::read(told[0], &done_, 1);
        ::close(told[0]);
        ::close(told[1]);
    }
    ~Child() { kill(); }
    Child(Child const&) = delete;
    Child& operator=(Child const&) = delete;

    [[nodiscard]] bool did() const { return done_ == 'y'; }
    void kill() {
        // A pid of 0 or -1 would send the signal to the whole process group or to every process
        // within reach. It also makes a second call harmless, as when the destructor follows an
        // explicit kill().
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    char done_ = 0;
};

TEST(NumberHolds, ExcludeEachOtherInTheirFolderUntilTheHoldEnds) {
    TempDirectory const folder;
    TempDirectory const other_folder;
    NumberHold first;
    NumberHold second;
    ASSERT_EQ(first.hold(folder.path(), 3), Outcome::kHeld);
    EXPECT_FALSE(first.others_hold());
    EXPECT_EQ(second.hold(folder.path(), 3), Outcome::kHeldByAnother);
    EXPECT_FALSE(second.holds());
    EXPECT_EQ(second.hold(other_folder.path(), 3), Outcome::kHeld) << "another folder, another number";
    // Taking another number moves the hold: `second` now counts in `folder`, where `first` holds
    // 3, so the two see each other.
    EXPECT_EQ(second.hold(folder.path(), 4), Outcome::kHeld);
    EXPECT_TRUE(first.others_hold());
    EXPECT_TRUE(second.others_hold());
    first.release();
    EXPECT_FALSE(second.others_hold());
    EXPECT_EQ(NumberHold{}.hold(folder.path(), 3), Outcome::kHeld);
}

TEST(NumberHolds, AreShownByTheirLockFileAndOutliveItsRemoval) {
    TempDirectory const folder;
    std::string const lock_file = folder.path(NumberHold::kLockFileName);
    LockedFile elsewhere{lock_file, LockedFile::Open::kFileCreated};  // as a hold of another machine on a share
    ASSERT_TRUE(elsewhere.try_lock(4, 1, LockedFile::Kind::kExclusive));
    EXPECT_EQ(NumberHold{}.hold(folder.path(), 4), Outcome::kHeldByAnother);
    elsewhere.close();

    NumberHold hold;
    ASSERT_EQ(hold.hold(folder.path(), 4), Outcome::kHeld);
    // A later hold finds no lock file and so no lock in it, yet it must still be turned away: the
    // hold cannot rest on that file alone.
    ASSERT_TRUE(remove_file(lock_file));
    EXPECT_EQ(NumberHold{}.hold(folder.path(), 4), Outcome::kHeldByAnother);
}

TEST(NumberHolds, SayWhyAFolderCannotHoldThem) {
    TempDirectory const directory;
    directory.write("file.txt", "");
    for (auto const& [folder, words] : {std::pair{directory.path("absent"), "No such file or directory"},
                                        std::pair{directory.path("file.txt"), "Not a directory"}}) {
        NumberHold hold;
        EXPECT_EQ(hold.hold(folder, 1), Outcome::kNoFolder);
        EXPECT_EQ(hold.error(), words);
        EXPECT_FALSE(hold.holds());
    }
}

TEST(NumberHolds, AreTakenBackFromAProcessThatEndsWithoutLettingGo) {
    TempDirectory const folder;
    // After the fork the child fills its own copy of this object; the parent's copy never holds
    // the number.
    NumberHold held_in_child;
    Child holder{[&] { return held_in_child.hold(folder.path(), 5) == Outcome::kHeld; }};
    ASSERT_TRUE(holder.did());
    EXPECT_EQ(NumberHold{}.hold(folder.path(), 5), Outcome::kHeldByAnother);
    // SIGKILL leaves the child no chance to release anything; the system drops its locks as it
    // ends, and kill() waits for that end before the next attempt.
    holder.kill();
    EXPECT_EQ(NumberHold{}.hold(folder.path(), 5), Outcome::kHeld);
}

TEST(NumberHolds, AreNotKeptByAChildOfTheHolder) {
    TempDirectory const folder;
    NumberHold hold;
    ASSERT_EQ(hold.hold(folder.path(), 5), Outcome::kHeld);
    // Locks that belong to an opening last until the last copy of its descriptor is closed, so
    // closing the parent's copy would not be enough: release() has to give up the lock itself.
    Child const child{[] { return true; }};  // lives on with copies of the parent's descriptors
    ASSERT_TRUE(child.did());
    hold.release();
    EXPECT_EQ(NumberHold{}.hold(folder.path(), 5), Outcome::kHeld);
}

/// A program that locks the whole lock file, as one that copies it does, is no holder of a number: it is waited for
/// up to the bound, and then named busy; a holder of one number is not waited for.
TEST(NumberHolds, WaitForAnotherProgramsLockOnTheirFileAndThenSayItIsBusy) {
    TempDirectory const folder;
    NumberHold holder;
    ASSERT_EQ(holder.hold(folder.path(), 4), Outcome::kHeld);
    NumberHold other;
    EXPECT_EQ(other.hold(folder.path(), 4), Outcome::kHeldByAnother);
    {
        LockedFile copier{folder.path(NumberHold::kLockFileName), LockedFile::Open::kFileCreated};
        ASSERT_TRUE(copier.try_lock(5, 0, LockedFile::Kind::kShared));  // all behind the holder's byte
        FakeClock const clock{1'000'000'000};
        std::int64_t const start = now_ms();
        EXPECT_EQ(other.hold(folder.path(), 5), Outcome::kBusy);
        // The wait is measured on the fake clock, so it can be compared exactly.
        EXPECT_EQ(now_ms() - start, kLongestLockWaitMs);
        EXPECT_FALSE(other.holds());
    }
    EXPECT_EQ(other.hold(folder.path(), 5), Outcome::kHeld) << "once the program has let go";
    EXPECT_TRUE(holder.others_hold());
}

}  // namespace
}  // namespace platform
