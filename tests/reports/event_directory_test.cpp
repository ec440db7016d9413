/*
 * Checks how entries are appended to Events.dir under the lock file Events.lck, using a temporary
 * directory, a fake clock and a captured message log. The cases cover the exact bytes, waiting for
 * a foreign lock, failures at each stage, and several processes appending at once. Most of them
 * also check what remains on disk, since a leftover lock or a lost entry would not show in the
 * status alone.
 */
#include "reports/xml/event_directory.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frame/status_codes.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "reports/status_codes.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

using namespace std::string_literals;

// The clock starts at 0 and stands in for real time, so a test can wait twelve seconds without
// delay and read the time waited from platform::now().
struct EventDirectory : testing::Test {
    std::vector<ZwydDirEntry> entries() const {
        std::vector<ZwydDirEntry> read;
        EXPECT_EQ(recfile_read_all(root.path("Events.dir"), read), kOk);
        return read;
    }
    bool is_locked() const { return platform::is_readable_file(root.path("Events.lck")); }

    platform::FakeClock clock{0};
    test::TempDirectory root;
    test::MessageLog log;
    ZwydDirEntry const entry{258, ZwydDirEntry::kHasFault, "Rep1", "Qx000258"};
};

TEST_F(EventDirectory, AppendsOneRecordWithoutWaiting) {
    ASSERT_EQ(update_event_directory(root.path(), entry), kOk);
    // A record is 24 bytes: the number 258 as 2 + 1 * 256 with the lowest byte first, the flags
    // 0x1000 likewise, then two texts of eight bytes, the shorter padded with zeros. The s suffix
    // keeps the embedded zeros in the string.
    EXPECT_EQ(test::contents(root.path("Events.dir")), "\2\1\0\0\0\x10\0\0Rep1\0\0\0\0Qx000258"s);
    EXPECT_FALSE(is_locked());
    EXPECT_EQ(platform::now(), 0);
    EXPECT_TRUE(log.all.empty());
}

TEST_F(EventDirectory, GoesPastAStaleLockAfterTwelveSeconds) {
    // This lock is a different file from Events.lck and nobody removes it here, so the update has
    // to give up waiting and append anyway.
    root.write("Events.ld", "");
    ASSERT_EQ(update_event_directory(root.path(), entry), kOk);
    EXPECT_THAT(log.codes(),
                testing::ElementsAre(kWaitingForExternalLock, kWaitingForExternalLock, kExternalLockIgnored));
    EXPECT_EQ(platform::now(), 12);
    EXPECT_THAT(entries(), testing::ElementsAre(entry));
}

TEST_F(EventDirectory, AFailureLeavesNoLockBehind) {
    // Opening /dev/full succeeds and writing to it fails with ENOSPC, so the failure comes after
    // the lock was taken.
    ASSERT_EQ(::symlink("/dev/full", root.path("Events.dir").c_str()), 0);
    EXPECT_EQ(update_event_directory(root.path(), entry), kRecfileNotAppended);
    EXPECT_FALSE(is_locked());
    EXPECT_EQ(update_event_directory(root.path("absent"), entry), kLockNotCreated);
}

TEST_F(EventDirectory, AFailureIsSaidWithTheFileAndTheSystemsCause) {
    // A directory in the lock's place cannot be opened for writing. It has to go again before the
    // second half, which must get past the lock to reach the append.
    ASSERT_TRUE(platform::make_directory(root.path("Events.lck")));
    EXPECT_EQ(update_event_directory(root.path(), entry), kLockNotCreated);
    EXPECT_THAT(log.details_of(kLockNotCreated),
                testing::ElementsAre(root.path("Events.lck") + ": " + std::strerror(EISDIR)));
    ASSERT_TRUE(platform::remove_empty_directory(root.path("Events.lck")));

    ASSERT_EQ(::symlink("/dev/full", root.path("Events.dir").c_str()), 0);
    log.clear();
    EXPECT_EQ(update_event_directory(root.path(), entry), kRecfileNotAppended);
    EXPECT_THAT(log.lines(), testing::HasSubstr(root.path("Events.dir") + ": " + std::strerror(ENOSPC)));
}

/// A folder that only grows, where files can be made and none removed: the entry is there, but the lock stays, which
/// is said as the home's files that cannot be written are, and not as a file that cannot be opened.
TEST_F(EventDirectory, ALockThatCannotBeRemovedIsSaidAsAFileOfTheHomeThatCannotBeWritten) {
    std::string const grows_only = "chattr +a '" + root.path() + "' 2>/dev/null";
    if (std::system(grows_only.c_str()) != 0)
        GTEST_SKIP() << "the file system or the user cannot make a folder grow only";
    Status const status = update_event_directory(root.path(), entry);
    // The attribute comes off before the result is checked, because nothing in the folder can be
    // deleted while it is set.
    ASSERT_EQ(std::system(("chattr -a '" + root.path() + "'").c_str()), 0);
    EXPECT_EQ(status, kHomeNotWritable);
    EXPECT_THAT(log.lines(), testing::HasSubstr(root.path("Events.lck") + ": " + std::strerror(EPERM)));
    EXPECT_THAT(entries(), testing::ElementsAre(entry));
}

TEST_F(EventDirectory, ProcessesThatAddAtOnceLoseNothing) {
    constexpr std::uint32_t kProcesses = 4;
    constexpr std::uint32_t kEntriesEach = 100;
    for (std::uint32_t process = 0; process < kProcesses; ++process) {
        // The parent goes on to start the next child; a child stays in the body and leaves through
        // _exit, which skips destructors, so it does not remove the directory the others still
        // use.
        if (::fork() != 0) continue;
        for (std::uint32_t i = 0; i < kEntriesEach; ++i) {
            // The numbers do not overlap: process 2 writes 200 to 299, for instance.
            if (update_event_directory(root.path(), {process * kEntriesEach + i}) != kOk) ::_exit(1);
        }
        ::_exit(0);
    }
    // wait returns -1 once no child is left. A status of 0 means the child exited normally with
    // every update successful.
    for (int status = 0; ::wait(&status) > 0;) EXPECT_EQ(status, 0);
    std::set<std::uint32_t> sessions;
    for (auto const& read : entries()) sessions.insert(read.session_number);
    // An overwritten or torn record would leave fewer than 400 distinct numbers.
    EXPECT_EQ(sessions.size(), kProcesses * kEntriesEach);
    EXPECT_FALSE(is_locked());
}

TEST_F(EventDirectory, WholeRecordsSurviveARoundTrip) {
    std::vector<ZwydDirEntry> read_back;
    ASSERT_EQ(recfile_read_all(test::source_path("fuzz/corpus/event_directory/two_entries"), read_back), kOk);
    ASSERT_EQ(recfile_write(root.path("Events.dir"), read_back), kOk);
    EXPECT_THAT(entries(), testing::ElementsAre(ZwydDirEntry{123, 0x1000, "Rep00123", "Qx000123"},
                                                ZwydDirEntry{7, 2, "", "Qx000007"}));
    // Creating over an existing file empties it: the two entries just written are gone.
    ASSERT_EQ(recfile_create(root.path("Events.dir")), kOk);
    EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace qxeva
