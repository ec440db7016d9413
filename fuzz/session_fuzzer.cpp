// A whole session on the demo's line, with a short record that the input describes: rate, frequency, and stretches
// of sinusoids between which anything may change. Random bytes as a record would hardly ever get past its reader.
// The first byte chooses one or both ends, the trace's level and each report, the second the steps that run, the
// third the methods of preprocessing and the monitors. One library instance serves every input, and what each
// session reads anew is kept small, so that a session costs what its record and its choices make it cost.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

#include "platform/bytes.hpp"
#include "platform/paths.hpp"
#include "platform/strings.hpp"
#include "psd_io/batch/batch_file.hpp"
#include "psd_io/binary/binary_file.hpp"
#include "support/host.hpp"
#include "support/sinusoid_record.hpp"

namespace {

using platform::ByteReader;
using qxeva::test::Host;
using qxeva::test::SinusoidRecord;

/// Eight cycles at 1 kHz, thirteen at 600 Hz: room for a prefault state, a fault, a trip and a reclosure, and little
/// for the estimators to repeat.
constexpr int kMostSamples = 160;

/// Mostly the rates around the lowest that the engine accepts, 400 Hz, where a session is quick; now and then a high
/// one.
int rate_from(std::uint8_t code) {
    constexpr std::uint8_t kFirstHighRate = 240;
    return code < kFirstHighRate ? 250 + 5 * code : 2000 + 1000 * (code - kFirstHighRate);
}

struct Choice {
    std::uint8_t bit;
    char const* section;
    char const* key;
    char const* chosen = "1";
    char const* otherwise = "0";
};

constexpr std::array kReports{
    Choice{4, "Reports", "ProduceTextReport"},      Choice{8, "Reports", "ProduceHtmlReport"},
    Choice{16, "Reports", "ProduceMatlabReport"},   Choice{32, "Reports", "ProduceXmlReportAndZwyd"},
    Choice{64, "Reports", "ProduceReportForPelta"},
};
constexpr std::uint8_t kAnyReport = 4 | 8 | 16 | 32 | 64;

/// The steps of a session that an input may leave out, and the minimiser of the single-ended locator, by the bits of
/// its second byte. The locators cost most of a session; the demo's line is no distribution feeder, so the
/// medium-voltage locator never runs.
constexpr std::array kSteps{
    Choice{1, "Session", "RunZep"},
    Choice{2, "Zep", "RunSEFL"},
    Choice{4, "Zep", "RunTEFL"},
    Choice{8, "Session", "RunEventAnalysis"},
    Choice{16, "Session", "RunEquipmentMonitoring"},
    Choice{32, "Session", "RunProgrammableMessages"},
    Choice{64, "PreProcessing", "FrequencyEstimation"},
    Choice{128, "Zep", "MinimizationMethod", "Simplex", "Powell"},
};

/// The methods of preprocessing and the monitors that a session may use, by the bits of its third byte. A byte of 0
/// keeps the shipped settings; the two lowest bits choose the whitening filters of transient monitoring.
constexpr std::array kMethods{
    Choice{4, "TransientMonitor", "UseWindowComparisonMethod", "0", "1"},
    Choice{8, "PreProcessing", "AccuratePhasorEstimation", "0", "1"},
    Choice{16, "PhasorEstimation", "ComputeH2"},
    Choice{32, "PhasorEstimation", "ComputeH3"},
    Choice{64, "AutoReclosingMonitor", "Active"},
    Choice{128, "Reports", "UsePsdObjectNamesInsteadOfLabels"},
};
constexpr std::uint8_t kMonitoringModeBits = 1 | 2;
constexpr std::array<char const*, 4> kMonitoringModes{"2", "3", "0", "1"};

/// The trace's level, from two bits: none, 1, 2 or everything.
constexpr std::uint8_t kDebugLevelBits = 2 | 128;
char const* debug_level(std::uint8_t choices) {
    switch (choices & kDebugLevelBits) {
        case 0: return "0";
        case 2: return "1";
        case 128: return "2";
        default: return "4";
    }
}

SinusoidRecord record_from(ByteReader& input) {
    auto const next = [&input] { return input.read<std::uint8_t>(); };
    SinusoidRecord record{rate_from(next()), 50 + input.read<std::int8_t>() / 16.0};
    for (int stretches = 1 + next() % 8; stretches > 0; --stretches) {
        int const count = std::min<int>(next(), kMostSamples - record.samples());
        std::uint8_t const contacts = next();
        SinusoidRecord::Stretch stretch;
        for (auto& channel : stretch) channel = {std::pow(next(), 2), next() * 360.0 / 256};  // up to twice the range
        record.add(count, stretch, contacts);
    }
    return record;
}

/// The first `columns` cells of each line, for a text pool in English alone.
std::string first_cells(std::string_view text, std::size_t columns) {
    std::string kept;
    for (std::string_view const line : platform::split(text, '\n')) {
        auto const cells = platform::split(line, '\t');
        for (std::size_t i = 0; i < std::min(columns, cells.size()); ++i) (kept += i == 0 ? "" : "\t") += cells[i];
        kept += '\n';
    }
    return kept;
}

/// The settings without their comments.
std::string without_comments(std::string_view text) {
    std::string kept;
    for (std::string_view const line : platform::split(text, '\n')) {
        if (!line.starts_with(';')) (kept += line) += '\n';
    }
    return kept;
}

/// The three bytes of choices at the start of an input.
struct Choices {
    std::uint8_t outputs;  ///< the ends, the trace and the reports
    std::uint8_t steps;
    std::uint8_t methods;

    friend bool operator==(Choices const&, Choices const&) = default;
};

/// The value that the input's bits give to a key that it chooses.
std::optional<std::string_view> chosen_value(std::string_view section, std::string_view key, Choices const& chosen) {
    if (section == "Debug" && key == "ForcedDebugLevel") return debug_level(chosen.outputs);
    if (section == "TransientMonitor" && key == "TmMode") return kMonitoringModes[chosen.methods & kMonitoringModeBits];
    for (auto const& [choice_list, bits] : {std::pair{std::span<Choice const>{kReports}, chosen.outputs},
                                            {kSteps, chosen.steps},
                                            {kMethods, chosen.methods}}) {
        for (Choice const& choice : choice_list) {
            if (section == choice.section && key == choice.key) {
                return (bits & choice.bit) != 0 ? choice.chosen : choice.otherwise;
            }
        }
    }
    return std::nullopt;
}

/// The settings with each key that the input chooses set as it chooses.
std::string settings_for(std::string_view shipped, Choices const& chosen) {
    std::string settings;
    std::string_view section;
    for (std::string_view const line : platform::split(shipped, '\n')) {
        if (line.starts_with('[')) section = line.substr(1, line.find(']') - 1);
        std::string_view const key = line.substr(0, line.find('='));
        if (auto const value = chosen_value(section, key, chosen)) {
            ((settings += key) += '=') += *value;
        } else {
            settings += line;
        }
        settings += '\n';
    }
    return settings;
}

/// A host whose session reads less: every session loads the text pool, the settings and the description again.
class SmallHost {
public:
    SmallHost() {
        constexpr std::size_t kEnglishColumns = 5;  // type, family, number, level and the English text
        host_.home.write("TalvenTextPool.txt",
                         first_cells(qxeva::test::contents(host_.home.path("TalvenTextPool.txt")), kEnglishColumns));
        // The demo's description as the binary file that a host may hand instead of the text tables: it loads in a
        // fraction of the time, and the tables' reader has targets of its own.
        constexpr char const* kDescription = "demo.psd";
        qxeva::Psd description;
        if (qxeva::PsdProcessBatchFile(description, qxeva::test::demo_description()) != qxeva::kOk ||
            qxeva::PsdSaveBinary(description, host_.home.path(kDescription)) != qxeva::kOk) {
            std::abort();
        }
        host_.set("Psd", "FileName", kDescription);
        shipped_ = without_comments(qxeva::test::contents(host_.home.path("Diagnose.ini")));
    }

    /// The host, with the settings written only when the input chooses otherwise than the one before.
    Host& choosing(Choices const& chosen) {
        if (chosen != chosen_) {
            host_.home.write("Diagnose.ini", settings_for(shipped_, chosen));
            chosen_ = chosen;
        }
        host_.messages.all.clear();
        host_.traces_and_progress.clear();
        return host_;
    }

private:
    Host host_;
    std::string shipped_;
    std::optional<Choices> chosen_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    using namespace qxeva::test;
    std::string const directory = platform::current_directory();
    ByteReader input{as_text(data, size)};
    static SmallHost small_host;
    Choices const chosen{input.read<std::uint8_t>(), input.read<std::uint8_t>(), input.read<std::uint8_t>()};
    Host& host = small_host.choosing(chosen);

    std::vector<std::string> records;
    for (int end = 0; end <= (chosen.outputs & 1); ++end) records.push_back(record_from(input).write(host.home, end));
    Status status = qx_start_session(1);
    if (status == kOk) status = Host::load(records);
    if (status == kOk) status = qx_run_diagnostic();
    if (status == kOk && (chosen.outputs & kAnyReport) != 0)
        status = qx_produce_diagnostic_reports(host.home.path().c_str());
    Diagnosis diagnosis;
    if (status == kOk) diagnosis = Host::results();
    qx_end_session();
    platform::set_current_directory(directory);  // which the session changes, and libFuzzer's paths may be relative
    bool const is_finite = std::isfinite(diagnosis.distance + diagnosis.uncertainty + diagnosis.resistance);
    if (!is_finite || status == QX_INTERNAL_ERROR || status == QX_OUT_OF_MEMORY ||
        diagnosis.status == QX_INTERNAL_ERROR || diagnosis.status == QX_OUT_OF_MEMORY)
        std::abort();
    return 0;
}
