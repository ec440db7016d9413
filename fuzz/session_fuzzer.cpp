// A whole session on the demo's line, with a record that the input describes: rate, frequency, and stretches
// of sinusoids between which anything may change. Random bytes as a record would hardly ever get past its reader.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/bytes.hpp"
#include "support/host.hpp"
#include "support/sinusoid_record.hpp"

namespace {

using platform::ByteReader;
using qxeva::test::SinusoidRecord;

constexpr int kMostSamples = 1500;

SinusoidRecord record_from(ByteReader& input) {
    auto const next = [&input] { return input.read<std::uint8_t>(); };
    SinusoidRecord record{250 + 25 * next(), 50 + input.read<std::int8_t>() / 16.0};
    for (int stretches = 1 + next() % 8; stretches > 0; --stretches) {
        int const count = std::min(2 * next(), kMostSamples - record.samples());
        std::uint8_t const contacts = next();
        SinusoidRecord::Stretch stretch;
        for (auto& channel : stretch) channel = {std::pow(next(), 2), next() * 360.0 / 256};  // up to twice the range
        record.add(count, stretch, contacts);
    }
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva::test;
    Host host;
    host.describe(demo_description());
    ByteReader input{as_text(data, size)};
    auto const choices = input.read<std::uint8_t>();
    if ((choices & 2) != 0) host.set("Debug", "DebugMode", "1");

    std::vector<std::string> records;
    for (int end = 0; end <= (choices & 1); ++end) records.push_back(record_from(input).write(host.home, end));
    auto const diagnosis = host.diagnose(records);
    bool const is_finite = std::isfinite(diagnosis.distance + diagnosis.uncertainty + diagnosis.resistance);
    if (!is_finite || diagnosis.status == QX_INTERNAL_ERROR || diagnosis.status == QX_OUT_OF_MEMORY) std::abort();
    return 0;
}
