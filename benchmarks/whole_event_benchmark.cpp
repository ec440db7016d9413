// The example host from start to exit, with all reports on: the time that a user waits, and the memory it takes.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "frame/strings.hpp"
#include "support/host.hpp"
#include "support/loop_volume.hpp"
#include "support/programs.hpp"
#include "support/sinusoid_record.hpp"

namespace {

using namespace qxeva::test;

/// Times the host on the words, after as many runs as `sessions_before` that are not timed.
void run_host(benchmark::State& state, Host const& host, std::vector<std::string> words, int sessions_before = 0) {
    host.describe(demo_description());
    words.insert(words.begin(), {support_path("qxeva-diagnose"), "--home", host.home.path()});
    rusage usage{};
    auto const diagnose = [&] {
        if (!succeeds(words, &usage)) state.SkipWithError("the host gave no diagnosis");
    };
    for (int session = 0; session < sessions_before; ++session) diagnose();
    for (auto _ : state) diagnose();
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

void two_ended(benchmark::State& state) { run_host(state, Host{}, demo_records()); }

void single_ended(benchmark::State& state) { run_host(state, Host{}, {demo_records()[0]}); }

/// The report folders of as many earlier sessions as the benchmark's argument, from session 2 on, and the note of the
/// highest number taken that they left, from which the host counts on.
void make_report_folders(benchmark::State const& state, Host const& host) {
    for (std::int64_t session = 2; session < 2 + state.range(0); ++session) {
        std::filesystem::create_directories(
            host.home.path(qxeva::str_printf("Output/Rep%05lld", static_cast<long long>(session))));
    }
    host.home.write("DiaSessions.txt", std::to_string(1 + state.range(0)) + '\n');
}

/// A diagnosis service that has run for years: the output root holds a report folder for each earlier session, and
/// the session before this one has looked for the same files there.
void two_ended_beside_report_folders(benchmark::State& state) {
    Host const host;
    make_report_folders(state, host);
    run_host(state, host, demo_records(), 1);
}

/// Sets TMPDIR while it lives, where a Host makes its home.
class TemporaryFilesIn {
public:
    explicit TemporaryFilesIn(std::string const& directory) {
        if (char const* const before = std::getenv("TMPDIR")) before_ = before;
        ::setenv("TMPDIR", directory.c_str(), 1);
    }
    ~TemporaryFilesIn() {
        if (before_) {
            ::setenv("TMPDIR", before_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    TemporaryFilesIn(TemporaryFilesIn const&) = delete;
    TemporaryFilesIn& operator=(TemporaryFilesIn const&) = delete;

private:
    std::optional<std::string> before_;
};

/// The same service in a burst, sessions one after another without a pause, with its home and the records on ext4 with
/// 128-byte inodes. Its stamps count whole seconds, so that the listings of the output root, of the report folder and
/// of the records' folder are seldom old enough to prove that a name is absent. It takes root, to mount the volume.
void two_ended_burst_beside_report_folders_on_whole_second_stamps(benchmark::State& state) {
    constexpr std::uint64_t kMegabytes = 64;
    LoopVolume const volume{{"-I", "128", "-N", "16384"}, kMegabytes};
    if (!volume.refusal().empty()) {
        state.SkipWithError(("no ext4 volume of its own: " + volume.refusal()).c_str());
        return;
    }
    std::optional<Host> host;
    {
        TemporaryFilesIn const on_the_volume{volume.path()};
        host.emplace();
    }
    make_report_folders(state, *host);
    std::vector<std::string> records;
    for (auto const& record : demo_records()) {
        for (char const* extension : {".cfg", ".dat"}) {
            auto const file = std::filesystem::path{record}.replace_extension(extension);
            std::filesystem::create_directories(host->home.path("Records"));
            std::filesystem::copy_file(file, host->home.path("Records/" + file.filename().string()));
        }
        records.push_back(host->home.path("Records/" + std::filesystem::path{record}.filename().string()));
    }
    run_host(state, *host, records, 1);
}

/// Station A's record at 6400 samples/s, as a recorder in the field takes it: load, 90 ms of fault, a dead line.
void long_record(benchmark::State& state) {
    Host const host;
    auto const samples = static_cast<int>(state.range(0));
    SinusoidRecord record{6400, 50};
    record.add(samples / 4, {{{13400, 0}, {13400, -120}, {13400, 120}, {300, -20}, {300, -140}, {300, 100}}});
    record.add(576, {{{6700, -5}, {14000, -123}, {14000, 123}, {4000, -75}, {300, -140}, {300, 100}}});
    record.add(samples - record.samples(), {});
    run_host(state, host, {record.write(host.home, 0)});
}

void medians(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(31)->ReportAggregatesOnly();
}

BENCHMARK(two_ended)->Apply(medians);
BENCHMARK(single_ended)->Apply(medians);
BENCHMARK(two_ended_beside_report_folders)->Arg(0)->Arg(1000)->Arg(10000)->Apply(medians);
BENCHMARK(two_ended_burst_beside_report_folders_on_whole_second_stamps)
    ->Arg(0)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK(long_record)->Arg(5250)->Arg(10500)->Arg(21000)->Apply(medians);

}  // namespace
