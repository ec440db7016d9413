// The engine as a guest in a long-lived process: endurance RECORD_A RECORD_B
// A thousand sessions, failing ones among them, must give equal results for equal input, in any locale, and leave
// neither memory nor open files behind.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <string>
#include <vector>

#include <malloc.h>
#include <qxeva.h>

namespace {

constexpr int kSessions = 1000;
constexpr int kWarmUp = 50;
/// The allocator rounds blocks up by what happens to be free. One small block lost in every fifth session is more.
constexpr std::size_t kMemorySlack = 4096;

struct Scenario {
    std::vector<std::string> records;
    bool succeeds;
    bool is_ended;
    std::string expected{};
};

std::string taken(char* text) {
    std::string copy = text != nullptr ? text : "";
    std::free(text);
    return copy;
}

/// All that the host learns from a session; empty when it fails.
std::string run_session(Scenario const& scenario) {
    qx_start_session(1);
    for (auto const& record : scenario.records) {
        DataSetDescriptor data_set{};
        data_set.fileType = QX_FILE_COMTRADE;
        data_set.filePath = record.c_str();
        qx_load_input_data(1, &data_set);
    }
    std::string outcome;
    DiagnosticResults results;
    if (qx_run_diagnostic() == QX_OK && qx_produce_diagnostic_reports(".") == QX_OK &&
        qx_get_diagnostic_results(&results) == QX_OK) {
        outcome = taken(results.conclusion) + taken(results.simplifiedConclusion) + taken(results.recordUids) +
                  taken(results.textReportCopy) + taken(results.notes) + std::to_string(results.phases);
        for (float const value : {results.faultDistance, results.faultDistanceUncertainty, results.faultResistance}) {
            outcome.append(reinterpret_cast<char const*>(&value), sizeof value);
        }
        // The script is full of decimal numbers, and only its comments hold the time of day.
        std::ifstream script{"Output/Rep00001/Qx000001_phasors.m"};
        for (std::string line; std::getline(script, line);) {
            if (!line.starts_with('%')) outcome += line;
        }
    }
    if (scenario.is_ended) qx_end_session();
    return outcome;
}

struct Footprint {
    std::size_t memory = mallinfo2().uordblks + mallinfo2().hblkhd;
    std::ptrdiff_t files = std::distance(std::filesystem::directory_iterator{"/proc/self/fd"}, {});
};

int fail(char const* what, int session) {
    std::fprintf(stderr, "endurance: %s in session %d\n", what, session);
    return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || qx_init("endurance", nullptr, nullptr) != QX_OK) return fail("no start", 0);
    std::string const a = argv[1];
    std::string const b = argv[2];
    std::vector<Scenario> scenarios{{{"absent.cfg"}, false, false},
                                    {{a}, true, false},
                                    {{}, false, true},
                                    {{b, a}, true, true},
                                    {{a, b}, true, true}};

    for (auto& scenario : scenarios) {
        scenario.expected = run_session(scenario);
        if (scenario.expected.empty() == scenario.succeeds) return fail("an unexpected outcome", 0);
    }
    std::locale::global(std::locale{"de_DE.UTF-8"});
    if (*std::localeconv()->decimal_point != ',') return fail("no decimal comma", 0);

    Footprint early;
    for (int session = 1; session <= kSessions; ++session) {
        auto const& scenario = scenarios[(session - 1) % scenarios.size()];
        if (run_session(scenario) != scenario.expected) return fail("a different result", session);
        if (session == kWarmUp) early = {};
    }
    Footprint const late;
    std::printf("%d sessions: %zu bytes in use after %zu, %td open files after %td\n", kSessions, late.memory,
                early.memory, late.files, early.files);
    if (late.memory > early.memory + kMemorySlack || late.files != early.files) return fail("growth", kSessions);

    // A host may exit with a session open.
    return qx_start_session(1);
}
