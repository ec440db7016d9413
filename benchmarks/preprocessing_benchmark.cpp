/*
 * Times the pre-processing of one record, restoring the queue as it was after loading before each
 * run, and relates the time to samples and channels.
 */
#include <benchmark/benchmark.h>

#include "platform/files.hpp"
#include "support/message_log.hpp"
#include "support/recording_bench.hpp"

namespace qxeva {
namespace {

/// From the queued COMTRADE record of a cleared fault, sampled at 4 kHz, to its phasors.
void Preprocessing(benchmark::State& state) {
    test::MessageLog log;
    auto const samples = static_cast<double>(state.range(0));
    test::Recording recording{.rate = 4000, .duration = samples / 4000, .noise = 2};
    // Signals are added in whole sets, so the counter below uses the number reached.
    while (std::ssize(recording.analog) < state.range(1)) {
        for (auto const& signal : test::cleared_fault()) recording.analog.push_back(signal);
    }
    test::RecordingBench bench;
    bench.add(recording);
    RecordQueue const loaded = bench.queue;

    for ([[maybe_unused]] auto const iteration : state) {
        bench.queue = loaded;
        if (bench.run() != kOk) state.SkipWithError("pre-processing failed");
        platform::remove_file(bench.temporary_files.back());
        log.clear();
    }
    // Inverting the rate gives the time for one value: 8000 samples of 6 channels in 4.8 ms make
    // 100 ns.
    state.counters["per_sample_and_channel"] = {
        samples * static_cast<double>(recording.analog.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert};
}

BENCHMARK(Preprocessing)
    ->ArgNames({"samples", "channels"})
    ->ArgsProduct({{2000, 8000, 32000}, {6, 24}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qxeva
