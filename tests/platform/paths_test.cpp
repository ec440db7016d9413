#include "platform/paths.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/strings.hpp"
#include "support/files.hpp"
#include "support/loop_volume.hpp"

namespace platform {
namespace {

using qxeva::test::contents;
using qxeva::test::LoopVolume;
using qxeva::test::TempDirectory;
using testing::ElementsAre;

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

TEST(Paths, ANameIsFoundInTheOtherOfItsTwoEncodings) {
    TempDirectory const directory;
    directory.write("nordh\xC3\xB6he.txt", "utf-8 on disk");
    directory.write(
        "s\xFC"
        "d.txt",
        "windows-1252 on disk");
    EXPECT_EQ(read_named_file(directory.path("nordh\xF6he.txt")), "utf-8 on disk");
    EXPECT_EQ(read_named_file(directory.path("s\xC3\xBC"
                                             "d.txt")),
              "windows-1252 on disk");
    EXPECT_EQ(read_named_file(directory.path("NORDH\xF6HE.txt")), "utf-8 on disk") << "and in another letter case";
    EXPECT_EQ(read_named_file(directory.path("nordh\xF6h.txt")), std::nullopt);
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
    EXPECT_EQ(first_spelling_on_disk(path("E1.cfg")), path("E1.cfg"));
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

}  // namespace
}  // namespace platform
