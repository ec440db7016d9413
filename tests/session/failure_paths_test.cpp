// What a host and an operator see of a run that memory, a fault in the code or its input has ended.
#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>

#include "frame/fault_points.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "monitoring/status_codes.hpp"
#include "psd_io/status_codes.hpp"
#include "records/status_codes.hpp"
#include "session/status_codes.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

using test::contents;
using test::demo_description;
using test::demo_records;
using test::Host;
using testing::HasSubstr;

// Both tests that read this file set DebugMode and CreateInfoLogFile on the host first.
constexpr char const* kTraceFile = "Qx000001_info.txt";

// Returns the text after the last line break of the log. Trailing line ends are stripped first,
// since the search would otherwise stop at the final one and return an empty string: "a\r\nb\r\n"
// becomes "a\r\nb" and gives "b". A log of one line also works, because rfind then returns npos
// and adding 1 wraps to 0.
std::string last_run_log_line(Host const& host) {
    std::string const log = contents(host.home.path("DiaLog.txt"));
    std::string_view line{log};
    while (line.ends_with('\n') || line.ends_with('\r')) line.remove_suffix(1);
    return std::string{line.substr(line.rfind('\n') + 1)};
}

struct Event {
    std::string description;
    std::vector<std::string> records;
};

// An event for the fault points that the demo event cannot serve, such as kSolutionList, which a
// line of two ends does not reach.
Event radial_feeder() {
    return {test::source_path("tests/validation/descriptions/radial20/load.txt"),
            {test::source_path("tests/validation/radial_feeder/A.cfg")}};
}

TEST(FailurePaths, AnExceptionEndsTheRunAsAFailingStepDoesAndTheNextSessionRunsNormally) {
    struct Case {
        char const* what;
        FaultPoint point;
        Event event;
        // Held as an exception_ptr so that one table can carry a logic_error and a bad_alloc
        // without losing their types.
        std::exception_ptr error;
        Status code;
        char const* trace;
        char const* log;
        Status end_of_session;  ///< refused when the failure was fatal
    };
    auto const out_of_memory = std::make_exception_ptr(std::bad_alloc{});
    constexpr char const* kRunOutOfMemory = "Out of memory in run_diagnostic()!\r\n";
    // Compared with the end of the log line only, so whatever stands before this first tab is left
    // open.
    constexpr char const* kOutOfMemoryLine = "\t1\tDiagnostic ERROR 5001: Out of memory";
    Event const demo{demo_description(), demo_records()};
    // The expected code depends on where the exception arises as well as on its type: the same
    // bad_alloc is fatal in the six rows with kOutOfMemory, but under equipment monitoring it has
    // its own code and the session still ends with QX_OK.
    Case const cases[] = {
        {"an internal error", FaultPoint::kAnalysis, demo,
         std::make_exception_ptr(std::logic_error{"a broken invariant"}), kInternalError,
         "Exception: a broken invariant\r\nInternal error in run_diagnostic()!\r\n",
         "\t1\tDiagnostic ERROR 10001: Internal error of the analysis engine", QX_OK},
        {"reading the samples", FaultPoint::kConversion, demo, out_of_memory, kOutOfMemory, kRunOutOfMemory,
         kOutOfMemoryLine, QX_WRONG_STATE},
        {"pre-processing", FaultPoint::kPreprocessing, demo, out_of_memory, kOutOfMemory, kRunOutOfMemory,
         kOutOfMemoryLine, QX_WRONG_STATE},
        {"the analysis", FaultPoint::kAnalysis, demo, out_of_memory, kOutOfMemory, kRunOutOfMemory, kOutOfMemoryLine,
         QX_WRONG_STATE},
        {"locating on a line", FaultPoint::kLineLocation, demo, out_of_memory, kOutOfMemory, kRunOutOfMemory,
         kOutOfMemoryLine, QX_WRONG_STATE},
        {"listing the suspected sections", FaultPoint::kSolutionList, radial_feeder(), out_of_memory, kOutOfMemory,
         kRunOutOfMemory, kOutOfMemoryLine, QX_WRONG_STATE},
        {"rating a medium-voltage location", FaultPoint::kLocationQuality, radial_feeder(), out_of_memory, kOutOfMemory,
         kRunOutOfMemory, kOutOfMemoryLine, QX_WRONG_STATE},
        {"monitoring the breakers", FaultPoint::kEquipmentMonitoring, demo, out_of_memory, kMonitoringOutOfMemory,
         "run_monitoring() failed!\r\n",
         "\t1\tDiagnostic ERROR 6001: There is not enough memory to monitor the circuit breakers", QX_OK},
    };
    // One host serves all the cases, so anything a failed run leaves behind would show up in the
    // runs after it.
    Host host;
    host.set("Debug", "DebugMode", "1");
    host.set("Debug", "CreateInfoLogFile", "1");
    for (Case const& given : cases) {
        SCOPED_TRACE(given.what);
        host.describe(given.event.description);
        // The count below must see this run alone; kOutOfMemory is expected in six cases and would
        // otherwise add up.
        host.messages.all.clear();
        ASSERT_EQ(qx_start_session(1), QX_OK);
        ASSERT_EQ(Host::load(given.event.records), QX_OK);
        {
            // Armed after loading and disarmed at the end of the block, so the fault can strike
            // only the run, and the calls below meet no armed point.
            ArmedFaultPoint const armed{given.point, given.error};
            EXPECT_EQ(qx_run_diagnostic(), given.code);
        }
        EXPECT_EQ(host.messages.count(given.code), 1) << host.messages.lines();
        EXPECT_THAT(last_run_log_line(host), testing::EndsWith(given.log));
        // The cause and the closing line are searched for as one string, so nothing may be written
        // between them.
        EXPECT_THAT(contents(host.output(kTraceFile)),
                    HasSubstr(given.trace + str_printf("Abrupt end of run_diagnostic, error no. %d", given.code)));
        EXPECT_EQ(Host::results().status, QX_NO_RESULT);
        EXPECT_EQ(qx_produce_diagnostic_reports(host.home.path().c_str()), QX_NO_RESULT);
        EXPECT_EQ(qx_end_session(), given.end_of_session);

        // Must succeed even where qx_end_session() has just been refused: the same records now run
        // with nothing armed.
        EXPECT_TRUE(host.diagnose(given.event.records).valid) << host.messages.lines();
    }
}

TEST(FailurePaths, MemoryThatRunsOutForTheReportsFailsThemAndTheNextSessionRunsNormally) {
    Host host;
    host.describe(demo_description());
    host.set("Debug", "DebugMode", "1");
    host.set("Debug", "CreateInfoLogFile", "1");
    ASSERT_EQ(qx_start_session(1), QX_OK);
    ASSERT_EQ(Host::load(demo_records()), QX_OK);
    ASSERT_EQ(qx_run_diagnostic(), QX_OK);
    {
        // Armed only once the run has succeeded, so that there is a result for the failure to take
        // away.
        ArmedFaultPoint const armed{FaultPoint::kReports, std::make_exception_ptr(std::bad_alloc{})};
        EXPECT_EQ(qx_produce_diagnostic_reports(host.home.path().c_str()), kOutOfMemory);
    }
    EXPECT_EQ(host.messages.count(kOutOfMemory), 1);
    EXPECT_THAT(contents(host.output(kTraceFile)), HasSubstr("Out of memory in produce_reports()!\r\n"));
    // The run returned QX_OK, yet its result is no longer offered after the reports have run out
    // of memory.
    EXPECT_EQ(Host::results().status, QX_NO_RESULT);
    EXPECT_EQ(qx_end_session(), QX_WRONG_STATE);

    EXPECT_TRUE(host.diagnose(demo_records()).valid) << host.messages.lines();
}

TEST(FailurePaths, APointThatIsArmedButNeverReachedIsDisarmedWithItsScope) {
    Host host;
    host.describe(demo_description());
    {
        ArmedFaultPoint const armed{FaultPoint::kSolutionList, std::make_exception_ptr(std::bad_alloc{})};
        EXPECT_TRUE(host.diagnose(demo_records()).valid);  // a line of two ends has no sections to suspect
    }
    // This event does reach kSolutionList, as the first test shows, so a fault still armed from
    // the block above would make its diagnosis fail.
    Event const radial = radial_feeder();
    host.describe(radial.description);
    EXPECT_TRUE(host.diagnose(radial.records).valid) << host.messages.lines();
    pass_fault_point(FaultPoint::kNone);  // nothing is armed there, not even when nothing is armed at all
}

TEST(FailurePaths, ADataSetWithoutMemoryIsReportedAndTheNextAreStillQueued) {
    Host host;
    host.describe(demo_description());
    ASSERT_EQ(qx_start_session(1), QX_OK);
    auto const records = demo_records();
    // The descriptors point into the strings of records, which therefore has to outlive the load
    // call.
    std::array<DataSetDescriptor, 2> data_sets{};
    for (std::size_t i = 0; i < data_sets.size(); ++i) {
        data_sets[i].recordUid = records[i].c_str();
        data_sets[i].fileType = QX_FILE_COMTRADE;
        data_sets[i].filePath = records[i].c_str();
    }
    {
        // Stays armed while both data sets are queued; the expectations below hold only if it
        // strikes once, at the first.
        ArmedFaultPoint const armed{FaultPoint::kQueueing, std::make_exception_ptr(std::bad_alloc{})};
        // The call succeeds although one data set is refused; the host learns of the refusal from
        // the message alone.
        EXPECT_EQ(qx_load_input_data(2, data_sets.data()), QX_OK);
    }
    EXPECT_EQ(host.messages.count(kQueueOutOfMemory), 1);
    EXPECT_EQ(host.messages.detail_of(kQueueOutOfMemory), records[0]);
    auto const refusal = std::ranges::find(host.messages.all, std::uint32_t{kQueueOutOfMemory}, &SessionMessage::code);
    ASSERT_NE(refusal, host.messages.all.end());
    EXPECT_STREQ(refusal->context, "LoadDataFile");

    ASSERT_EQ(qx_run_diagnostic(), QX_OK) << host.messages.lines();
    // Each uid was set to its record's path, so this proves that the second record, and no other,
    // was diagnosed.
    EXPECT_EQ(Host::results().record_uids, records[1]);
}

TEST(FailurePaths, AFailedRunSaysItsCodeOnceWhereItsCauseIsKnown) {
    struct Case {
        char const* what;
        Status code;
        char const* context;  ///< of the message: the step that knew the cause, else none
        char const* detail;
    };
    Case const cases[] = {
        {"a data file whose first line lacks a field", kDataFieldMissing,
         "RunDiagnostic/PreProc/ConversionsToBin/Record#1", "line 1 of "},
        {"a binary description that is not there", kPsdCannotOpenBinaryFile,
         "RunDiagnostic/LoadPowerSystemDescription/LoadPsdBinary", "absent.bin"},
        {"no data set, which only the run's end can say", kNothingQueued, "", "at least one record"},
    };
    test::TempDirectory const directory;
    std::string dat = contents(test::source_path("examples/demo/e01_A.dat"));
    auto const first_line_end = dat.find_first_of("\r\n");
    auto const last_field = dat.rfind(',', first_line_end);
    // Removes the last field with its comma and keeps the line end: in "1,0,5,7\r\n" the line ends
    // at 7 and the last comma is at 5, so two characters go and "1,0,5\r\n" remains.
    dat.erase(last_field, first_line_end - last_field);
    directory.write("A.dat", dat);
    // Shares its base name with A.dat, as COMTRADE pairs the two files, and is copied unchanged,
    // so it still declares the field that the data now lacks.
    std::string const record = directory.write("A.cfg", contents(test::source_path("examples/demo/e01_A.cfg")));

    Host host;
    for (Case const& given : cases) {
        SCOPED_TRACE(given.what);
        host.describe(demo_description());
        // The host is shared, so the path to absent.bin set by the second case would otherwise
        // carry over into the third.
        host.set("Psd", "FileName", "");
        std::vector<std::string> records{record};
        if (given.code == kPsdCannotOpenBinaryFile) {
            host.describe("");
            host.set("Psd", "FileName", host.home.path("absent.bin"));
            // Intact records, so that the absent description is the only thing that can end this
            // run.
            records = demo_records();
        }
        if (given.code == kNothingQueued) records.clear();
        EXPECT_EQ(host.diagnose(records).status, given.code);
        EXPECT_EQ(host.messages.count(given.code), 1) << host.messages.lines();
        auto const said =
            std::ranges::find(host.messages.all, static_cast<std::uint32_t>(given.code), &SessionMessage::code);
        ASSERT_NE(said, host.messages.all.end());
        EXPECT_STREQ(said->context, given.context);
        // Only a part is compared, since the details may hold paths that differ from run to run.
        EXPECT_THAT(said->detail, HasSubstr(given.detail));
        EXPECT_THAT(last_run_log_line(host), HasSubstr(str_printf("\tDiagnostic ERROR %d: ", given.code)));
    }
}

}  // namespace
}  // namespace qxeva
