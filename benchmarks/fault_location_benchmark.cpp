// One activation of the line locators, on a line of one section or of three different ones.
#include <benchmark/benchmark.h>

#include "support/faulted_line.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

void locate(benchmark::State& state, bool two_ended, QualityLevel phase_selection) {
    test::MessageLog const log;
    test::LineScenario scenario{.remote_is_recorded = two_ended};
    // Each section overrides only what is named here and keeps the defaults for the rest. With an
    // argument of 1 the scenario keeps its own sections.
    if (state.range(0) == 3) scenario.sections = {{.length = 20}, {.z1 = {0.05, 0.4}}, {.z1 = {0.02, 0.27}}};
    test::FaultedLine line{scenario};
    // The phase selection is written into the state instead of being computed. The type is L1G in
    // all three variants, so the single-ended ones differ only in the level given to it.
    line.feeders[0].states[1].result.ps_fault_type = FaultType::kL1G;
    line.feeders[0].states[1].result.ps_level = phase_selection;
    for ([[maybe_unused]] auto iteration : state) benchmark::DoNotOptimize(line.locate());
}

void by_section_count(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("sections")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(locate, two_ended, true, QualityLevel::kGood)->Apply(by_section_count);
BENCHMARK_CAPTURE(locate, single_ended, false, QualityLevel::kGood)->Apply(by_section_count);
BENCHMARK_CAPTURE(locate, single_ended_of_unknown_type, false, QualityLevel::kPoor)->Apply(by_section_count);

}  // namespace
}  // namespace qxeva
