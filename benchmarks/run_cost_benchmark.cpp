// What a whole run of the example host costs on the demo's event: in a new home, beside 10,000 report folders and
// beside 99,999, where every number has reports. With QX_REFERENCE_BIN naming the folder of another build's programs
// and support files, each run is paired with one of that build in a home of the same kind, in turns, and the medians
// of both and of the pairs' ratios are given side by side.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "frame/strings.hpp"
#include "support/files.hpp"
#include "support/host.hpp"
#include "support/programs.hpp"

namespace qxeva {
namespace {

namespace fs = std::filesystem;

/// A home like the one that an installation ships, whose settings name the demo's description, beside `folders`
/// report folders that each hold a text report.
std::string make_home(test::TempDirectory const& directory, fs::path const& bin, int folders) {
    fs::path const home = directory.path("home");
    fs::create_directories(home / "Output");
    for (char const* const file : {"TalvenTextPool.txt", "DiaPrMsg.txt", "DiaSign.txt", "DiaFilt.bin"}) {
        fs::copy_file(bin / file, home / file);
    }
    fs::copy(bin / "Output/HtmlCommon", home / "Output/HtmlCommon", fs::copy_options::recursive);
    std::ifstream shipped{bin / "Diagnose.ini"};
    std::ofstream settings{home / "Diagnose.ini"};
    for (std::string line; std::getline(shipped, line);) {
        settings << (line.starts_with("BatchFileName=") ? "BatchFileName=" + test::demo_description() : line) << '\n';
    }
    for (int number = 1; number <= folders; ++number) {
        fs::path const folder = home / "Output" / str_printf("Rep%05d", number);
        fs::create_directory(folder);
        std::ofstream{folder / str_printf("Qx%06d.txt", number)} << "report\n";
    }
    if (folders > 0) std::ofstream{home / "DiaSessions.txt"} << folders << '\n';
    return home.string();
}

/// The seconds that a run took; nothing when it failed.
std::optional<double> run_seconds(fs::path const& bin, std::string const& home) {
    std::vector<std::string> words{(bin / "qxeva-diagnose").string(), "--home", home};
    for (auto const& record : test::demo_records()) words.push_back(record);
    auto const start = std::chrono::steady_clock::now();
    if (!test::succeeds(words)) return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::ranges::sort(values);
    std::size_t const middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void whole_run(benchmark::State& state) {
    auto const folders = static_cast<int>(state.range(0));
    fs::path const ours_bin = fs::path{test::support_path("qxeva-diagnose")}.parent_path();
    char const* const reference = std::getenv("QX_REFERENCE_BIN");
    test::TempDirectory const ours_directory;
    test::TempDirectory const reference_directory;
    std::string const ours_home = make_home(ours_directory, ours_bin, folders);
    std::string const reference_home =
        reference != nullptr ? make_home(reference_directory, reference, folders) : std::string{};
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> ratios;
    bool reference_first = false;
    for (auto _ : state) {
        std::optional<double> reference_time;
        if (reference != nullptr && reference_first) reference_time = run_seconds(reference, reference_home);
        auto const ours_time = run_seconds(ours_bin, ours_home);
        if (reference != nullptr && !reference_first) reference_time = run_seconds(reference, reference_home);
        reference_first = !reference_first;
        if (!ours_time || (reference != nullptr && !reference_time)) {
            state.SkipWithError("a run failed");
            break;
        }
        state.SetIterationTime(*ours_time);
        ours.push_back(*ours_time);
        if (reference_time) {
            theirs.push_back(*reference_time);
            ratios.push_back(*ours_time / *reference_time);
        }
    }
    state.counters["ours_ms"] = 1000 * median(ours);
    if (reference != nullptr) {
        state.counters["reference_ms"] = 1000 * median(theirs);
        state.counters["ours_to_reference"] = median(ratios);
    }
}
BENCHMARK(whole_run)
    ->ArgName("report_folders")
    ->Arg(0)
    ->Arg(10'000)
    ->Arg(99'999)
    ->UseManualTime()
    ->Iterations(31)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qxeva
