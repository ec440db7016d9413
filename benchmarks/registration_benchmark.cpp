// Registering one feeder of a long line to its remote feeder, by number of sections, with and without a spur of ten
// sections at the middle. The ratio compares the whole registration with the topology scan that it begins with, which
// it cannot beat; the route to the remote feeder and the line's figures should cost no more than the scan again.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "eva/feeder_registration.hpp"
#include "psd/topology.hpp"
#include "support/message_log.hpp"
#include "support/station_bench.hpp"

namespace qxeva {
namespace {

constexpr int kSpurSections = 10;
constexpr float kSectionKm = 0.1F;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void describe_line(test::StationBench& bench, int sections, bool spur) {
    bench.add_feeder("A", PsdFeederType::kTransmission);
    bench.add_feeder("B", PsdFeederType::kTransmission);
    auto const node = [&](int i) { return i == 0 ? std::string{"A"} : i == sections ? "B" : "N" + std::to_string(i); };
    for (int i = 0; i < sections; ++i) bench.add_section(node(i), node(i + 1), kSectionKm);
    for (int i = 0; spur && i < kSpurSections; ++i)
        bench.add_section(i == 0 ? node(sections / 2) : "S" + std::to_string(i), "S" + std::to_string(i + 1),
                          kSectionKm);
}

void register_line_end(benchmark::State& state) {
    test::MessageLog log;
    test::StationBench bench;
    describe_line(bench, static_cast<int>(state.range(0)), state.range(1) != 0);
    PsdFeeder const& described = bench.psd.feeders[0];

    double scanning = 0;
    double registering = 0;
    for ([[maybe_unused]] auto iteration : state) {
        auto const scan_start = Clock::now();
        PsdFeederTopology topology;
        if (PsdScanFeederTopology(bench.psd, described, topology) != kOk) state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(topology);
        scanning += seconds_since(scan_start);

        auto const start = Clock::now();
        EvaFeeder feeder;
        feeder.psd_feeder = &described;
        feeder.nominal_voltage = described.node->network->nominal_voltage;
        feeder.nominal_frequency = described.node->network->nominal_frequency;
        if (register_feeder(bench.context, feeder) != kOk || feeder.path_branches.empty())
            state.SkipWithError("no route");
        double const elapsed = seconds_since(start);
        registering += elapsed;
        state.SetIterationTime(elapsed);
        log.clear();
    }
    state.counters["scan_ms"] = benchmark::Counter(scanning * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = scanning > 0 ? registering / scanning : 0;
}

BENCHMARK(register_line_end)
    ->ArgNames({"sections", "spur"})
    ->ArgsProduct({{1000, 4000, 14000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qxeva
