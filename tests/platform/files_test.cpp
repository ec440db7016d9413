#include "platform/files.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "platform/bytes.hpp"
#include "platform/clock.hpp"
#include "platform/ini_profile.hpp"
#include "platform/paths.hpp"
#include "platform/strings.hpp"
#include "platform/text_file.hpp"
#include "support/files.hpp"
#include "support/loop_volume.hpp"

namespace platform {
namespace {

using qxeva::test::contents;
using qxeva::test::LoopVolume;
using qxeva::test::TempDirectory;
using testing::ElementsAre;

std::vector<std::string> lines_of(std::string text, std::size_t limit = std::string::npos) {
    TextReader reader{std::move(text)};
    std::vector<std::string> lines;
    while (auto const line = reader.next_line(limit)) lines.emplace_back(*line);
    return lines;
}

TEST(Paths, SplitAtEitherSlash) {
    auto const parts = split_path("C:\\records/2026.06\\e01.A.cfg");
    EXPECT_THAT((std::array{parts.drive, parts.directory, parts.name, parts.extension}),
                ElementsAre("C:", "\\records/2026.06\\", "e01.A", ".cfg"));
    EXPECT_EQ(with_extension("a.b\\record", "dat"), "a.b\\record.dat");
    EXPECT_EQ(with_extension("C:record", "dat"), "C:record.dat") << "a drive without a folder gains no separator";
    EXPECT_EQ(parent_directory("/host"), "/");
    EXPECT_EQ(absolute_path("Out\\x", "/host/"), "/host/Out/x");
    for (char const* path : {"/a", "\\\\server\\share", "D:\\Out"}) EXPECT_TRUE(is_absolute(path)) << path;
}

TEST(Paths, AreFoundInAnyLetterCaseButAsSpelledFirst) {
    TempDirectory const directory;
    directory.write("Data/x.cfg", "lower");
    EXPECT_EQ(read_file(directory.path() + "\\DATA\\x.CFG"), "lower");
    directory.write("Data/y.cfg", "lower");
    std::fclose(std::fopen(directory.path("Data/y.CFG").c_str(), "w"));
    EXPECT_EQ(read_file(directory.path("Data/y.CFG")), "");
    EXPECT_EQ(read_file(directory.path("Data/y.cfg")), "lower");
}

TEST(Paths, TakeABackslashAsPartOfANameThatExistsAndAsAFolderOnlyElsewhere) {
    TempDirectory const directory;
    directory.write("Data/x.cfg", "in the folder");
    directory.write("Data/y.cfg", "in the folder");
    std::string const root = directory.path() + '/';
    std::ofstream{root + "Data\\x.cfg"} << "named so";
    EXPECT_EQ(read_file(root + "Data\\x.cfg"), "named so");
    EXPECT_EQ(read_file(root + "DATA\\X.CFG"), "named so") << "in another letter case";
    EXPECT_EQ(read_file(root + "Data\\y.cfg"), "in the folder") << "as a path of another system";
    EXPECT_EQ(read_file(root + "DATA\\Y.CFG"), "in the folder");
    EXPECT_EQ(absolute_host_path("a\\b"), current_directory() + "/a\\b");
}

TEST(Paths, AFileBesideAnotherIsFoundInTheSpellingOfItsNameFirst) {
    EXPECT_EQ(sibling_path("a.b/rec.cfg", ".DAT"), "a.b/rec.dat");
    EXPECT_EQ(sibling_path("rec.Cf", "INF"), "rec.Inf");
    EXPECT_EQ(sibling_path("rec", ".DAT"), "rec.DAT");
    struct {
        std::vector<char const*> on_disk;
        char const* asked;
        char const* found;
    } const cases[] = {
        {{"rec.dat", "rec.DAT", "REC.dat"}, "rec.cfg", "rec.dat"},
        {{"rec.DAT", "REC.dat", "Rec.dat"}, "rec.cfg", "rec.DAT"},
        {{"REC.dat"}, "rec.cfg", "REC.dat"},
        {{"Rec.dat", "REC.dat"}, "rec.cfg", ""},
        {{"rec.dat", "rec.DAT"}, "rec.CFG", "rec.DAT"},
        {{"REC.cfg"}, "rec.cfg", ""},
    };
    for (auto const& [on_disk, asked, found] : cases) {
        TempDirectory const directory;
        for (char const* name : on_disk) directory.copy_in(join_path("Folder", name), name);
        std::string const expected = *found != '\0' ? directory.path(join_path("Folder", found)) : "";
        EXPECT_EQ(host_sibling_on_disk(directory.path(join_path("FOLDER", asked)), ".DAT"), expected) << asked;
        if (on_disk.size() == 1) {
            EXPECT_EQ(host_path_on_disk(directory.path("folder/REC.DAT")), expected) << "the only other spelling";
        }
    }
}

/// How the directories keep their times: as the disk does, or as a file system that counts whole seconds or two.
enum class Stamps { kDisk, kWholeSeconds, kTwoSeconds };

/// A file system whose stamps count whole seconds or two, on any disk. A directory takes the time of a clock that the
/// test moves on when it changes, in whole ticks, and a folder made again gets the inode number of the one that it
/// replaces, as ext4 often gives it.
class CoarseStamps {
public:
    explicit CoarseStamps(std::int64_t tick_s)
        : tick_ns_{tick_s * kNsPerSecond}, fake_{[this](char const* directory, struct stat& status) {
              return this->status(directory, status);
          }} {}

    void later(double seconds) { sleep_ms(std::llround(seconds * kMsPerSecond)); }
    /// Shortly after the start of a tick of both clocks.
    void start_tick() { sleep_ms((now_ms() / kTwoSecondsMs + 1) * kTwoSecondsMs + kMsPerSecond / 20 - now_ms()); }
    /// Another program changed the directory.
    void changed(std::string const& directory) { known_[key_of(directory)].changed_at = tick_now(); }

private:
    static constexpr std::int64_t kNsPerSecond = 1'000'000'000;
    static constexpr std::int64_t kMsPerSecond = 1000;
    static constexpr std::int64_t kTwoSecondsMs = 2 * kMsPerSecond;

    struct Known {
        std::tuple<ino_t, std::int64_t, std::int64_t, off_t, nlink_t> on_disk;
        std::int64_t changed_at = 0;
    };

    static std::string key_of(std::string const& directory) {
        return std::filesystem::path{directory}.lexically_normal().string();
    }
    [[nodiscard]] std::int64_t tick_now() const { return now_ns() / tick_ns_ * tick_ns_; }

    int status(char const* directory, struct stat& status) {
        if (::stat(directory, &status) != 0) return -1;
        std::string const key = key_of(directory);
        auto const on_disk =
            std::tuple{status.st_ino, status.st_ctim.tv_sec * kNsPerSecond + status.st_ctim.tv_nsec,
                       status.st_mtim.tv_sec * kNsPerSecond + status.st_mtim.tv_nsec, status.st_size, status.st_nlink};
        auto [known, added] = known_.try_emplace(key);
        if (added || known->second.on_disk != on_disk) known->second = {on_disk, tick_now()};
        status.st_ino = std::hash<std::string>{}(key);
        status.st_ctim = status.st_mtim = {known->second.changed_at / kNsPerSecond, 0};
        return 0;
    }

    std::int64_t const tick_ns_;
    // Behind the real clock, so that a lookup that read the real clock would take every listing as settled.
    FakeClock const clock_{1'000'000'000};
    std::map<std::string, Known> known_;
    FakeStamps const fake_;
};

/// A directory that holds a number of report folders besides what a test puts there, with the disk's stamps or coarse
/// ones. Beside 2000 folders a name of few letters is looked for by trying its spellings, until that has
/// cost as much as reading the directory; beside none, and for a long name, the directory is read.
class Crowded : public testing::TestWithParam<std::tuple<int, Stamps>> {
protected:
    Crowded() {
        auto const stamps = std::get<Stamps>(GetParam());
        if (stamps != Stamps::kDisk) coarse_.emplace(stamps == Stamps::kWholeSeconds ? 1 : 2);
        for (int i = 0; i < std::get<int>(GetParam()); ++i)
            std::filesystem::create_directory(directory.path(str_printf("Rep%05d", i)));
    }

    /// Made or removed by another program, not through this library, with the folders that it needs.
    void make(std::string_view name, std::string_view bytes = "") {
        std::filesystem::create_directories(parent_directory(path(name)));
        std::ofstream{path(name), std::ios::binary} << bytes;
        changed(name);
    }
    void remove(std::string_view name) {
        std::filesystem::remove_all(path(name));
        changed(name);
    }

    /// Time passes where the stamps are coarse; on the disk, the next steps follow at once.
    void later(double seconds) {
        if (coarse_) coarse_->later(seconds);
    }
    void start_tick() {
        if (coarse_) coarse_->start_tick();
    }

    [[nodiscard]] std::string path(std::string_view name) const { return directory.path(name); }

    TempDirectory const directory;

private:
    /// The folders of the entry, up to the test's directory, may have changed.
    void changed(std::string_view name) {
        for (std::string folder = parent_directory(path(name)); coarse_ && folder.starts_with(directory.path());
             folder = parent_directory(folder)) {
            coarse_->changed(folder);
        }
    }

    std::optional<CoarseStamps> coarse_;
};

TEST_P(Crowded, OfSeveralSpellingsTheFirstInByteOrderIsFound) {
    make("qx01.TXT", "third");
    make("QX01.TXT", "first");
    make("Qx01.TXT", "second");
    make("Qx000001_Loop_Impedances.html", "long");
    EXPECT_EQ(read_file(path("Qx01.txt")), "first");
    EXPECT_EQ(read_file(path("QX000001_LOOP_IMPEDANCES.HTML")), "long");
    EXPECT_EQ(read_file(path("Events.ld")), std::nullopt);
}

TEST_P(Crowded, WhatAnotherProgramMakesOrRemovesIsSeenAtOnce) {
    for (auto const& [made, asked] :
         {std::pair{"EVENTS.LD", "Events.ld"}, std::pair{"QX000001_MONITORING.HTML", "Qx000001_monitoring.html"}}) {
        EXPECT_FALSE(is_readable_file(path(asked))) << asked;
        make(made);
        EXPECT_TRUE(is_readable_file(path(asked))) << asked;
        remove(made);
        EXPECT_FALSE(is_readable_file(path(asked))) << asked;
    }
}

TEST_P(Crowded, WhatThisLibraryMakesOrRemovesIsSeenInAnyLetterCase) {
    ASSERT_TRUE(write_file(path("Qx000002_Summary.html"), "own"));
    EXPECT_EQ(read_file(path("QX000002_SUMMARY.HTML")), "own");
    ASSERT_TRUE(rename_file(path("qx000002_summary.html"), path("Qx000003_Summary.html")));
    EXPECT_EQ(read_file(path("QX000002_SUMMARY.HTML")), std::nullopt);
    EXPECT_EQ(read_file(path("qx000003_summary.HTML")), "own");
    ASSERT_TRUE(remove_file(path("QX000003_summary.html")));
    EXPECT_FALSE(is_readable_file(path("Qx000003_Summary.html")));

    ASSERT_TRUE(make_directory(path("Rep99999")));
    EXPECT_TRUE(make_directory(path("REP99999")));
    EXPECT_TRUE(write_file(path("rep99999/Qx099999.txt"), "in the folder"));
    EXPECT_EQ(contents(path("Rep99999/Qx099999.txt")), "in the folder");
}

/// Each record is copied in within the tick of the stamp that its folder had at the last lookup there. That lookup
/// comes while the second of the folder's last change lasts, and after it, which two-second stamps count as one tick.
TEST_P(Crowded, ARecordCopiedInWithinTheTickOfTheLastLookupIsFoundThenAndLater) {
    for (double const after_change : {0.6, 1.3}) {
        start_tick();
        make("E1.CFG", "first");
        later(after_change);
        EXPECT_EQ(read_file(path("e1.cfg")), "first");
        later(0.1);
        make("E2.CFG", "second");
        EXPECT_EQ(read_file(path("e2.cfg")), "second") << after_change;
        later(1);
        EXPECT_EQ(read_file(path("E2.cfg")), "second") << after_change;
        remove("E1.CFG");
        remove("E2.CFG");
    }
}

TEST_P(Crowded, TheRecordOfAFolderReplacedWithinTheSecondIsFound) {
    start_tick();
    make("Rec/A.CFG", "old");
    later(0.6);
    EXPECT_EQ(read_file(path("Rec/a.cfg")), "old");
    later(0.1);
    remove("Rec");
    make("Rec/B.CFG", "new");
    EXPECT_EQ(read_file(path("rec/b.cfg")), "new");
    EXPECT_EQ(read_file(path("Rec/a.cfg")), std::nullopt);
}

TEST_P(Crowded, ARecordRemovedWithinTheSecondIsNotFound) {
    start_tick();
    make("E1.CFG", "upper");
    make("e1.cfg", "lower");
    later(0.6);
    EXPECT_EQ(read_file(path("E1.cfg")), "upper");
    later(0.1);
    remove("E1.CFG");
    EXPECT_EQ(read_file(path("E1.cfg")), "lower");
    remove("e1.cfg");
    EXPECT_EQ(path_on_disk(path("E1.cfg")), path("E1.cfg"));
}

std::string name_of(testing::TestParamInfo<Crowded::ParamType> const& case_info) {
    constexpr std::array kStamps = {"DiskStamps", "WholeSecondStamps", "TwoSecondStamps"};
    auto const [entries, stamps] = case_info.param;
    return str_printf("%dEntries%s", entries, kStamps.at(static_cast<std::size_t>(stamps)));
}

INSTANTIATE_TEST_SUITE_P(Paths, Crowded,
                         testing::Combine(testing::Values(0, 2000),
                                          testing::Values(Stamps::kDisk, Stamps::kWholeSeconds, Stamps::kTwoSeconds)),
                         name_of);

/// Waits for the start of the next second of the system's clock, by which the file system's stamps count.
void wait_for_the_next_second() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    constexpr long kNsPerSecond = 1'000'000'000;
    constexpr long kMargin = 5'000'000;
    timespec const wait{0, kNsPerSecond - now.tv_nsec + kMargin};
    ::nanosleep(&wait, nullptr);
}

/// The steps of the stamps made above, on a file system that gives directories whole-second stamps itself: ext4 with
/// 128-byte inodes, which often also gives a folder made again the inode number of the one that it replaces.
TEST(Paths, OnExt4WithWholeSecondStampsEveryRecordIsFound) {
    LoopVolume const volume{{"-I", "128"}, 8};
    if (!volume.refusal().empty()) GTEST_SKIP() << "no ext4 volume of its own: " << volume.refusal();
    auto const path = [&volume](std::string_view name) { return join_path(volume.path(), name); };
    auto const copy_in = [&path](std::string_view name, std::string_view bytes) {
        std::filesystem::create_directories(parent_directory(path(name)));
        std::ofstream{path(name), std::ios::binary} << bytes;
    };
    wait_for_the_next_second();
    copy_in("Records/E1.CFG", "first");
    EXPECT_EQ(read_file(path("Records/e1.cfg")), "first");
    copy_in("Records/E2.CFG", "second");
    EXPECT_EQ(read_file(path("Records/e2.cfg")), "second");

    copy_in("Replaced/A.CFG", "old");
    EXPECT_EQ(read_file(path("Replaced/a.cfg")), "old");
    std::filesystem::remove_all(path("Replaced"));
    copy_in("Replaced/B.CFG", "new");
    EXPECT_EQ(read_file(path("Replaced/b.cfg")), "new");
    EXPECT_EQ(read_file(path("Replaced/a.cfg")), std::nullopt);

    constexpr timespec kSecond{1, 0};
    ::nanosleep(&kSecond, nullptr);
    EXPECT_EQ(read_file(path("Records/e2.cfg")), "second");
    EXPECT_EQ(read_file(path("Replaced/b.cfg")), "new");
}

TEST(Files, OnlyRegularFilesAreRead) {
    TempDirectory const directory;
    ASSERT_EQ(::mkfifo(directory.path("pipe").c_str(), 0600), 0);
    for (auto const& path : {directory.path(), directory.path("pipe"), std::string{"/dev/zero"}, std::string{}}) {
        EXPECT_FALSE(read_file(path)) << path;
    }
}

TEST(Files, APathThatHoldsANulIsNoFileSinceTheSystemWouldReadAnotherOne) {
    TempDirectory const directory;
    std::string const path = directory.write("table", "kept");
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
    EXPECT_TRUE(copy_file(path, directory.path("./REPORT.txt")));
    EXPECT_EQ(contents(path), "text");
}

TEST(TextFiles, ReaderTakesEveryLineEndPassesOverAByteOrderMarkAndStopsAtByte26) {
    EXPECT_THAT(lines_of("a\r\n\nb\rc\nlast\032hidden\n"), ElementsAre("a", "", "b", "c", "last"));
    EXPECT_THAT(lines_of("\xEF\xBB\xBF"
                         "a\rb\r"),
                ElementsAre("a", "b"));
    EXPECT_THAT(lines_of("a\xEF\xBB\xBF"), ElementsAre("a\xEF\xBB\xBF")) << "only in front of the text";
    EXPECT_THAT(lines_of("abcde\r\nab\r\nabc\r\n", 3), ElementsAre("abc", "de", "ab", "abc", ""));

    for (std::string const ending : {"\n", "\r\n", "\r"}) {
        TextReader reader{"one" + ending + ending + "three" + ending};
        std::vector<int> numbers;
        while (reader.next_line(2)) numbers.push_back(reader.line_number());
        EXPECT_THAT(numbers, ElementsAre(1, 1, 2, 3, 3, 3)) << "a line's pieces share its number";
        EXPECT_EQ(reader.line_count(), 3);
        EXPECT_TRUE(reader.ends_with_line_end());
        TextReader const cut_short{"one" + ending + "tw"};
        EXPECT_EQ(cut_short.line_count(), 2);
        EXPECT_FALSE(cut_short.ends_with_line_end());
    }
}

TEST(TextFiles, WriterEndsLinesWithCrLfAndReportsAFullDisk) {
    TempDirectory const directory;
    TextWriter file{directory.path("out")};
    file.printf("%d\n\n", 1);
    EXPECT_TRUE(file.close());
    EXPECT_EQ(contents(directory.path("out")), "1\r\n\r\n");

    TextWriter full{"/dev/full"};
    full.write("lost");
    EXPECT_FALSE(full.close());
}

TEST(Bytes, FieldsAreLittleEndianAndACutRecordShows) {
    ByteWriter writer;
    writer.write<std::uint16_t>(0x0102);
    writer.text("too long", 4);
    EXPECT_EQ(writer.bytes(), std::string("\2\1too\0", 6));

    ByteReader reader{writer.bytes()};
    EXPECT_EQ(reader.read<std::uint16_t>(), 0x0102);
    EXPECT_EQ(reader.read<double>(), 0);
    EXPECT_FALSE(reader.ok());
}

TEST(IniProfile, FindsTheFirstKeyWhateverItsCase) {
    TempDirectory const directory;
    IniProfile const profile{directory.write("a.ini", "[ One ]\n; Key=0\n KEY = \"1 x\" \r\nkey=2\n[one]\nlater=3\n")};
    EXPECT_EQ(profile.get_string("ONE", "Key"), "1 x");
    EXPECT_EQ(profile.get_int("one", "key", 0), 1);
    EXPECT_EQ(profile.get_int("one", "later", -1), -1);
}

TEST(IniProfile, WritingKeepsTheOtherLines) {
    TempDirectory const directory;
    IniProfile profile{directory.write("a.ini", "; top\n[A]\nKey=long value\n\n; about B\n[B]\nKey=2")};
    EXPECT_TRUE(profile.write("a", "KEY", "1"));
    EXPECT_TRUE(profile.write("A", "New", "x"));
    EXPECT_TRUE(profile.write("C", "Key", "3"));
    EXPECT_FALSE(profile.write("C", "Key", "3\n[A]"));
    EXPECT_EQ(contents(profile.path()), "; top\n[A]\nKey=1\nNew=x\n\n; about B\n[B]\nKey=2\n[C]\nKey=3\n");
    EXPECT_EQ(profile.get_int("C", "Key", 0), 3);
}

TEST(IniProfile, ProcessesThatWriteAtOnceLoseNoKey) {
    constexpr int kProcesses = 4;
    constexpr int kKeys = 20;
    TempDirectory const directory;
    IniProfile profile{directory.path("shared.ini")};
    for (int process = 0; process < kProcesses; ++process) {
        if (::fork() != 0) continue;
        for (int key = 0; key < kKeys; ++key) profile.write("S", std::to_string(process * kKeys + key), "1");
        ::_exit(0);
    }
    while (::wait(nullptr) > 0) {
    }
    profile.reload();
    for (int key = 0; key < kProcesses * kKeys; ++key) EXPECT_TRUE(profile.find("S", std::to_string(key))) << key;
}

/// Another process keeps the whole file locked, as a writer of the file does while it writes.
TEST(IniProfile, WaitsForAnotherProcessNoLongerThanTheBoundAndSaysSo) {
    TempDirectory const directory;
    std::string const path = directory.write("a.ini", "[A]\nKey=1\n");
    IniProfile profile{path};
    for (auto const kind : {LockedFile::Kind::kShared, LockedFile::Kind::kExclusive}) {
        SCOPED_TRACE(kind == LockedFile::Kind::kShared ? "read by another" : "written by another");
        LockedFile other{path, LockedFile::Open::kFileCreated};
        ASSERT_TRUE(other.try_lock(0, 0, kind));
        FakeClock const clock{1'000'000'000};
        std::int64_t const start = now_ms();
        EXPECT_FALSE(profile.write("A", "Key", "2"));
        EXPECT_TRUE(profile.busy());
        EXPECT_EQ(profile.error(), "other processes have kept it locked for 10 s");
        EXPECT_GE(now_ms() - start, kLongestLockWaitMs);
        EXPECT_LT(now_ms() - start, kLongestLockWaitMs + 100);

        profile.reload();
        EXPECT_EQ(profile.busy(), kind == LockedFile::Kind::kExclusive) << "readers share the file";
        EXPECT_EQ(profile.get_int("A", "Key", 0), 1) << "what was read stays";
    }
    EXPECT_TRUE(profile.write("A", "Key", "2"));
    EXPECT_FALSE(profile.busy());
    EXPECT_EQ(contents(path), "[A]\nKey=2\n");
}

TEST(Numbers, AreScannedFromTheFrontAndAlwaysFinite) {
    EXPECT_EQ(scan_int(" +12abc"), 12);
    EXPECT_EQ(scan_int("-99999999999"), INT32_MIN);
    EXPECT_EQ(scan_unsigned(" +3000000000 "), 3000000000U);
    EXPECT_EQ(scan_unsigned("-2"), UINT32_MAX - 1);
    EXPECT_EQ(scan_unsigned("4294967296"), UINT32_MAX);
    EXPECT_FALSE(scan_unsigned("--1"));
    EXPECT_EQ(scan_float("\t.5e1,7"), 5.0F);
    for (char const* text : {"", "+-1", "x1", "nan", "inf", "1e39"}) EXPECT_FALSE(scan_float(text)) << text;
}

}  // namespace
}  // namespace platform
