// Taking a new session number, in a new home and in one whose every number has reports.
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "frame/strings.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

namespace fs = std::filesystem;

constexpr int kLargestNumber = 99'999;  // of the report folders "Rep%05lu"

void new_session(benchmark::State& state, bool full) {
    test::Host host;
    if (full) {
        fs::path const root = host.home.path("Output");
        for (int number = 1; number <= kLargestNumber; ++number)
            fs::create_directories(root / str_printf("Rep%05d", number));
        std::ofstream{host.home.path("DiaSessions.txt")} << kLargestNumber << '\n';
    }
    for (auto _ : state) {
        std::int32_t number = -1;
        if (qx_start_new_session(&number) != kOk || qx_end_session() != kOk) state.SkipWithError("no session");
    }
}
BENCHMARK_CAPTURE(new_session, new_home, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_session, full_home, true)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace qxeva
