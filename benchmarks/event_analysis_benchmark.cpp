// The analysis of an earth fault in a station with many measured feeders.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/message_log.hpp"
#include "support/short_line.hpp"
#include "support/station_bench.hpp"

namespace qxeva::test {
namespace {

void analyse_station(benchmark::State& state) {
    MessageLog log;
    // The remote end is open, so the fault is fed from the local source alone.
    ShortLine const line{
        .nominal_voltage = 20e3, .length = 50, .local_source = {0, 2}, .remote_source = ShortLine::kOpenEnd};
    Terminal const fault = line.faulted({.distance = 10});
    CVec3 const live = balanced(11547);
    CVec3 const load = balanced(100, -20);

    // Four states, so each measured quantity below has four values. The bus voltage is disturbed
    // in the second state only. The first feeder carries load, fault current, no current and load
    // again; the others carry load throughout.
    StationBench station{4};
    station.add_busbar("Bus");
    station.measure_voltages("Bus", {live, fault.voltages, live, live});
    for (int k = 0; k < state.range(0); ++k) {
        std::string const name = std::to_string(k);
        station.add_feeder(name);
        station.add_switch("Q" + name, "Bus", name);
        station.add_section(name, "End" + name, 50);
        station.measure_currents(name,
                                 k == 0 ? std::vector{load, fault.currents, CVec3{}, load} : std::vector(4, load));
    }
    for ([[maybe_unused]] auto iteration : state) {
        // Results, events and messages of the previous pass are dropped, so that every analysis
        // starts from the same station and the lists do not grow with the iterations.
        station.results = {};
        station.monitor_events.clear();
        log.clear();
        benchmark::DoNotOptimize(station.analyse());
    }
}
BENCHMARK(analyse_station)->RangeMultiplier(4)->Range(4, 256)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qxeva::test
