#include "platform/files.hpp"

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "platform/bytes.hpp"
#include "platform/ini_profile.hpp"
#include "platform/paths.hpp"
#include "platform/strings.hpp"
#include "platform/text_file.hpp"
#include "support/files.hpp"

namespace platform {
namespace {

using qxeva::test::contents;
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

/// A directory that holds a number of report folders besides what a test puts there. Beside 2000 of them a name of few
/// letters is looked for by trying its spellings, until that has cost as much as reading the directory; beside none,
/// and for a long name, the directory is read.
class Crowded : public testing::TestWithParam<int> {
protected:
    Crowded() {
        for (int i = 0; i < GetParam(); ++i)
            std::filesystem::create_directory(directory.path(str_printf("Rep%05d", i)));
    }

    /// Made or removed by another program, not through this library.
    void make(std::string_view name, std::string_view bytes = "") const {
        std::ofstream{directory.path(name), std::ios::binary} << bytes;
    }
    void remove(std::string_view name) const { std::filesystem::remove(directory.path(name)); }

    [[nodiscard]] std::string path(std::string_view name) const { return directory.path(name); }

    TempDirectory const directory;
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

INSTANTIATE_TEST_SUITE_P(Paths, Crowded, testing::Values(0, 2000));

TEST(Files, OnlyRegularFilesAreRead) {
    TempDirectory const directory;
    ASSERT_EQ(::mkfifo(directory.path("pipe").c_str(), 0600), 0);
    for (auto const& path : {directory.path(), directory.path("pipe"), std::string{"/dev/zero"}, std::string{}}) {
        EXPECT_FALSE(read_file(path)) << path;
    }
}

TEST(Files, CopyOntoItselfKeepsTheContent) {
    TempDirectory const directory;
    auto const path = directory.write("report.txt", "text");
    EXPECT_TRUE(copy_file(path, directory.path("./REPORT.txt")));
    EXPECT_EQ(contents(path), "text");
}

TEST(TextFiles, ReaderTakesBothLineEndsAndStopsAtByte26) {
    EXPECT_THAT(lines_of("a\r\n\nb\rc\nlast\032hidden\n"), ElementsAre("a", "", "b\rc", "last"));
    EXPECT_THAT(lines_of("abcde\r\nab\r\nabc\r\n", 3), ElementsAre("abc", "de", "ab", "abc", ""));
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
