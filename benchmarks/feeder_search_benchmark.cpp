// Describing and searching a medium-voltage feeder, by number of nodes. The trunk is 18 km long, each of its nodes
// feeds a load through a lateral, and the fault is near its end, so that the search enters every section.
#include <benchmark/benchmark.h>

#include "support/message_log.hpp"
#include "support/radial_feeder.hpp"

namespace qxeva {
namespace {

constexpr float kTrunkKm = 18;
constexpr float kTotalKva = 3000;

void add_comb(test::RadialFeeder& bench, int teeth) {
    for (int i = 1; i <= teeth; ++i) {
        std::string const name = std::to_string(i);
        bench.add_section("trunk " + name, i == 1 ? "ROOT" : std::to_string(i - 1), name, kTrunkKm / teeth);
        bench.add_section("lateral " + name, name, "end " + name, 0.05F);
        bench.add_load("end " + name, kTotalKva / teeth);
    }
}

void search_feeder(benchmark::State& state) {
    test::MessageLog log;
    test::RadialFeeder coarse;  // small enough to be solved quickly, and much the same seen from the head
    add_comb(coarse, 9);
    test::FeederFault const fault{FaultType::kL1G, "trunk 9", 1.7, 5};

    test::RadialFeeder bench;
    add_comb(bench, static_cast<int>(state.range(0) / 2));
    StateIndex const faulted = bench.add_fault_state(fault.type, coarse.solve(nullptr), coarse.solve(&fault));
    for ([[maybe_unused]] auto iteration : state) {
        if (!bench.locate_by_sections(faulted)) state.SkipWithError("not located");
        log.clear();
    }
    state.counters["km"] = bench.feeder.states[faulted].result.fl.distance;
}

BENCHMARK(search_feeder)->Arg(90)->Arg(900)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qxeva
