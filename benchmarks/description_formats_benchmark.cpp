// The imports and XML exports at a quarter of the description's capacity and at all of it: four times as long is
// linear.
#include <benchmark/benchmark.h>

#include "frame/strings.hpp"
#include "psd_io/kadel/kadel_import.hpp"
#include "psd_io/pelta/pelta_ini.hpp"
#include "psd_io/tova/tova_import.hpp"
#include "psd_io/xml/config_tool_export.hpp"
#include "psd_io/xml/xml_v2_export.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"
#include "support/small_station.hpp"

namespace qxeva {
namespace {

/// One feeder, as deep as it has sections.
std::string tova_text(int sections) {
    // The loop starts at 2 because F1 already exists as the feeder's node, tied to BUS. Each pass
    // adds one node and the segment that joins it to the node before: 3 sections give S2 to S4 on
    // the nodes F1 to F4.
    std::string text = "CREER NOEUD F1\n\tTYP=DEPART\nCREER SEGMENT TIE\n\tN-1=BUS\n\tN-2=F1\n";
    for (int i = 2; i <= sections + 1; ++i) {
        text += str_printf("CREER NOEUD F%d\nCREER SEGMENT S%d\n\tN-1=F%d\n\tN-2=F%d\nCREER TRONCON\n\tLON=50\n", i, i,
                           i - 1, i);
    }
    return text;
}

// A chain again: section i joins F(i) to F(i+1), so that neighbours share a node. The sections are
// numbered from 1 up to the count stated in the header.
std::string pelta_text(int sections) {
    std::string text = str_printf("[General]\nVersion=2.0\nNumberOfLineSections=%d\n", sections);
    for (int i = 1; i <= sections; ++i) {
        text += str_printf(
            "[LineSection%d]\nName=S%d\nNetwork=N20\nNode1=F%d\nNode2=F%d\nLength=1\nr0=0.3\nl0=0.003\nc0=5e-9\nr1=0."
            "1\n"
            "l1=0.001\nc1=1e-8\n",
            i, i, i, i + 1);
    }
    return text;
}

/// Recorders of 20 binary channels each.
std::string kadel_text(int channels) {
    constexpr int kEach = 20;
    std::string list;
    std::string sections;
    // The division drops a remainder: 5000 channels give 250 recorders, but 19,999 give 999
    // recorders with 19,980 channels.
    for (int device = 1; device <= channels / kEach; ++device) {
        list += std::to_string(device) + ',';
        sections += str_printf("[Device %d]\nname=R%d\nbinaryChannelList=", device, device);
        // The groups are gone through twice, because the device's list of channels has to be
        // complete before the first channel opens a section of its own.
        for (int group = 1; group <= kEach; ++group) sections += std::to_string(group) + ',';
        for (int group = 1; group <= kEach; ++group) {
            sections +=
                str_printf("\n[Device %d Module 0 BinaryChannelGroup %d BinaryChannel 0]\nname=Trip\n", device, group);
        }
    }
    return "[Global]\nversion=4.0\ndeviceList=" + list + '\n' + sections;
}

// The second import meets all that the first one added to the same description. It runs only if
// the first succeeded; otherwise the first one's status is returned.
Status import_kadel_twice(Psd& psd, std::string const& path) {
    Status const status = PsdImportKadel(psd, path, "first", false);
    return status == kOk ? PsdImportKadel(psd, path, "second", false) : status;
}

// The text is generated and written once, before the timing. The station is built anew inside the
// loop, so its cost is part of the time, but no import sees what an earlier one added. A logged
// message counts as a failure even if the status is kOk.
void import_file(benchmark::State& state, std::string (*text)(int), Status (*import)(Psd&, std::string const&)) {
    test::MessageLog log;
    test::TempDirectory const directory;
    std::string const path = directory.write("input", text(static_cast<int>(state.range())));
    while (state.KeepRunning()) {
        Psd psd = test::small_station();
        if (import(psd, path) != kOk || !log.lines().empty()) state.SkipWithError("the import failed");
    }
}

// The description is filled once, with the sections of one format and the recorders of another,
// and is then only read. Each iteration writes to the same output path.
void export_file(benchmark::State& state, Status (*write)(Psd const&, std::string const&)) {
    test::MessageLog log;
    test::TempDirectory const directory;
    Psd psd = test::small_station();
    import_tova(psd, directory.write("input", tova_text(static_cast<int>(state.range()))));
    // This reuses the name of the file written above, so the Tova import has to be finished before
    // this text is written.
    PsdImportKadel(psd, directory.write("input", kadel_text(static_cast<int>(state.range()))), "", false);
    while (state.KeepRunning()) {
        if (write(psd, directory.path("output")) != kOk) state.SkipWithError("the export failed");
    }
}

/// A chain of sections has one node more, and 20,000 nodes are the limit.
void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(5000)->Arg(19'999)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(import_file, tova, tova_text, import_tova)->Apply(sizes);
BENCHMARK_CAPTURE(import_file, pelta, pelta_text, PsdLoadPeltaIni)->Apply(sizes);
BENCHMARK_CAPTURE(import_file, kadel_twice, kadel_text, import_kadel_twice)->Apply(sizes);
BENCHMARK_CAPTURE(export_file, pelta, PsdExportPeltaIni)->Apply(sizes);
BENCHMARK_CAPTURE(export_file, xml_v2, PsdExportXmlV2)->Apply(sizes);
BENCHMARK_CAPTURE(export_file, config_tool, PsdExportXmlTalvenConfig)->Apply(sizes);

}  // namespace
}  // namespace qxeva
