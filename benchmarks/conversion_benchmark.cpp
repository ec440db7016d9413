// COMTRADE to BIN, in bytes of the data file per second: 12 analog and 16 digital channels, by number of samples.
#include <cmath>

#include <benchmark/benchmark.h>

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

BENCHMARK_CAPTURE(convert_record, ascii, false)->Arg(5000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert_record, binary, true)->Arg(5000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qxeva
