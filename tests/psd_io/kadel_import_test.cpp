/*
 * Runs PsdImportKadel on a sample export, whole or with passages replaced, and checks the returned
 * status, the devices and channels left in the Psd, and the messages logged. Tests that edit the
 * sample go through the fixture's import(), which starts from the unedited sample at each call, so
 * edits do not add up. The Psd does carry over within a test: a second import meets what the first
 * one left. Tests about the path or the opening itself call PsdImportKadel directly.
 */
#include "psd_io/kadel/kadel_import.hpp"

#include <gmock/gmock.h>

#include "frame/status_codes.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "psd_io/kadel/status_codes.hpp"
#include "psd_io/status_codes.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"
#include "support/small_station.hpp"

namespace qxeva {
namespace {

struct KadelImport : testing::Test {
    /// Imports the sample a second later than the last time, with one passage replaced.
    Status import(std::string const& from = "", std::string const& to = "") { return import({{from, to}}); }

    // Changes apply in order, each to the first match in the text that the earlier ones left. A
    // passage that is absent makes find return npos and replace throw std::out_of_range, so a test
    // cannot silently import an unedited sample. An empty passage is found at 0 and replaces
    // nothing, which is how import() without arguments takes the sample as it is.
    Status import(std::initializer_list<std::pair<std::string, std::string>> changes) {
        std::string text = test::contents(test::source_path("fuzz/corpus/kadel_export/recorders.txt"));
        for (auto const& [from, to] : changes) text.replace(text.find(from), from.size(), to);
        platform::sleep_ms(1000);
        // Cleared before the import, so that the counts a test reads afterwards concern its latest
        // import.
        log.clear();
        return PsdImportKadel(psd, directory.write("export.txt", text), "plant", true);
    }

    platform::FakeClock clock{1'000'000'000};
    test::TempDirectory directory;
    test::MessageLog log{4};
    Psd psd = test::small_station();
};

TEST_F(KadelImport, CreatesRecordersWithTheirChannels) {
    ASSERT_EQ(import(), kOk);
    EXPECT_EQ(log.count(kKadelRelayNotImported), 1);
    ASSERT_EQ(psd.devices.size(), 1U);
    EXPECT_STREQ(name_of(psd.devices[0].bay), "B1");
    EXPECT_THAT(psd.devices[0].described_at, testing::EndsWith("export.txt, line 5"));
    EXPECT_EQ(psd.devices[0].manufacturer + "/" + psd.devices[0].model, "Halvorn/BRANDOLIX K207");

    ASSERT_EQ(psd.analog_channels.size(), 2U);
    auto const& voltage = psd.analog_channels[0];
    EXPECT_EQ(voltage.key_id + " " + voltage.label + " " + voltage.original_label, "1,2 UL1 =UL1");
    // The skew of 25 in the sample is stored as 25e-6.
    EXPECT_FLOAT_EQ(voltage.time_skew, 25e-6F);
    EXPECT_EQ(voltage.phase, PsdPhase::kL1Ground);
    EXPECT_EQ(psd.analog_channels[1].phase, PsdPhase::kL1);

    ASSERT_EQ(psd.binary_channels.size(), 2U);
    EXPECT_EQ(psd.binary_channels[0].key_id + " " + psd.binary_channels[0].label, "2,1,6 Breaker: Open");
    EXPECT_EQ(psd.binary_channels[1].label, "CB1");
}

/// Its lines and its lists come from one reading, so that an export that its program rewrites meanwhile cannot give
/// some of each version.
TEST_F(KadelImport, ReadsItsFileOnce) {
    std::string const path =
        directory.write("export.txt", test::contents(test::source_path("fuzz/corpus/kadel_export/recorders.txt")));
    // Declared after the write, whose own opening thus comes before the count.
    platform::OpenCount const openings;
    ASSERT_EQ(PsdImportKadel(psd, path, "plant", true), kOk);
    EXPECT_EQ(openings.of(path), 1);
}

TEST_F(KadelImport, OfSeveralExportsInOtherLetterCasesNoneIsTakenForTheOneNamed) {
    std::string const text = test::contents(test::source_path("fuzz/corpus/kadel_export/recorders.txt"));
    directory.copy_in("Export.txt", text);
    directory.copy_in("EXPORT.txt", "[Global]\nversion=1.0\n");
    // Differs from both files in letter case alone, so the import must refuse it rather than pick
    // one; the exact name below is accepted.
    EXPECT_EQ(PsdImportKadel(psd, directory.path("export.TXT"), "plant", true), kPsdCannotOpenImport);
    EXPECT_EQ(PsdImportKadel(psd, directory.path("Export.txt"), "plant", true), kOk);
    EXPECT_EQ(psd.devices.size(), 1U);
}

TEST_F(KadelImport, FollowsLaterExportsButKeepsTheUsersLabels) {
    ASSERT_EQ(import(), kOk);
    psd.analog_channels[1].label = "Mine";
    ASSERT_EQ(import(), kOk);
    // Two analog and two binary channels still: the repeated import updates them instead of adding
    // four more.
    EXPECT_EQ(psd.analog_channels.size() + psd.binary_channels.size(), 4U);

    // Takes the first entry out of the analog list. The channel left moves from index 1 to 0 and
    // keeps its label, so channels are matched by key and not by position.
    ASSERT_EQ(import("65538,", ""), kOk);
    EXPECT_EQ(log.count(kKadelAnalogChannelDeleted), 1);
    ASSERT_EQ(psd.analog_channels.size(), 1U);
    EXPECT_EQ(psd.analog_channels[0].label, "Mine");
    EXPECT_EQ(psd.binary_channels.size(), 2U);

    // A device missing from the list stays in the Psd with a mark in its comment, whereas a
    // missing channel is deleted.
    ASSERT_EQ(import("deviceList=3,", "deviceList="), kOk);
    EXPECT_EQ(log.count(kKadelDeviceVanished), 1);
    EXPECT_EQ(psd.devices[0].comment, "[OBSOLETE?]");
}

TEST_F(KadelImport, ReadsListsLongerThanALineAndCutsLongNames) {
    // The 8000 commas enclose empty entries, which are skipped; the channel behind them must still
    // be found.
    ASSERT_EQ(import("=65538,", "=65538" + std::string(8000, ',')), kOk);
    EXPECT_EQ(psd.analog_channels.size(), 2U);
    ASSERT_EQ(import("REC North", std::string(200, 'x')), kOk);
    EXPECT_EQ(psd.devices.back().key_id, std::string(63, 'x'));
    EXPECT_THAT(log.detail_of(kPsdTextNotRead), testing::HasSubstr("line 5: name is longer than 63 characters"));
}

TEST_F(KadelImport, ReadsLongLinesWholeSoNoPieceOfOneIsASectionOrAKey) {
    // With the semicolon before it the filler makes 255 characters, so the text that looks like a
    // section or a key starts at offset 255. A reader that took lines in pieces of that length
    // would see it at the start of a piece.
    std::string const filler(254, '-');
    ASSERT_EQ(import("[Global]\n", "[Global]\n;" + filler + "[Device 3]\n"), kOk);
    ASSERT_EQ(psd.devices.size(), 1U);
    EXPECT_EQ(psd.devices[0].name, "REC North");
    ASSERT_EQ(import("family=", ";" + filler + "family=ProtectionRelay\nfamily="), kOk);
    EXPECT_EQ(log.count(kKadelRelayNotImported), 1) << "device 1 only";

    // The list is longer than the buffer that once held it, and device 1 behind it is still read.
    ASSERT_EQ(import("deviceList=3,1 2", "deviceList=3," + std::string(6000, ' ') + "1 2"), kOk);
    EXPECT_EQ(log.count(kKadelRelayNotImported), 1);
}

TEST_F(KadelImport, ANameEndsAtANulWithAWordAndTwoThatItMakesOneAreNotBothImported) {
    using namespace std::string_literals;
    // The s suffix keeps the characters behind the NUL; a plain literal would end at it and put an
    // ordinary REC into the file. The second change also drops the family line of device 1, which
    // would otherwise be passed over as a relay before its name could clash.
    ASSERT_EQ(import({{"REC North", "REC\0North"s}, {"name=Relay\nfamily=ProtectionRelay", "name=REC\0South"s}}), kOk);
    ASSERT_EQ(psd.devices.size(), 1U);
    EXPECT_EQ(psd.devices[0].name, "REC");
    EXPECT_THAT(log.detail_of(kPsdTextNotRead),
                testing::HasSubstr("line 5: name holds a NUL character: \"REC\" is taken"));
    EXPECT_THAT(log.lines(), testing::HasSubstr("is that of device 3, \"REC\", so device 1 is not imported"));
}

TEST_F(KadelImport, SaysWhatItCannotTakeAsItStands) {
    // The names differ only from their 64th character on, so cutting them to 63 makes them equal.
    std::string const alike(63, 'R');
    ASSERT_EQ(
        import({{"REC North", alike + " North"}, {"name=Relay\nfamily=ProtectionRelay", "name=" + alike + " South"}}),
        kOk);
    EXPECT_EQ(psd.devices.size(), 1U);
    EXPECT_EQ(log.count(kPsdTextNotRead), 3) << "two cuts and the refusal";
    EXPECT_THAT(log.lines(), testing::HasSubstr("device 1 is not imported"));

    std::string list = "deviceList=3";
    // One 3 and a thousand 7s make 1001 entries, one above the limit. The message about the list
    // must be logged even though the import then fails.
    for (int i = 0; i < 1000; ++i) list += ",7";
    EXPECT_EQ(import("deviceList=3,1 2", list), kIniNotFound);
    EXPECT_THAT(log.detail_of(kPsdListTooLong), testing::HasSubstr("1001 numbers; only the first 1000 are read"));

    // Unreadable values and a missing last newline are reported, yet the import succeeds.
    ASSERT_EQ(import({{"skew=25", "skew=nan"}, {"quantity=CURRENT", "Quantity=CURRENT"}, {"Led\n", "Led"}}), kOk);
    // IsSupersetOf pairs each expected code with a separate logged one, so kPsdValueNotRead must
    // occur at least twice, while further messages are allowed.
    EXPECT_THAT(log.codes(), testing::IsSupersetOf({kPsdValueNotRead, kPsdValueNotRead, kPsdFileCutShort}));
    EXPECT_THAT(log.lines(QX_SEVERITY_WARNING),
                testing::HasSubstr("line 20: the key Quantity is read only when written quantity"));
    EXPECT_THAT(log.detail_of(kPsdFileCutShort), testing::HasSubstr("ends inside its line 32"));

    platform::make_directory(directory.path("folder"));
    EXPECT_EQ(PsdImportKadel(psd, directory.path("folder"), "", false), kPsdCannotOpenImport);
    EXPECT_THAT(log.detail_of(kPsdCannotOpenImport), testing::EndsWith("folder: it is a folder"));
}

/// A program that writes the export keeps it locked meanwhile: the import names the file after the bound, and takes
/// nothing of it; one that reads it keeps nobody out.
TEST_F(KadelImport, AnExportThatAnotherProgramKeepsLockedIsNamedAfterTheBound) {
    std::string const path =
        directory.write("export.txt", test::contents(test::source_path("fuzz/corpus/kadel_export/recorders.txt")));
    for (auto const& lock : test::kForeignLocks) {
        SCOPED_TRACE(lock.name);
        // Station and log start afresh for each lock, so a device imported under an earlier one
        // cannot pass for a result of this one.
        psd = test::small_station();
        log.clear();
        Status status = kOk;
        std::int64_t const waited =
            test::ms_waited_while_locked(path, lock, [&] { status = PsdImportKadel(psd, path, "plant", true); });
        EXPECT_EQ(status, lock.keeps_readers_out ? kPsdCannotOpenImport : kOk);
        // Integer division compares whole seconds: 10,400 ms counts as 10, and anything under 1000
        // ms as no wait.
        EXPECT_EQ(waited / 1000, lock.keeps_readers_out ? platform::kLongestLockWaitS : 0);
        EXPECT_EQ(log.detail_of(kPsdCannotOpenImport),
                  lock.keeps_readers_out
                      ? "Opening KADEL TXT file " + path + ": other processes have kept it locked for 10 s"
                      : "");
        EXPECT_EQ(psd.devices.size() > test::small_station().devices.size(), !lock.keeps_readers_out);
    }
}

TEST_F(KadelImport, RefusesDamagedFiles) {
    EXPECT_EQ(import("[Global]", ""), kKadelWrongVersion);
    EXPECT_EQ(import("version=4.0", "version=4.1"), kKadelWrongVersion);
    // The order of a list matters, not just its members: swapping two entries, of devices here and
    // of channels below, makes the import fail.
    EXPECT_EQ(import("=3,1", "=1,3"), kIniNotFound);
    EXPECT_EQ(import("=65538,65539", "=65539,65538"), kIniNotFound);
    EXPECT_EQ(PsdImportKadel(psd, directory.path("absent"), "", false), kPsdCannotOpenImport);
}

}  // namespace
}  // namespace qxeva
