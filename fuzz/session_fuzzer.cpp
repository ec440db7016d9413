// A whole session on the demo's line, with a short record that the input describes: rate, frequency, and stretches
// of sinusoids between which anything may change. Random bytes as a record would hardly ever get past its reader.
// The first byte chooses one or both ends, the trace's level and each report, the second the steps that run. One
// library instance serves every input, and what each session reads anew is kept small, so that a session costs what
// its record and its choices make it cost.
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

constexpr std::array kChoices{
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

/// The value that the input's bits give to a key that it chooses.
std::optional<std::string_view> chosen_value(std::string_view section, std::string_view key, std::uint8_t choices,
                                             std::uint8_t steps) {
    if (section == "Debug" && key == "ForcedDebugLevel") return debug_level(choices);
    for (auto const& [choice_list, bits] : {std::pair{std::span<Choice const>{kChoices}, choices}, {kSteps, steps}}) {
        for (Choice const& choice : choice_list) {
            if (section == choice.section && key == choice.key) {
                return (bits & choice.bit) != 0 ? choice.chosen : choice.otherwise;
            }
        }
    }
    return std::nullopt;
}

/// The settings with each key that the input chooses set as it chooses.
std::string settings_for(std::string_view shipped, std::uint8_t choices, std::uint8_t steps) {
    std::string settings;
    std::string_view section;
    for (std::string_view const line : platform::split(shipped, '\n')) {
        if (line.starts_with('[')) section = line.substr(1, line.find(']') - 1);
        std::string_view const key = line.substr(0, line.find('='));
        if (auto const value = chosen_value(section, key, choices, steps)) {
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
    Host& choosing(std::uint8_t choices, std::uint8_t steps) {
        if (choices != choices_ || steps != steps_) {
            host_.home.write("Diagnose.ini", settings_for(shipped_, choices, steps));
            choices_ = choices;
            steps_ = steps;
        }
        host_.messages.all.clear();
        host_.traces_and_progress.clear();
        return host_;
    }

private:
    Host host_;
    std::string shipped_;
    std::optional<std::uint8_t> choices_;
    std::optional<std::uint8_t> steps_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    using namespace qxeva::test;
    std::string const directory = platform::current_directory();
    ByteReader input{as_text(data, size)};
    static SmallHost small_host;
    auto const choices = input.read<std::uint8_t>();
    Host& host = small_host.choosing(choices, input.read<std::uint8_t>());

    std::vector<std::string> records;
    for (int end = 0; end <= (choices & 1); ++end) records.push_back(record_from(input).write(host.home, end));
    Status status = qx_start_session(1);
    if (status == kOk) status = Host::load(records);
    if (status == kOk) status = qx_run_diagnostic();
    if (status == kOk && (choices & kAnyReport) != 0) status = qx_produce_diagnostic_reports(host.home.path().c_str());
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
