// Importing and checking a description through its batch file.
#include <string>

#include <benchmark/benchmark.h>

#include "platform/strings.hpp"
#include "psd/check.hpp"
#include "psd/psd.hpp"
#include "psd_io/batch/batch_file.hpp"
#include "support/host.hpp"

namespace qxeva::test {
namespace {

// Every iteration fills a new Psd, so its construction and destruction are timed together with the
// import and the check. The log is emptied each time, so messages do not pile up from one
// iteration to the next.
void load_and_check(benchmark::State& state, std::string const& batch_file) {
    MessageLog log;
    for ([[maybe_unused]] auto iteration : state) {
        Psd psd;
        PsdProcessBatchFile(psd, batch_file);
        CheckPsd(psd);
        // Set anew on each pass, so it shows the count of the last one. For the generated lines it
        // can be compared with the argument.
        state.counters["sections"] = static_cast<double>(psd.line_sections.size());
        log.clear();
    }
}

void demo_network(benchmark::State& state) {
    TempDirectory const restores_the_current_directory;
    load_and_check(state, demo_description());
}
BENCHMARK(demo_network)->Unit(benchmark::kMillisecond);

/// Rings of 100 sections, so that the nodes fit their table too.
void line_sections(benchmark::State& state) {
    constexpr int kSectionsOfALine = 100;
    std::string lines = "PSD:2.0:LINES\n{Line,Name,String,ADD}\t{Line,Label,String}\n\n";
    std::string sections =
        "PSD:2.0:LINE_SECTIONS\n{Network,Name,String}\t{Line,Name,String}\t{Line_section,Name,String,ADD}\t"
        "{Line_section,Label,String}\t{Line_section,Node1Name,String}\t{Line_section,Node2Name,String}\t"
        "{Line_section,Type,String}\t{Line_section,Length,Float}\t{Line_section,r1,Float}\t{Line_section,x1,Float}\n\n";
    for (int i = 0; i < state.range(0); ++i) {
        int const line = i / kSectionsOfALine;
        if (i % kSectionsOfALine == 0) lines += platform::str_printf("L%d\tLine %d\n", line, line);
        // The second node wraps round within the line and closes the ring: section 250 runs from
        // N250 to N251, but section 299 from N299 back to N200.
        sections += platform::str_printf("N20\tL%d\tS%d\tSection %d\tN%d\tN%d\tOVERHEAD\t1.5\t0.2\t0.35\n", line, i, i,
                                         i, line * kSectionsOfALine + (i + 1) % kSectionsOfALine);
    }
    TempDirectory const directory;
    directory.write("networks.txt",
                    "PSD:2.0:NETWORKS\n{Network,Name,String,ADD}\t{Network,Label,String}\t"
                    "{Network,NominalVoltage,Float}\t{Network,NominalFrequency,Float}\n\nN20\t20 kV\t20000\t50\n");
    directory.write("lines.txt", lines);
    directory.write("sections.txt", sections);
    // The sections refer to their network and line in columns without ADD, so the files that add
    // those are loaded first.
    load_and_check(
        state, directory.write("load.txt", "load text networks.txt\nload text lines.txt\nload text sections.txt\n"));
}
BENCHMARK(line_sections)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qxeva::test
