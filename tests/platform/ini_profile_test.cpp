/*
 * Drives the INI reader and writer through real files in a temporary folder: how keys are looked
 * up, what a write leaves untouched, and how the encoding is kept. A write works on the file as it
 * stands on disk at that moment, so processes that share the file keep one another's keys. The
 * later tests lock the file through a second opening and measure on a fake clock how long a
 * profile waits before it reports that it is busy; repeated calls draw on one allowance of waiting
 * time.
 */
#include "platform/ini_profile.hpp"

#include <string>

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/byte_locks.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "support/files.hpp"

namespace platform {
namespace {

using qxeva::test::contents;
using qxeva::test::TempDirectory;

TEST(IniProfile, FindsTheFirstKeyWhateverItsCase) {
    TempDirectory const directory;
    // The second [one] section is not looked into, so `later` gives the default -1, and key=2
    // loses to the line above it. Spaces, quotes and the carriage return around the value are
    // dropped, which leaves `1 x`, and get_int takes its leading digits.
    IniProfile const profile{directory.write("a.ini", "[ One ]\n; Key=0\n KEY = \"1 x\" \r\nkey=2\n[one]\nlater=3\n")};
    EXPECT_EQ(profile.get_string("ONE", "Key"), "1 x");
    EXPECT_EQ(profile.get_int("one", "key", 0), 1);
    EXPECT_EQ(profile.get_int("one", "later", -1), -1);
}

TEST(IniProfile, WritingKeepsTheOtherLines) {
    TempDirectory const directory;
    IniProfile profile{directory.write("a.ini", "; top\n[A]\nKey=long value\n\n; about B\n[B]\nKey=2")};
    EXPECT_TRUE(profile.write("a", "KEY", "1"));
    // A new key goes in behind the last key of its section and ahead of the blank line, so that
    // the comment about B stays with [B]. The file's last line has no line end and gets one before
    // [C] is appended.
    EXPECT_TRUE(profile.write("A", "New", "x"));
    EXPECT_TRUE(profile.write("C", "Key", "3"));
    // The line break would turn the rest of the value into a section header of its own, so the
    // write is refused and the file stays as it was.
    EXPECT_FALSE(profile.write("C", "Key", "3\n[A]"));
    EXPECT_EQ(contents(profile.path()), "; top\n[A]\nKey=1\nNew=x\n\n; about B\n[B]\nKey=2\n[C]\nKey=3\n");
    EXPECT_EQ(profile.get_int("C", "Key", 0), 3);

    // UTF-16 is read as Windows-1252 and written back as UTF-16 in its byte order, a UTF-8 file behind its byte order
    // mark with the mark; of one that cannot be read, no line is lost to a write.
    auto const utf16 = [](std::u16string_view text, bool little = true) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t const c : text) {
            // Splitting by arithmetic makes the bytes independent of the machine's byte order:
            // U+20AC gives AC 20 in little endian and 20 AC in big endian.
            auto const low = static_cast<char>(c & 0xFF);
            auto const high = static_cast<char>(c >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    auto const wide = [&](std::string_view ascii) { return utf16(std::u16string(ascii.begin(), ascii.end())); };
    IniProfile unicode{directory.write("unicode.ini", utf16(u"[A]\r\nKey=1\r\nName=M\u00FC\u20AC\r\n"))};
    EXPECT_TRUE(unicode.was_read());
    EXPECT_EQ(unicode.get_int("a", "key", 0), 1);
    EXPECT_EQ(unicode.get_string("a", "name"), "M\xFC\x80");
    EXPECT_TRUE(unicode.write("A", "Key", "2"));
    EXPECT_EQ(contents(unicode.path()), utf16(u"[A]\r\nKey=2\r\nName=M\u00FC\u20AC\r\n"));
    IniProfile big_endian{directory.write("big.ini", utf16(u"[A]\nKey=1\n", false))};
    EXPECT_TRUE(big_endian.write("A", "Key", "2"));
    EXPECT_EQ(contents(big_endian.path()), utf16(u"[A]\nKey=2\n", false));
    IniProfile marked{directory.write("marked.ini", "\xEF\xBB\xBF[A]\nKey=1\n")};
    EXPECT_TRUE(marked.write("A", "Key", "2"));
    EXPECT_EQ(contents(marked.path()), "\xEF\xBB\xBF[A]\nKey=2\n");
    // The added code unit has no counterpart in Windows-1252, so the whole file counts as unread
    // and a write is refused rather than losing that character.
    std::string const unfit = wide("[A]\r\nKey=1\r\n") + std::string{"\x00\x4E", 2};  // U+4E00
    IniProfile chinese{directory.write("chinese.ini", unfit)};
    EXPECT_FALSE(chinese.was_read());
    EXPECT_FALSE(chinese.write("A", "Key", "2"));
    EXPECT_EQ(contents(chinese.path()), unfit);
}

/// An update decides on the file as another process left it, and the profile then holds the file, changed or not.
TEST(IniProfile, AnUpdateHoldsTheFileAsItLeftIt) {
    TempDirectory const directory;
    std::string const path = directory.write("a.ini", "[A]\nKey=1\n");
    IniProfile profile{path};
    ASSERT_TRUE(write_file(path, "[A]\nKey=2\nstray\n"));
    auto const unchanged = [](IniProfile const& now) {
        EXPECT_EQ(now.get_int("A", "Key", 0), 2);
        return IniProfile::Changes{};
    };
    EXPECT_TRUE(profile.update("A", unchanged));
    EXPECT_EQ(profile.get_int("A", "Key", 0), 2);
    EXPECT_EQ(profile.text(), "[A]\nKey=2\nstray\n");
    // `stray` has no equals sign, so it is listed as unread but kept in the file; the key added
    // below goes in ahead of it.
    EXPECT_EQ(profile.unread().size(), 1U);
    EXPECT_TRUE(profile.update("A", [](IniProfile const&) { return IniProfile::Changes{{"New", "3"}}; }));
    EXPECT_EQ(profile.get_int("A", "New", 0), 3);
    EXPECT_EQ(contents(path), "[A]\nKey=2\nNew=3\nstray\n");
}

TEST(IniProfile, ProcessesThatWriteAtOnceLoseNoKey) {
    constexpr int kProcesses = 4;
    constexpr int kKeys = 20;
    TempDirectory const directory;
    IniProfile profile{directory.path("shared.ini")};
    for (int process = 0; process < kProcesses; ++process) {
        // The parent goes on to the next fork. The child writes twenty keys of its own, process 2
        // those from 40 to 59, and leaves by _exit, which runs no destructors of objects copied
        // from the parent.
        if (::fork() != 0) continue;
        for (int key = 0; key < kKeys; ++key) profile.write("S", std::to_string(process * kKeys + key), "1");
        ::_exit(0);
    }
    // wait gives -1 once no child is left, so the reload comes after the last write.
    while (::wait(nullptr) > 0) {
    }
    profile.reload();
    for (int key = 0; key < kProcesses * kKeys; ++key) EXPECT_TRUE(profile.find("S", std::to_string(key))) << key;
}

/// Another process keeps the whole file locked, as a writer of the file does while it writes. A profile waits for it
/// once: a run that writes a key again and again is not held up at each.
TEST(IniProfile, WaitsForAnotherProcessNoLongerThanTheBoundInAllAndSaysSo) {
    TempDirectory const directory;
    std::string const path = directory.write("a.ini", "[A]\nKey=1\n");
    for (auto const kind : {LockedFile::Kind::kShared, LockedFile::Kind::kExclusive}) {
        SCOPED_TRACE(kind == LockedFile::Kind::kShared ? "read by another" : "written by another");
        IniProfile profile{path};
        LockedFile other{path, LockedFile::Open::kFileCreated};
        ASSERT_TRUE(other.try_lock(0, 0, kind));
        FakeClock const clock{1'000'000'000};
        std::int64_t const start = now_ms();
        EXPECT_FALSE(profile.write("A", "Key", "2"));
        EXPECT_TRUE(profile.busy());
        EXPECT_EQ(profile.error(), "other processes have kept it locked for 10 s");
        EXPECT_GE(now_ms() - start, kLongestLockWaitMs);
        EXPECT_LT(now_ms() - start, kLongestLockWaitMs + 100);

        for (int again = 0; again < 3; ++again) {
            profile.reload();
            EXPECT_EQ(profile.busy(), kind == LockedFile::Kind::kExclusive) << "readers share the file";
            EXPECT_EQ(profile.get_int("A", "Key", 0), 1) << "what was read stays";
            EXPECT_FALSE(profile.write("A", "Key", "3"));
            EXPECT_TRUE(profile.busy());
        }
        EXPECT_LT(now_ms() - start, kLongestLockWaitMs + 100) << "the time was spent on the first wait";

        other.close();
        EXPECT_TRUE(profile.write("A", "Key", "2")) << "a lock that is free is taken without a wait";
        EXPECT_FALSE(profile.busy());
        EXPECT_EQ(contents(path), "[A]\nKey=2\n");
        // Puts back Key=1, which the next round expects to read.
        ASSERT_TRUE(platform::write_file(path, "[A]\nKey=1\n"));
    }
}

/// A wait that shares its time with earlier ones waits for what is left of it, and the error gives that time.
TEST(IniProfile, SaysHowLongItWaitedForAnotherProcess) {
    TempDirectory const directory;
    std::string const path = directory.write("a.ini", "[A]\nKey=1\n");
    // The failed write uses up the 3200 ms, so the reload after it has 0 ms left to wait.
    LockWait wait{3200};
    IniProfile profile{path, wait};
    LockedFile other{path, LockedFile::Open::kFileCreated};
    ASSERT_TRUE(other.try_lock(0, 0, LockedFile::Kind::kExclusive));
    FakeClock const clock{1'000'000'000};
    EXPECT_FALSE(profile.write("A", "Key", "2"));
    EXPECT_EQ(profile.error(), "other processes have kept it locked for 3.2 s");
    profile.reload();
    EXPECT_EQ(profile.error(), "other processes have kept it locked for 0 s")
        << "once the time is spent, it tries once";
}

}  // namespace
}  // namespace platform
