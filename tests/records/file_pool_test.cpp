/*
 * Runs a pool that keeps two files open through opening, eviction, reopening, replacement and
 * removal, and compares status codes and the bytes on disk. A handle outlives the closing of its
 * file, so the tests fetch the file from the pool before they use it.
 */
#include "records/file_pool.hpp"

#include <gtest/gtest.h>

#include "platform/paths.hpp"
#include "records/status_codes.hpp"
#include "support/files.hpp"

namespace qxeva {
namespace {

using Mode = FilePool::Mode;

class Pool : public ::testing::Test {
protected:
    void SetUp() override { platform::set_current_directory(directory.path()); }

    platform::File& file_of(FilePool::Handle handle) {
        platform::File* file = nullptr;
        EXPECT_EQ(pool.get(handle, file), kOk);
        return *file;
    }

    test::TempDirectory directory;
    FilePool pool{2};
    FilePool::Handle a{}, b{}, c{};
};

TEST_F(Pool, TheFileUsedLongestAgoIsClosedAndGoesOnWhereItWas) {
    ASSERT_EQ(pool.open("a", Mode::kCreateBinary, a), kOk);
    ASSERT_EQ(pool.open("b", Mode::kCreateText, b), kOk);
    file_of(b).write("one ");
    file_of(a).write("buffered");
    // The write to b came before the one to a, so b is closed here and its text reaches the disk,
    // while a stays open with its text still buffered.
    ASSERT_EQ(pool.open("c", Mode::kCreateBinary, c), kOk);
    EXPECT_EQ(test::contents("b"), "one ");
    EXPECT_EQ(test::contents("a"), "");

    file_of(b).write("two");
    EXPECT_EQ(pool.remove(b), kOk);
    EXPECT_EQ(test::contents("b"), "one two");
    EXPECT_EQ(pool.remove(b), kPoolUnknownEntry);
    EXPECT_EQ(pool.close_all(), kPoolWasNotEmpty);
    EXPECT_EQ(pool.close_all(), kOk);
}

TEST_F(Pool, AFileIsInThePoolOnceAndCanBeReplaced) {
    directory.write("a", "old");
    ASSERT_EQ(pool.open("a", Mode::kReadBinary, a), kOk);
    // The working directory makes this the same file as "a", and letter case does not tell them
    // apart.
    EXPECT_EQ(pool.open(directory.path("A"), Mode::kCreateBinary, b), kPoolDuplicatePath);
    EXPECT_EQ(pool.open("none", Mode::kUpdateText, b), kPoolFileNotOpened);
    EXPECT_EQ(pool.open(std::string(81, 'x'), Mode::kCreateText, b), kPoolPathTooLong);

    ASSERT_EQ(pool.replace(a, directory.write("other", "new")), kOk);
    EXPECT_EQ(file_of(a).read_rest(), "new");
    // The replacement has used up "other", so nothing is left to move.
    EXPECT_EQ(FilePool::move("other", "b"), kPoolRenameFailed);
}

}  // namespace
}  // namespace qxeva
