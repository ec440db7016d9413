// A whole session on the demo's line, with a record that the input describes: rate, frequency, and stretches
// of sinusoids between which anything may change. Random bytes as a record would hardly ever get past its reader.
// The first byte chooses one or both ends, the trace's level and each report. One library instance serves every input,
// and what each session reads anew is kept small, so that a session costs what its record and its choices make it cost.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/bytes.hpp"
#include "platform/paths.hpp"
#include "platform/strings.hpp"
#include "support/host.hpp"
#include "support/sinusoid_record.hpp"

namespace {

using platform::ByteReader;
using qxeva::test::Host;
using qxeva::test::SinusoidRecord;

constexpr int kMostSamples = 800;

/// Mostly the rates around the lowest that the engine accepts, where a session is quick; now and then a high one.
int rate_from(std::uint8_t code) {
    constexpr std::uint8_t kFirstHighRate = 240;
    return code < kFirstHighRate ? 250 + 5 * code : 2000 + 1000 * (code - kFirstHighRate);
}

struct Choice {
    std::uint8_t bit;
    char const* section;
    char const* key;
};

constexpr std::array kChoices{
    Choice{4, "Reports", "ProduceTextReport"},      Choice{8, "Reports", "ProduceHtmlReport"},
    Choice{16, "Reports", "ProduceMatlabReport"},   Choice{32, "Reports", "ProduceXmlReportAndZwyd"},
    Choice{64, "Reports", "ProduceReportForPelta"},
};
constexpr std::uint8_t kAnyReport = 4 | 8 | 16 | 32 | 64;

/// The trace's level, from two bits: none, 1, 2 or everything. A full trace costs a session more than its analysis,
/// so it is the rarest.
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
        int const count = std::min(2 * next(), kMostSamples - record.samples());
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

/// A host whose session reads less: every session loads the text pool and the settings again.
Host& small_host() {
    static Host host;
    constexpr std::size_t kEnglishColumns = 5;  // type, family, number, level and the English text
    host.home.write("TalvenTextPool.txt",
                    first_cells(qxeva::test::contents(host.home.path("TalvenTextPool.txt")), kEnglishColumns));
    host.home.write("Diagnose.ini", without_comments(qxeva::test::contents(host.home.path("Diagnose.ini"))));
    host.describe(qxeva::test::demo_description());
    return host;
}

/// The host of every input. Its settings are written only where an input chooses otherwise than the one before.
Host& host_choosing(std::uint8_t choices) {
    static Host& host = small_host();
    static std::optional<std::uint8_t> written;
    for (Choice const& choice : kChoices) {
        if (written && ((*written ^ choices) & choice.bit) == 0) continue;
        host.set(choice.section, choice.key, (choices & choice.bit) != 0 ? "1" : "0");
    }
    if (!written || ((*written ^ choices) & kDebugLevelBits) != 0) {
        host.set("Debug", "ForcedDebugLevel", debug_level(choices));
    }
    written = choices;
    host.messages.all.clear();
    host.traces_and_progress.clear();
    return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    using namespace qxeva::test;
    std::string const directory = platform::current_directory();
    ByteReader input{as_text(data, size)};
    auto const choices = input.read<std::uint8_t>();
    Host& host = host_choosing(choices);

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
