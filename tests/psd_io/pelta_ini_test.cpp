/*
 * Loads a sample INI file of a power line into a Psd and checks both the resulting objects and the
 * messages posted on the way. The fixture's load writes the sample, with one passage changed, to a
 * temporary folder and imports it from there, so a case is described by its passage and the
 * expected status or detail text. Since load empties the description and the log first, the checks
 * after it concern that import alone. Tests that need the path or their own Psd write the file
 * themselves and call the importer directly. The last test also exports the description and reads
 * it back.
 */
#include "psd_io/pelta/pelta_ini.hpp"

#include <gmock/gmock.h>

#include "platform/files.hpp"
#include "psd/psd.hpp"
#include "psd_io/pelta/status_codes.hpp"
#include "psd_io/status_codes.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

// The members are shared by load and the test bodies: after load returns, psd holds the
// description and log the messages of that import. The folder keeps the written file, whose path
// the expected messages contain.
struct PeltaIni : testing::Test {
    /// Loads the sample into an empty description, with one passage replaced.
    Status load(std::string const& from = "", std::string const& to = "") {
        std::string text = test::contents(test::source_path("fuzz/corpus/pelta_ini/line.ini"));
        // Only the first occurrence is changed. A passage that the sample does not hold makes find
        // return npos, and replace then throws std::out_of_range, so a case cannot pass unnoticed
        // on the unchanged sample.
        text.replace(text.find(from), from.size(), to);
        // Several tests call load in a loop, so what an earlier case left has to go before the
        // next import.
        psd = {};
        log.clear();
        return PsdLoadPeltaIni(psd, directory.write("line.ini", text));
    }

    test::TempDirectory directory;
    test::MessageLog log;
    Psd psd;
};

TEST_F(PeltaIni, LoadsALineAndFillsInWhatIsMissing) {
    ASSERT_EQ(load(), kOk);
    // The second section has no length, and takes the default, which is said.
    // Out of their ranges: the operating voltage, the strong overcurrents and a coupling's l0m. The second section
    // has no length. Each default is said.
    EXPECT_THAT(log.codes(),
                testing::ElementsAre(kPeltaImporting, kPsdValueReplaced, kPsdValueReplaced, kPsdValueReplaced,
                                     kPsdDefaultNameSet, kPsdValueReplaced, kPsdValueReplaced));
    EXPECT_EQ(psd.stations[0].creation_version->source_label, "Survey");
    EXPECT_EQ(psd.networks[0].operating_voltage, 220e3F);
    EXPECT_EQ(psd.networks[0].nominal_frequency, 16.7F);
    EXPECT_EQ(psd.feeders[1].node->bay, &psd.bays[1]);
    EXPECT_EQ(psd.feeders[0].maximum_load_current, 1200);
    // -1 is what the out-of-range threshold is replaced with, not a current from the file.
    EXPECT_EQ(psd.feeders[0].strong_overcurrent_threshold, -1);
    EXPECT_THAT(psd.feeders[1].described_at, testing::EndsWith("line.ini, [Feeder2]"));

    ASSERT_EQ(psd.line_sections.size(), 2U);
    // Comparing pointers shows that the two sections share one node object and so lie in series;
    // two nodes of equal name would not pass.
    EXPECT_EQ(psd.line_sections[0].branch->node2, psd.line_sections[1].branch->node1);
    EXPECT_EQ(psd.line_sections[0].length, 40);
    EXPECT_EQ(psd.line_sections[0].r2, 0.03F);
    EXPECT_EQ(psd.line_sections[1].length, 100);
    EXPECT_TRUE(psd.section_couplings[0].reverse);
    EXPECT_EQ(psd.section_couplings[0].l0m, 0.0012F);

    EXPECT_EQ(psd.devices[0].key_id, "RECA");
    EXPECT_THAT(psd.devices[0].described_at, testing::EndsWith("line.ini, [Device1]"));
    auto const& channel = psd.analog_channels[0];
    EXPECT_EQ(channel.key_id, "7");
    EXPECT_EQ(channel.monitored_node, psd.feeders[0].node);
    EXPECT_EQ(channel.scale_factor, 1);
    EXPECT_EQ(channel.harmonic, 1);
    EXPECT_EQ(psd.relationships[0].relationship_type, PsdRelationshipType::kInclude);
}

/// Its keys and its lines come from one reading, so that a file that its program rewrites meanwhile cannot give some
/// of each version.
TEST_F(PeltaIni, ReadsItsFileOnce) {
    std::string const path =
        directory.write("line.ini", test::contents(test::source_path("fuzz/corpus/pelta_ini/line.ini")));
    // Made after the sample is written and just before the import, so that the one opening it has
    // to report is the import's.
    platform::OpenCount const openings;
    ASSERT_EQ(PsdLoadPeltaIni(psd, path), kOk);
    EXPECT_EQ(openings.of(path), 1);
}

/// A program that writes the file keeps it locked meanwhile: the import names the file after the bound, and reads
/// nothing of it; one that reads it keeps nobody out.
TEST_F(PeltaIni, AFileThatAnotherProgramKeepsLockedIsNamedAfterTheBound) {
    std::string const path =
        directory.write("line.ini", test::contents(test::source_path("fuzz/corpus/pelta_ini/line.ini")));
    // Whether a lock keeps readers out decides every expectation of the loop: such a lock costs
    // the full wait and gives an error and an empty description, while any other lets the import
    // go through at once.
    for (auto const& lock : test::kForeignLocks) {
        SCOPED_TRACE(lock.name);
        psd = {};
        log.clear();
        Status status = kOk;
        std::int64_t const waited =
            test::ms_waited_while_locked(path, lock, [&] { status = PsdLoadPeltaIni(psd, path); });
        EXPECT_EQ(status, lock.keeps_readers_out ? kPsdCannotOpenImport : kOk);
        // The integer division drops the milliseconds: a wait of 10,400 ms counts as 10 s and one
        // of 300 ms as 0, which leaves almost a second for the work itself. The detail text below
        // spells out "10 s", so it has to change together with kLongestLockWaitS.
        EXPECT_EQ(waited / 1000, lock.keeps_readers_out ? platform::kLongestLockWaitS : 0);
        EXPECT_EQ(log.detail_of(kPsdCannotOpenImport),
                  lock.keeps_readers_out
                      ? "Opening PELTA INI file " + path + ": other processes have kept it locked for 10 s"
                      : "");
        EXPECT_EQ(psd.stations.empty(), lock.keeps_readers_out);
    }
}

// A defect either ends the import, and its code is then also the return value, or is merely posted
// while the import goes on and returns kOk.
TEST_F(PeltaIni, PostsEachDefect) {
    struct Case {
        char const* from;
        char const* to;
        Status posted;
        bool ends_import;
    };
    // Voltages in the file are in volts: 220000 is 220 kV, so a plain 220 is too low and 2e6 too
    // high. Renaming the section [Feeder2] leaves that feeder without a name, which ends the
    // import.
    for (auto const& [from, to, posted, ends_import] : {
             Case{"Version=2.0", "Version=2.1", kPeltaWrongVersion, true},
             Case{"NominalVoltage=220000", "", kPeltaVoltageMissing, false},
             Case{"NominalVoltage=220000", "NominalVoltage=220", kPeltaVoltageTooLow, false},
             Case{"NominalVoltage=220000", "NominalVoltage=2e6", kPeltaVoltageTooHigh, false},
             Case{"Couplings=1", "Couplings=900", kPsdTooManySectionCouplings, false},
             Case{"[Feeder2]", "[Lost]", kPsdNameMissing, true},
             Case{"Device=RECA", "Device=Other", kPsdDeviceNotFound, false},
         }) {
        EXPECT_EQ(load(from, to), ends_import ? posted : kOk) << from;
        // At least one, since a defect may be posted for more than one object.
        EXPECT_GE(log.count(posted), 1) << from;
    }
    EXPECT_EQ(PsdLoadPeltaIni(psd, directory.path("absent")), kPsdCannotOpenImport);
}

// 1200 km is kept and 1500 km is replaced, so the upper limit lies between them. A negative length
// goes through unchanged and without a message from the import.
TEST_F(PeltaIni, ALengthIsReplacedOnlyAboveItsLimitOrUnreadAndNeverUnsaid) {
    struct Case {
        char const* given;
        float length;
        bool replaced;
    };
    for (auto const& [given, length, replaced] : {
             Case{"length = 40", 40, false}, Case{"length = 1200", 1200, false}, Case{"length = 1500", 100, true},
             Case{"length =", 100, true}, Case{"length = nan", 100, true},
             Case{"length = -50", -50, false},  // no lower limit: the description check names it
         }) {
        SCOPED_TRACE(given);
        ASSERT_EQ(load("length = 40", given), kOk);
        EXPECT_EQ(psd.line_sections[0].length, length);
        EXPECT_THAT(psd.line_sections[0].described_at, testing::EndsWith("line.ini, [LineSection1]"));
        std::string const said = log.lines(QX_SEVERITY_STATEMENT);
        EXPECT_THAT(said, testing::HasSubstr("Length='' replaced by 100 km (" + directory.path("line.ini") +
                                             ", [LineSection2])"))
            << "the second section has no length at all";
        // The message about the second section is there in every case, so the search is for the
        // name of the first section: it has to appear exactly when the length of that section was
        // replaced.
        EXPECT_EQ(said.find("[LineSection1]") != std::string::npos, replaced) << said;
    }
}

TEST_F(PeltaIni, SaysWhatItCannotTakeAsItStands) {
    struct Case {
        char const* from;
        std::string to;
        Status posted;
        char const* detail;
    };
    // These defects leave the return value at kOk, and the message has to name the place. The
    // label has 130 characters where 127 are allowed, and the last case removes the line end
    // behind INCLUDE, so that the file stops inside a line.
    for (auto const& [from, to, posted, detail] : {
             Case{"ScaleFactor=0", "ScaleFactor=nan", kPsdValueNotRead, "line.ini, [AnalogChannel1]: ScaleFactor=nan"},
             Case{"NominalVoltage=220000", "NominalVoltage=1e308", kPsdValueNotRead, "NominalVoltage=1e308"},
             Case{"Name=A\n", "Name=A\nLabel=" + std::string(130, 'A') + "\n", kPsdTextNotRead,
                  "line.ini, [Station1]: Label is longer than 127 characters"},
             Case{"INCLUDE\n", "INCLUDE", kPsdFileCutShort, "line.ini ends inside its line"},
         }) {
        EXPECT_EQ(load(from, to), kOk) << from;
        EXPECT_EQ(log.count(posted), 1) << from;
        EXPECT_THAT(log.detail_of(posted), testing::HasSubstr(detail));
    }
    EXPECT_EQ(psd.analog_channels[0].scale_factor, 1);
    // An inductance that can be read but lies out of range takes another path than nan: it is
    // replaced by a default, and the message quotes both the text of the file and the value that
    // stands in.
    ASSERT_EQ(load("l1=0.001", "l1=0.02"), kOk);
    EXPECT_THAT(log.lines(QX_SEVERITY_STATEMENT), testing::HasSubstr("l1='0.02' replaced by 0.0012 (" +
                                                                     directory.path("line.ini") + ", [LineSection1])"));

    EXPECT_EQ(PsdLoadPeltaIni(psd, directory.path("")), kPsdCannotOpenImport);
    EXPECT_THAT(log.detail_of(kPsdCannotOpenImport), testing::EndsWith(": it is a folder"));
}

// The two exports are compared with one another and not with the sample, because the first import
// has already filled in defaults that the sample lacks. Writing, reading and writing again must
// then give the same bytes.
TEST_F(PeltaIni, WhatItWritesItReadsBack) {
    ASSERT_EQ(load(), kOk);
    ASSERT_EQ(PsdExportPeltaIni(psd, directory.path("first.ini")), kOk);
    Psd again;
    ASSERT_EQ(PsdLoadPeltaIni(again, directory.path("first.ini")), kOk);
    ASSERT_EQ(PsdExportPeltaIni(again, directory.path("second.ini")), kOk);
    // Two equal files could both have lost the channel, so its presence is checked separately.
    EXPECT_EQ(again.analog_channels.size(), 1U);
    EXPECT_EQ(test::contents(directory.path("second.ini")), test::contents(directory.path("first.ini")));

    // On Linux /dev/full can be opened but refuses the data with "no space left", which reaches
    // the write error; the missing folder in the next call fails earlier, when the file is
    // created.
    EXPECT_EQ(PsdExportPeltaIni(psd, "/dev/full"), kPsdWriteFailed);
    EXPECT_EQ(PsdExportPeltaIni(psd, directory.path("absent/x.ini")), kPsdCannotCreateFile);
}

}  // namespace
}  // namespace qxeva
