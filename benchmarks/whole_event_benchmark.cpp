// The example host from start to exit, with all reports on: the time that a user waits, and the memory it takes.
#include <filesystem>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frame/strings.hpp"
#include "support/host.hpp"
#include "support/sinusoid_record.hpp"

namespace {

using namespace qxeva::test;

/// Times the host on the words, after as many runs as `sessions_before` that are not timed.
void run_host(benchmark::State& state, Host const& host, std::vector<std::string> words, int sessions_before = 0) {
    host.describe(demo_description());
    words.insert(words.begin(), {support_path("qxeva-diagnose"), "--home", host.home.path()});
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (auto& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t silence;
    posix_spawn_file_actions_init(&silence);
    for (int const stream : {STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&silence, stream, "/dev/null", O_WRONLY, 0);
    }
    rusage usage{};
    auto const diagnose = [&] {
        pid_t child = 0;
        int status = -1;
        if (posix_spawn(&child, arguments[0], &silence, nullptr, arguments.data(), environ) == 0) {
            wait4(child, &status, 0, &usage);
        }
        if (status != 0) state.SkipWithError("the host gave no diagnosis");
    };
    for (int session = 0; session < sessions_before; ++session) diagnose();
    for (auto _ : state) diagnose();
    posix_spawn_file_actions_destroy(&silence);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

void two_ended(benchmark::State& state) { run_host(state, Host{}, demo_records()); }

void single_ended(benchmark::State& state) { run_host(state, Host{}, {demo_records()[0]}); }

/// A diagnosis service that has run for years: the output root holds a report folder for each earlier session, and
/// the session before this one has looked for the same files there.
void two_ended_beside_report_folders(benchmark::State& state) {
    Host const host;
    for (std::int64_t session = 2; session < 2 + state.range(0); ++session) {
        std::filesystem::create_directories(
            host.home.path(qxeva::str_printf("Output/Rep%05lld", static_cast<long long>(session))));
    }
    run_host(state, host, demo_records(), 1);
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
BENCHMARK(long_record)->Arg(5250)->Arg(10500)->Arg(21000)->Apply(medians);

}  // namespace
