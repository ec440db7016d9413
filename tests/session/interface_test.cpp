/*
 * Drives the library through its qx_ calls and checks the status returned, the messages and traces
 * posted to the host, and the files left in the home. Most tests build a Host, which leaves the
 * library initialised with a home of its own, then either make the calls singly (start a session,
 * load, run the diagnostic, produce reports, end it) or leave the chain to host.diagnose. That
 * helper starts from an empty message list, so checks after it concern the last diagnosis.
 * Settings and the description are changed through host.set and host.describe before the session
 * that shall use them.
 */
#include <filesystem>

#include <gmock/gmock.h>

#include "frame/status_codes.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/number_holds.hpp"
#include "platform/paths.hpp"
#include "preproc/status_codes.hpp"
#include "records/status_codes.hpp"
#include "records/viewer_model.hpp"
#include "session/output_names.hpp"
#include "session/status_codes.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

using test::contents;
using test::demo_description;
using test::demo_records;
using test::Host;
using testing::EndsWith;
using testing::HasSubstr;

// Follows the life cycle from before initialisation to after a diagnosis. Each block relies on the
// state that the calls before it left, so their order matters.
TEST(Interface, RefusesCallsOutOfOrderAndNullPointers) {
    std::array<char, 256> text{"untouched"};
    EXPECT_EQ(qx_start_session(1), QX_NOT_INITIALISED);
    EXPECT_EQ(qx_get_error_text(QX_NO_RESULT, text.data()), QX_NOT_INITIALISED);
    EXPECT_EQ(qx_quit(), QX_NOT_INITIALISED);

    Host const host{"deu"};
    EXPECT_EQ(qx_init(nullptr, nullptr, nullptr), QX_ALREADY_INITIALISED);
    EXPECT_EQ(Host::load(demo_records()), QX_WRONG_STATE);
    EXPECT_EQ(qx_run_diagnostic(), QX_WRONG_STATE);
    EXPECT_EQ(qx_end_session(), QX_WRONG_STATE);
    // QX_OK has no text: the call succeeds and leaves the buffer alone, which the marker
    // "untouched" shows.
    EXPECT_EQ(qx_get_error_text(QX_OK, text.data()), QX_OK);
    EXPECT_STREQ(text.data(), "untouched");
    EXPECT_EQ(qx_get_error_text(QX_OUT_OF_MEMORY, text.data()), QX_OK) << "a session may fail to start for it";
    // Octal 374 is 0xFC, the u umlaut in Latin-1: texts come in a single-byte encoding, not in
    // UTF-8.
    EXPECT_STREQ(text.data(), "Nicht gen\374gend Arbeitsspeicher");
    EXPECT_EQ(qx_get_error_text(99999, text.data()), QX_UNKNOWN_CODE);

    ASSERT_EQ(qx_start_session(7), QX_OK);
    EXPECT_EQ(qx_start_session(8), QX_SESSION_OPEN);
    EXPECT_EQ(qx_load_input_data(1, nullptr), QX_NO_DATA_SET);
    EXPECT_EQ(qx_get_diagnostic_results(nullptr), QX_NO_RESULT);
    EXPECT_EQ(qx_produce_diagnostic_reports(nullptr), QX_NO_RESULT);
    // A null buffer is accepted for a known code.
    EXPECT_EQ(qx_get_error_text(QX_NO_RESULT, nullptr), QX_OK);
    EXPECT_EQ(qx_get_error_text(99999, text.data()), QX_UNKNOWN_CODE);
    EXPECT_EQ(qx_get_error_text(QX_NO_RESULT, text.data()), QX_OK);
    EXPECT_STREQ(text.data(), "Es liegt keine Diagnose vor");

    // A run with nothing queued fails, yet uses up the session's one diagnostic: the second call
    // is in the wrong state, while qx_end_session still succeeds.
    EXPECT_EQ(qx_run_diagnostic(), kNothingQueued);
    EXPECT_EQ(qx_run_diagnostic(), QX_WRONG_STATE);
    EXPECT_EQ(Host::results().status, QX_NO_RESULT);
    EXPECT_EQ(qx_end_session(), QX_OK);
    EXPECT_THAT(contents(host.home.path("DiaLog.txt")), HasSubstr("\t7\tDiagnostic ERROR 10107: Es gibt keinen"));
    EXPECT_EQ(qx_get_error_text(QX_WRONG_STATE, text.data()), QX_OK);
    EXPECT_STREQ(text.data(), "Es ist keine Sitzung offen, oder ihre Diagnose ist bereits gelaufen");

    // Memory that has run out may not suffice to read the pool.
    platform::remove_file(host.home.path("TalvenTextPool.txt"));
    // The pool is consulted again at the call: the code that had a German text a moment ago is now
    // unknown, and running out of memory falls back to an English text that needs no file.
    EXPECT_EQ(qx_get_error_text(QX_WRONG_STATE, text.data()), QX_UNKNOWN_CODE);
    EXPECT_EQ(qx_get_error_text(QX_OUT_OF_MEMORY, text.data()), QX_OK);
    EXPECT_STREQ(text.data(), "Out of memory");
}

TEST(Interface, RefusesCallsFromTheCallback) {
    test::TempDirectory const home;
    ::setenv("QXEVA_HOME", home.path().c_str(), 1);
    // The lambda captures nothing, so it converts to a plain function pointer. The expectation in
    // it runs while a library call is in progress; the same qx_quit succeeds below, once that call
    // has returned.
    auto const callback = [](SessionMessage const*) {
        EXPECT_EQ(qx_quit(), QX_WRONG_STATE);
        return 0;
    };
    ASSERT_EQ(qx_init(nullptr, callback, nullptr), QX_OK);
    EXPECT_EQ(qx_start_session(1), QX_OK);
    EXPECT_EQ(qx_quit(), QX_OK);
}

TEST(Interface, SimulatesAResultWithoutASessionAndInTestMode) {
    // No Host exists yet, so this result comes without an initialised library. The second block
    // opens a session in test mode, and the result is simulated there as well.
    EXPECT_EQ(Host::results().distance, 13.333F);
    Host const host{"UK", true};
    ASSERT_EQ(qx_start_session(1), QX_OK);
    EXPECT_EQ(Host::results().summary, "SIMULATED conclusion");
}

TEST(Interface, OffersEveryDataSetAndPostsThoseItRefuses) {
    Host const host;
    ASSERT_EQ(qx_start_session(42), QX_OK);
    // The braces zero the descriptors. Set 0 has a path without a type, sets 1 and 2 have neither,
    // and set 3 has a type without a path. Hence three messages about an unknown type, from sets 0
    // to 2, while the call as a whole still returns QX_OK.
    std::array<DataSetDescriptor, 4> data_sets{};
    data_sets[0].filePath = "odd.xyz";
    data_sets[3].fileType = QX_FILE_COMTRADE;
    EXPECT_EQ(qx_load_input_data(4, data_sets.data()), QX_OK);
    EXPECT_EQ(host.messages.count(kTooManyDataSets), 1);
    EXPECT_EQ(host.messages.count(kUnknownDataSetType), 3);
    EXPECT_EQ(host.messages.detail_of(kUnknownDataSetType), "odd.xyz");
    for (auto const& message : host.messages.all) {
        if (message.code == kUnknownDataSetType) {
            EXPECT_EQ(message.severity, QX_SEVERITY_WARNING);
        }
    }

    // The last message shows what accompanies a code: the number that the session was started
    // with, the machine and the context.
    auto const& last = host.messages.all.back();
    EXPECT_EQ(last.code, 5102U);
    EXPECT_EQ(last.session, 42);
    EXPECT_STREQ(last.machine, "test-bench");
    EXPECT_STREQ(last.context, "LoadDataFile");
    for (auto const& record : host.traces_and_progress) EXPECT_THAT(record.text, Not(EndsWith("\n")));
}

TEST(Interface, RefusesANumberThatIsHeldOrThatTheNamesCannotHoldWhole) {
    Host host;
    ASSERT_TRUE(platform::make_directory(host.home.path("Output")));
    // A hold taken through a second object stands for another session that is using number 5 in
    // the same output folder.
    platform::NumberHold other;
    ASSERT_EQ(other.hold(host.home.path("Output"), 5), platform::NumberHold::Outcome::kHeld);
    EXPECT_EQ(qx_start_session(5), QX_SESSION_HELD);
    EXPECT_EQ(host.messages.detail_of(kSessionNumberHeld), "session 5 is running in " + host.home.path() +
                                                               ", with its reports in " + host.home.path("Output") +
                                                               "; give another number, or none");
    EXPECT_EQ(qx_end_session(), QX_WRONG_STATE) << "no session is open";

    // The folder name is limited to 8 characters: Rep99999 just fits, Rep100000 has 9. The file
    // names have room for 6 digits, so 1000000 fails on that rule instead. INT32_MIN checks that
    // the lowest value is printed whole.
    std::pair<std::int32_t, char const*> const cases[] = {
        {-1, "session -1: a session number is 0 or more"},
        {INT32_MIN, "session -2147483648: a session number is 0 or more"},
        {100000, "session 100000: the name of its report folder, Rep100000, would have more than 8 characters"},
        {1000000, "session 1000000: the names of a session's files, such as Qx999999.txt, hold 6 digits"}};
    for (auto const& [number, detail] : cases) {
        // Emptied in each turn, so that the detail found belongs to this number.
        host.messages.all.clear();
        EXPECT_EQ(qx_start_session(number), QX_BAD_SESSION_NUMBER);
        EXPECT_EQ(host.messages.detail_of(kSessionNumberUnusable), detail);
    }
    // The refused starts leave no report folder; the lock file is there because of the hold taken
    // above.
    EXPECT_EQ(platform::entry_names(host.home.path("Output")),
              std::vector<std::string>{platform::NumberHold::kLockFileName});
    EXPECT_EQ(contents(host.home.path("DiaSessions.txt")), "") << "a refused number is not taken";

    // A date pattern keeps the number out of the folder name, so the limit of five digits falls
    // away. 100000 has six digits and still fits the file names.
    host.set("Session", "OutputSubDirectory", "yyyymmdd");
    EXPECT_EQ(qx_start_session(100000), QX_OK) << "the folder does not name it, and its files name it whole";
    EXPECT_EQ(qx_end_session(), QX_OK);
}

TEST(Interface, StartsANewSessionAboveEveryNumberTaken) {
    Host host;
    std::int32_t number = 0;
    auto const new_session = [&number] {
        // Set to a value that no session can have, so that a call which fails to fill it in is
        // noticed.
        number = -1;
        EXPECT_EQ(qx_start_new_session(&number), QX_OK);
        EXPECT_EQ(qx_end_session(), QX_OK);
        return number;
    };
    EXPECT_EQ(new_session(), 1);
    EXPECT_EQ(host.traces_and_progress.back().session, 1);
    // The lower number comes last, to show that the highest number counts and not the latest:
    // after 7 and 3 the next candidate is 8.
    for (std::int32_t const taken : {7, 3}) {
        ASSERT_EQ(qx_start_session(taken), QX_OK);
        ASSERT_EQ(qx_end_session(), QX_OK);
    }
    // A refused number must not raise the count; otherwise the next session would be numbered
    // above 100000.
    EXPECT_EQ(qx_start_session(100000), QX_BAD_SESSION_NUMBER);
    platform::NumberHold other;
    ASSERT_TRUE(platform::make_directory(host.home.path("Output")));
    // With 8 held elsewhere, the search has to step over it to 9. The note then holds 9, the
    // number last taken, not the next one free.
    ASSERT_EQ(other.hold(host.home.path("Output"), 8), platform::NumberHold::Outcome::kHeld);
    EXPECT_EQ(new_session(), 9);
    EXPECT_EQ(contents(host.home.path("DiaSessions.txt")), "9\n");
    // A caller that does not want to know the number may pass null.
    EXPECT_EQ(qx_start_new_session(nullptr), QX_OK);
}

TEST(Session, NamesItsDirectoriesWithoutTrustingThePattern) {
    // The time is noon in UTC, and it is converted as UTC, so the expected date does not depend on
    // the time zone of the machine.
    std::tm const date = platform::utc_time(1204718400);  // 5 March 2008
    // Names are cut to 8 characters: session 123456 gives Rep123456, cut to Rep12345, and
    // Day_20080305 becomes Day_2008. The number is put in once, so in the sixth pattern %x gives
    // ff, the doubled percent sign gives one, and the later %d stays as text. Conversions that
    // take no integer, such as %s and %n, and an excessive width are also left as text.
    std::tuple<char const*, int, char const*> const cases[] = {
        {"Rep%05lu", 42, "Rep00042"},    {"Rep%05lu", 123456, "Rep12345"}, {"yymmdd", 1, "080305"},
        {"Day_yyyymmdd", 1, "Day_2008"}, {"%s%n%d", 7, "%s%n7"},           {"%x%%%d%", 255, "ff%%d%"},
        {"%99999d", 1, "%99999d"}};
    for (auto const& [pattern, session, name] : cases) EXPECT_EQ(sub_directory_name(pattern, session, date), name);
}

TEST(Session, ReportsWhatItLacks) {
    Host host;
    EXPECT_EQ(host.diagnose(demo_records()).status, kDescriptionHasNoStation);
    // A description that is set but absent ends in the same status as none at all; what tells them
    // apart is the message with the full path.
    host.describe("absent.txt");
    EXPECT_EQ(host.diagnose(demo_records()).status, kDescriptionHasNoStation);
    EXPECT_THAT(host.messages.detail_of(kDescriptionBatchMissing), HasSubstr(host.home.path("absent.txt")));

    // Unlike the optional files in the next test, a missing Diagnose.ini is reported as fatal.
    platform::remove_file(host.home.path("Diagnose.ini"));
    host.diagnose(demo_records());
    EXPECT_EQ(host.messages.lines(QX_SEVERITY_FATAL),
              "10106 Support files are missing from the home: the build and the installation put them beside the "
              "programs, in bin; copy them from there (" +
                  host.home.path() + ": Diagnose.ini)\n");
}

TEST(Session, SaysOnceWhichSupportFilesAHomeLacksAndWhereTheyComeFrom) {
    for (char const* language : {"UK", "DE", "FR"}) {
        SCOPED_TRACE(language);
        // A new Host in each turn gives each language a complete home and an empty message list.
        Host host{language};
        for (char const* name : {"TalvenTextPool.txt", "DiaPrMsg.txt", "DiaFilt.bin", "DiaSign.txt"}) {
            ASSERT_TRUE(platform::remove_file(host.home.path(name)));
        }
        qx_start_session(1);
        qx_end_session();
        // Without the pool no phrase can be looked up; a session that ends is no phrase that it lacks.
        ASSERT_EQ(host.messages.all.size(), 1U) << host.messages.lines(QX_SEVERITY_WARNING);
        // The reference points into messages.all, which host.diagnose empties, so it has to be
        // used before that call.
        SessionMessage const& message = host.messages.all.front();
        EXPECT_EQ(message.code, kSupportFileMissing);
        EXPECT_EQ(message.severity, QX_SEVERITY_FATAL);
        EXPECT_EQ(std::string{message.detail},
                  host.home.path() + ": TalvenTextPool.txt, DiaPrMsg.txt, DiaFilt.bin, DiaSign.txt");
        // The library's own words are those of the pool, which says them once it is there.
        host.home.write("TalvenTextPool.txt", *platform::read_file(test::support_path("TalvenTextPool.txt")));
        std::array<char, 256> pool_text{};
        ASSERT_EQ(qx_get_error_text(kSupportFileMissing, pool_text.data()), QX_OK);
        // The message was posted while the pool was absent, so its text came from the library
        // itself. It must equal the pool's entry in each language; a change to one needs the same
        // change to the other.
        EXPECT_STREQ(message.text, pool_text.data());
        EXPECT_THAT(message.text, HasSubstr("bin"));

        // With the pool back, three files are still missing. The same code is posted again, but no
        // longer as fatal.
        host.diagnose({});
        EXPECT_EQ(host.messages.count(kSupportFileMissing), 1);
        EXPECT_EQ(host.messages.lines(QX_SEVERITY_FATAL), "") << "the optional files alone are missing";
        EXPECT_EQ(host.messages.detail_of(kSupportFileMissing),
                  host.home.path() + ": DiaPrMsg.txt, DiaFilt.bin, DiaSign.txt");
    }
}

TEST(Session, TellsTheHostOfASettingThatItCannotRead) {
    Host host;
    host.set("PreProcessing", "AnalogChannelsLimit", "lots");
    // The diagnosis has no records and fails anyway; what counts is that the setting is reported
    // once, with its section, key and value.
    host.diagnose({});
    EXPECT_EQ(host.messages.count(kIniBadValue), 1);
    EXPECT_THAT(host.messages.detail_of(kIniBadValue), EndsWith(": [PreProcessing] AnalogChannelsLimit=lots"));
}

TEST(Session, LeavesNoEmptyReportFolderOfItsOwnBehind) {
    Host host;
    EXPECT_EQ(host.diagnose(demo_records()).status, kDescriptionHasNoStation);
    // The failed diagnosis had to create Output and the session's folder in it, and both are gone
    // again.
    EXPECT_FALSE(platform::is_directory(host.home.path("Output")));

    ASSERT_TRUE(platform::make_directory(host.home.path("Output")));
    // This folder exists before session 2 starts, so it does not belong to the session and must
    // outlast the failure, although it is empty.
    ASSERT_TRUE(platform::make_directory(host.home.path("Output/Rep00002")));
    EXPECT_EQ(host.diagnose(demo_records(), 2).status, kDescriptionHasNoStation);
    EXPECT_TRUE(platform::is_directory(host.home.path("Output/Rep00002")));

    host.describe(demo_description());
    ASSERT_TRUE(host.diagnose(demo_records()).valid) << host.messages.lines();
    EXPECT_TRUE(platform::is_readable_file(host.output("Qx000001_home.html")));
}

TEST(Session, WritesJournalAndTraceAtTheChosenLevel) {
    Host host;
    for (char const* key : {"DebugMode", "CreateMessageLogFile", "CreateInfoLogFile"}) host.set("Debug", key, "1");
    host.set("Debug", "ForcedDebugLevel", "2");
    // The queue is empty on purpose: error 10107 then has to appear in the journal as well as in
    // the trace.
    host.diagnose({});
    EXPECT_THAT(contents(host.output("Qx000001_msg.txt")), HasSubstr("\tError SESSION:10107: \t"));
    EXPECT_THAT(
        contents(host.output("Qx000001_info.txt")),
        AllOf(
            HasSubstr("  Debug level = 2 (details)\r\n"),
            HasSubstr("Empty queue when starting run_diagnostic()!\r\nAbrupt end of run_diagnostic, error no. 10107")));
}

TEST(Session, CopiesTheTextReportOnlyWhenThereIsOneAndSaysWhereItCannot) {
    Host host;
    host.describe(demo_description());
    // The largest number that the folder name can hold; the file name pads it to six digits, as
    // Qx099999.txt.
    auto const diagnosis = host.diagnose(demo_records(), 99999);
    ASSERT_EQ(diagnosis.report_copy, host.home.path("Qx099999.txt")) << host.messages.lines();
    EXPECT_NE(contents(*diagnosis.report_copy), "");
    EXPECT_EQ(diagnosis.record_uids, "e01_A.cfg~e01_B.cfg");

    // Where the copy cannot be written, it is said, and none is named.
    host.messages.all.clear();
    // Made call by call, because the target folder of the copy has to be one that does not exist.
    ASSERT_EQ(qx_start_session(1), QX_OK);
    ASSERT_EQ(Host::load(demo_records()), QX_OK);
    ASSERT_EQ(qx_run_diagnostic(), QX_OK);
    // A copy that cannot be written does not fail the reports: the status stays QX_OK, and the
    // failure shows in the message and in the missing name.
    ASSERT_EQ(qx_produce_diagnostic_reports(host.home.path("absent").c_str()), QX_OK);
    EXPECT_EQ(Host::results().report_copy, std::nullopt);
    EXPECT_EQ(host.messages.detail_of(kReportCopyNotWritten),
              host.home.path("absent/Qx000001.txt") + ": No such file or directory");
    ASSERT_EQ(qx_end_session(), QX_OK);

    host.set("Reports", "ProduceTextReport", "0");
    EXPECT_EQ(host.diagnose(demo_records()).report_copy, std::nullopt);
    EXPECT_EQ(host.messages.count(kReportCopyNotWritten), 0) << "without a text report there is nothing to copy";

    host.set("Session", "RunEventAnalysis", "0");
    auto const unanalysed = host.diagnose(demo_records());
    // Leaving out the analysis is a choice, not an error, so the status is good while the result
    // is marked as not valid.
    EXPECT_EQ(unanalysed.status, kOk);
    EXPECT_FALSE(unanalysed.valid);
}

TEST(Session, FindsARelativeRecordAfterTheDirectoryHasChanged) {
    Host host;
    host.describe(demo_description());
    // The directory changes after the Host has initialised the library, so the bare name must be
    // resolved against the directory current at the time of the diagnosis. Naming the .dat file is
    // enough to find the record.
    platform::set_current_directory(test::source_path("examples/demo"));
    EXPECT_TRUE(host.diagnose({"e01_A.dat"}).valid) << host.messages.lines();
}

TEST(Session, ThatWasNeverEndedLeavesNothingToTheNext) {
    Host host;
    host.set("Debug", "CreateMessageLogFile", "1");
    host.describe(demo_description());
    auto const alone = host.diagnose({demo_records()[0]});
    ASSERT_TRUE(alone.valid) << host.messages.lines();

    host.describe("");
    // This session gets the record of end B, fails for want of a description, and is left without
    // qx_end_session.
    ASSERT_EQ(qx_start_session(1), QX_OK);
    Host::load({demo_records()[1]});
    ASSERT_NE(qx_run_diagnostic(), QX_OK);

    host.describe(demo_description());
    // The whole result is compared with that of the first run. Had the record of end B stayed
    // queued, two ends would have been analysed and the result would differ.
    EXPECT_EQ(host.diagnose({demo_records()[0]}), alone);
    EXPECT_EQ(host.messages.lines(), "");
}

/// Puts the demo's record of one end under the names given, byte for byte, whatever they hold.
void place_record(char end, std::string const& cfg, std::string const& dat) {
    std::string const demo = test::source_path(std::string{"examples/demo/e01_"} + end);
    // Only a slash separates folders here, so a backslash in a name stays part of the file name.
    // The copies that follow throw if the target already exists.
    std::filesystem::create_directories(std::filesystem::path{cfg}.parent_path());
    std::filesystem::copy_file(demo + ".cfg", cfg);
    std::filesystem::copy_file(demo + ".dat", dat);
}

/// Alone, the record of end A locates the fault 18.084 km from A, and that of end B some 82 km from B.
constexpr float kDistanceFromA = 18.084F;

TEST(Session, ReadsTheRecordThatALongPathNames) {
    Host host;
    host.describe(demo_description());
    std::string const folder = host.home.path("long");
    // The 11 characters taken off are the slash before the filler and the ten of "/e01_A.cfg",
    // which brings the path to exactly 264.
    std::string const path = folder + '/' + std::string(264 - folder.size() - 11, 'x') + "/e01_A.cfg";
    ASSERT_EQ(path.size(), 264U);
    place_record('A', path, platform::with_extension(path, ".dat"));
    // A decoy: if the path were cut to 259 characters, the record of end B would be found there,
    // and the distance would be about 82 km instead of 18.
    std::string const cut = path.substr(0, 259);  // ".../e01_"
    place_record('B', cut + ".CFG", cut);

    auto const diagnosis = host.diagnose({path});
    ASSERT_TRUE(diagnosis.valid) << host.messages.lines();
    EXPECT_NEAR(diagnosis.distance, kDistanceFromA, 1.0F);
}

TEST(Session, TakesLongPathsFromItsSettingsWhole) {
    Host host;
    // Each folder name stays within the 255 bytes that common file systems allow, while the two
    // together make the path longer than 300 characters.
    std::string const deep = host.home.path(std::string(150, 'd') + '/' + std::string(150, 'e'));
    std::filesystem::create_directories(deep);
    std::filesystem::copy(test::source_path("examples/demo/description"), deep + "/description",
                          std::filesystem::copy_options::recursive);
    host.describe(deep + "/description/load.txt");
    host.set("Session", "OutputRootDirectory", deep + "/Output");

    ASSERT_TRUE(host.diagnose({demo_records()[0]}).valid) << host.messages.lines();
    EXPECT_TRUE(platform::is_readable_file(deep + "/Output/Rep00001/Qx000001.txt"));
}

/// The path is relative to a folder other than the host's, and opened as it is given, but with that folder in front it
/// would be longer than any path that the system opens.
TEST(Session, ReadsARecordByARelativePathTooLongToBeMadeAbsolute) {
    Host host;
    host.describe(demo_description());
    std::filesystem::create_directory(host.home.path("records"));
    ASSERT_TRUE(platform::set_current_directory(host.home.path("records")));
    // With the folder and a slash in front, the path of the configuration file is 2 characters too long.
    std::size_t const folders = platform::kLongestPath + 2 - host.home.path("records/").size() - 9;
    std::string relative;
    while (relative.size() + 201 < folders) relative += std::string(200, 'r') + '/';
    // At most 201 characters remain after the loop. If folders were 500, the loop would stop at
    // 402, and 97 letters and a slash would fill the rest.
    relative += std::string(folders - relative.size() - 1, 's') + '/';
    std::filesystem::create_directories(relative);
    relative += "e01_A";
    std::filesystem::copy_file(demo_records().front(), relative + ".cfg");
    std::filesystem::copy_file(platform::with_extension(demo_records().front(), ".dat"), relative + ".dat");
    ASSERT_EQ(platform::absolute_host_path(relative + ".cfg").size(), platform::kLongestPath + 2);

    auto const diagnosis = host.diagnose({relative + ".cfg"});
    // A name that does not exist, to see how the message shows a path of this length: the front is
    // cut and marked with dots, and the file name at the end is kept.
    EXPECT_FALSE(host.diagnose({relative + "x.cfg"}).valid);
    // Removed by its short relative name, since the absolute paths inside are too long to open,
    // and before the ASSERT below, which would leave the test early.
    std::filesystem::remove_all(relative.substr(0, relative.find('/')));
    ASSERT_TRUE(diagnosis.valid) << host.messages.lines();
    EXPECT_NEAR(diagnosis.distance, kDistanceFromA, 1.0F);
    EXPECT_THAT(host.messages.detail_of(kQueueCfgNotOpened), testing::StartsWith("...rrr")) << "cut, and saying so";
    EXPECT_THAT(host.messages.detail_of(kQueueCfgNotOpened), EndsWith("/e01_Ax.cfg"));
}

TEST(Session, TakesANameWithBackslashesAsSpelledWhereItExists) {
    Host host;
    host.describe(demo_description());
    // Taken literally, this is a file in rec whose name contains backslashes. Read as separators,
    // they would lead to elsewhere/e02_A, where the record of end B waits as a decoy.
    std::string const spelled = host.home.path() + "/rec/..\\elsewhere\\e02_A";
    place_record('A', spelled + ".cfg", spelled + ".dat");
    place_record('B', host.home.path("elsewhere/e02_A.cfg"), host.home.path("elsewhere/e02_A.dat"));

    auto const diagnosis = host.diagnose({spelled + ".cfg"});
    ASSERT_TRUE(diagnosis.valid) << host.messages.lines();
    EXPECT_NEAR(diagnosis.distance, kDistanceFromA, 1.0F);

    // Without its data file the record must fail; the file of the same name in elsewhere must not
    // be used in its place.
    std::filesystem::remove(spelled + ".dat");
    EXPECT_FALSE(host.diagnose({spelled + ".cfg"}).valid) << "with the data of elsewhere/e02_A";
    EXPECT_THAT(host.messages.lines(), HasSubstr("rec/..\\elsewhere\\e02_A.dat")) << host.messages.lines();
}

/// A viewer model file of the recorder at end B, whose first analog channel is known to the description.
void write_model_of_end_b(std::string const& path) {
    PeltaModelHeader header;
    header.enhanced = true;
    header.device_key_type = PsdDeviceKeyType::kComtradeRecDevId;
    header.device_key_id = header.device_name = "REC_B";
    // The header announces one analog channel, and exactly one signal is written below; the two
    // have to agree.
    header.analog_count = 1;
    header.times.start_valid = true;
    // tm_year counts from 1900, so 126 is the year 2026.
    header.times.start.tm_year = 126;
    header.times.start.tm_mday = 1;
    platform::File file;
    // A failing ASSERT in a helper returns from the helper alone; the calling test goes on.
    ASSERT_EQ(PeltaModelCreate(file, path, header), kOk);
    ASSERT_EQ(PeltaModelWriteAnalogSignal(file, header, {{PsdChannelKeyType::kComtradeAnalogNumber, "1", "UL1"}}), kOk);
    ASSERT_EQ(PeltaModelClose(file), kOk);
}

TEST(Session, AnalysesTheRecordsThatItCanReadBehindOneThatItCannot) {
    Host host;
    host.describe(demo_description());
    std::string const model = host.home.path("rec.pvl");
    write_model_of_end_b(model);
    ASSERT_EQ(qx_start_session(1), kOk);
    // The model is queued first and holds no samples, so the run has to pass over it and go on to
    // the record of end A.
    ASSERT_EQ(Host::load({model}, QX_FILE_PVL), kOk);
    ASSERT_EQ(Host::load({demo_records().front()}), kOk);
    ASSERT_EQ(qx_run_diagnostic(), kOk) << host.messages.lines();
    // The results are fetched while the session is open, and the session is ended before the first
    // ASSERT on them, so that a failure does not leave it open.
    auto const diagnosis = Host::results();
    qx_end_session();
    ASSERT_TRUE(diagnosis.valid) << host.messages.lines();
    EXPECT_NEAR(diagnosis.distance, kDistanceFromA, 1.0F);
    EXPECT_EQ(host.messages.detail_of(kRecordWithoutSamples), "viewer model file " + model);
}

}  // namespace
}  // namespace qxeva
