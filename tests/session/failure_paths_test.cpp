// What a host and an operator see of a run that memory or a fault in the code has ended.
#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <stdexcept>

#include <gmock/gmock.h>

#include "frame/fault_points.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "monitoring/status_codes.hpp"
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

constexpr char const* kTraceFile = "Qx000001_info.txt";

TEST(FailurePaths, AnExceptionEndsTheRunAsAFailingStepDoes) {
    struct Case {
        char const* what;
        FaultPoint point;
        std::exception_ptr error;
        Status code;
        char const* trace;
        char const* log;
        Status end_of_session;  ///< refused when the failure was fatal
    };
    Case const cases[] = {
        {"an internal error", FaultPoint::kAnalysis, std::make_exception_ptr(std::logic_error{"a broken invariant"}),
         kInternalError, "Exception: a broken invariant\r\nInternal error in run_diagnostic()!\r\n",
         "\t1\tDiagnostic ERROR 10001: Internal error of the analysis engine", QX_OK},
        {"memory running out", FaultPoint::kAnalysis, std::make_exception_ptr(std::bad_alloc{}), kOutOfMemory,
         "Out of memory in run_diagnostic()!\r\n", "\t1\tDiagnostic ERROR 5001: Out of memory", QX_WRONG_STATE},
        {"memory running out for the monitors", FaultPoint::kEquipmentMonitoring,
         std::make_exception_ptr(std::bad_alloc{}), kMonitoringOutOfMemory, "run_monitoring() failed!\r\n",
         "\t1\tDiagnostic ERROR 6001: There is not enough memory to monitor the circuit breakers", QX_OK},
    };
    Host host;
    host.describe(demo_description());
    host.set("Debug", "DebugMode", "1");
    host.set("Debug", "CreateInfoLogFile", "1");
    for (Case const& given : cases) {
        SCOPED_TRACE(given.what);
        host.messages.all.clear();
        ASSERT_EQ(qx_start_session(1), QX_OK);
        ASSERT_EQ(Host::load(demo_records()), QX_OK);
        arm_fault_point(given.point, given.error);
        EXPECT_EQ(qx_run_diagnostic(), given.code);

        EXPECT_EQ(host.messages.count(given.code), 1);
        EXPECT_THAT(contents(host.home.path("DiaLog.txt")), HasSubstr(given.log));
        EXPECT_THAT(contents(host.output(kTraceFile)),
                    HasSubstr(given.trace + str_printf("Abrupt end of run_diagnostic, error no. %d", given.code)));
        EXPECT_EQ(Host::results().status, QX_NO_RESULT);
        EXPECT_EQ(qx_produce_diagnostic_reports(host.home.path().c_str()), QX_NO_RESULT);
        EXPECT_EQ(qx_end_session(), given.end_of_session);
    }
}

TEST(FailurePaths, ADataSetWithoutMemoryIsReportedAndTheNextAreStillQueued) {
    Host host;
    host.describe(demo_description());
    ASSERT_EQ(qx_start_session(1), QX_OK);
    auto const records = demo_records();
    std::array<DataSetDescriptor, 2> data_sets{};
    for (std::size_t i = 0; i < data_sets.size(); ++i) {
        data_sets[i].recordUid = records[i].c_str();
        data_sets[i].fileType = QX_FILE_COMTRADE;
        data_sets[i].filePath = records[i].c_str();
    }
    arm_fault_point(FaultPoint::kQueueing, std::make_exception_ptr(std::bad_alloc{}));
    EXPECT_EQ(qx_load_input_data(2, data_sets.data()), QX_OK);
    EXPECT_EQ(host.messages.count(kQueueOutOfMemory), 1);
    EXPECT_EQ(host.messages.detail_of(kQueueOutOfMemory), records[0]);
    auto const refusal = std::ranges::find(host.messages.all, std::uint32_t{kQueueOutOfMemory}, &SessionMessage::code);
    ASSERT_NE(refusal, host.messages.all.end());
    EXPECT_STREQ(refusal->context, "LoadDataFile");

    ASSERT_EQ(qx_run_diagnostic(), QX_OK) << host.messages.lines();
    EXPECT_EQ(Host::results().record_uids, records[1]);
}

}  // namespace
}  // namespace qxeva
