/*
 * Tries the file functions on paths that could hang a reader, name a different file than they seem
 * to, or make a copy destroy its own source. The files are made in a temporary folder.
 */
#include "platform/files.hpp"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "platform/byte_locks.hpp"
#include "platform/paths.hpp"
#include "platform/text_file.hpp"
#include "support/files.hpp"

namespace platform {
namespace {

using qxeva::test::contents;
using qxeva::test::TempDirectory;

TEST(Files, OnlyRegularFilesAreRead) {
    TempDirectory const directory;
    ASSERT_EQ(::mkfifo(directory.path("pipe").c_str(), 0600), 0);
    // Reading a pipe without a writer can block, and /dev/zero has no end, so the kind of file has
    // to be settled before reading.
    for (auto const& path : {directory.path(), directory.path("pipe"), std::string{"/dev/zero"}, std::string{}}) {
        EXPECT_FALSE(read_file(path)) << path;
        if (!path.empty()) {
            EXPECT_FALSE(LockedFile(path, LockedFile::Open::kFileExisting).is_open()) << path;
        }
    }
}

TEST(Files, APathThatHoldsANulIsNoFileSinceTheSystemWouldReadAnotherOne) {
    TempDirectory const directory;
    std::string const path = directory.write("table", "kept");
    // The length 5 is needed: without it the string would end at its leading NUL and the path
    // would be plain `table`.
    std::string const with_nul = path + std::string{"\0.txt", 5};
    EXPECT_FALSE(read_file(with_nul));
    EXPECT_FALSE(TextReader::open_named(with_nul));
    EXPECT_EQ(named_path_on_disk(with_nul), "");
    EXPECT_STREQ(why_unreadable(with_nul), "its name holds a NUL character");
    EXPECT_FALSE(write_file(with_nul, "lost"));
    EXPECT_FALSE(remove_file(with_nul));
    EXPECT_EQ(contents(path), "kept");
}

TEST(Files, CopyOntoItselfKeepsTheContent) {
    TempDirectory const directory;
    auto const path = directory.write("report.txt", "text");
    // The target names the source in another letter case; emptying it before reading would lose
    // the text.
    EXPECT_TRUE(copy_file(path, directory.path("./REPORT.txt")));
    EXPECT_EQ(contents(path), "text");
}

}  // namespace
}  // namespace platform
