// COMTRADE to BIN, in bytes of the data file per second: 12 analog and 16 digital channels, by number of samples. And
// the prescan of a record that states no rate, which takes it from the time stamps.
#include <cmath>

#include <benchmark/benchmark.h>

#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "records/record_queue.hpp"
#include "support/comtrade_record.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

void convert_record(benchmark::State& state, bool binary) {
    test::ComtradeRecord source{.binary = binary, .line_end = "\r\n"};
    source.analog.resize(12);
    source.digital.resize(16);
    for (int i = 0; i < state.range(0); ++i) {
        double angle = 0.0641 * i;
        for (auto& channel : source.analog) channel.push_back(static_cast<int>(30000 * std::sin(angle += 2.0)));
        for (auto& channel : source.digital) channel.push_back(i / 1000 % 2);
    }

    test::MessageLog const log;
    test::TempDirectory const directory;
    std::string const data = source.dat();
    directory.write("x.CFG", source.cfg());
    RecordQueue queue;
    dfq_queue_dat(queue, QueuedFileKind::DFQ_COMTRADE, directory.write("x.DAT", data));
    test::link_all_channels(queue.front());
    for ([[maybe_unused]] auto iteration : state) {
        if (test::convert(queue.front(), directory.path("x.BIN")) != kOk) state.SkipWithError("not converted");
        platform::remove_file(directory.path("x.BIN"));  // as a session does; overwriting would wait for the disk
    }
    state.SetBytesProcessed(state.iterations() * std::ssize(data));
}

/// Samples at 4 kHz on a clock of 1 us, each stamp off by up to three ticks either way.
void queue_record_without_rate(benchmark::State& state) {
    test::MessageLog const log;
    test::TempDirectory const directory;
    auto const samples = state.range(0);
    directory.write("x.CFG", str_printf("S,R1,1999\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n50\n0\n0,%lld\n"
                                        "01/02/2003,04:05:06\n01/02/2003,04:05:06\nASCII\n1\n",
                                        static_cast<long long>(samples)));
    std::string data;
    for (long long i = 0; i < samples; ++i) data += str_printf("%lld,%lld,7\n", i + 1, 250 * i + i * 7919 % 101 % 7);
    std::string const path = directory.write("x.DAT", data);
    RecordQueue queue;
    for ([[maybe_unused]] auto iteration : state) {
        queue.clear();
        if (dfq_queue_dat(queue, QueuedFileKind::DFQ_COMTRADE, path) != kOk) state.SkipWithError("not queued");
    }
    state.SetBytesProcessed(state.iterations() * std::ssize(data));
}

BENCHMARK(queue_record_without_rate)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert_record, ascii, false)->Arg(5000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert_record, binary, true)->Arg(5000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qxeva
