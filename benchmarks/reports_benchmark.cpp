// All five reports of the demo's two-ended event, with their sixteen files and the event directory.
#include <benchmark/benchmark.h>

#include "support/host.hpp"

namespace qxeva {
namespace {

void all_reports(benchmark::State& state) {
    test::Host host;
    host.describe(test::demo_description());
    if (qx_start_session(1) != kOk || test::Host::load(test::demo_records()) != kOk || qx_run_diagnostic() != kOk) {
        state.SkipWithError("the event could not be analysed");
    }
    while (state.KeepRunning()) {
        if (qx_produce_diagnostic_reports(host.home.path().c_str()) != kOk) state.SkipWithError("a report failed");
    }
    qx_end_session();
}
BENCHMARK(all_reports)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qxeva
