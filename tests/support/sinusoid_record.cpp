#include "support/sinusoid_record.hpp"

#include <algorithm>
#include <cmath>

#include "frame/strings.hpp"
#include "numerics/angles.hpp"
#include "support/host.hpp"

namespace qxeva::test {
namespace {

constexpr std::size_t kFirstCurrent = 3;

int converted(double value) { return round_nearest_int(std::clamp(value, -32767.0, 32767.0)); }

}  // namespace

SinusoidRecord::SinusoidRecord(int rate, double frequency) : rate_{rate}, frequency_{frequency} {
    record_.binary = true;
    record_.analog.resize(Stretch{}.size() + 1);
    record_.digital.resize(2);
}

void SinusoidRecord::add(int count, Stretch const& stretch, std::uint8_t contacts) {
    for (; count > 0; --count) {
        double const angle = 2 * kPi * frequency_ * samples() / rate_;
        double residual_current = 0;
        for (std::size_t i = 0; i < stretch.size(); ++i) {
            double const value = stretch[i].peak * std::cos(angle + to_radians(stretch[i].degrees));
            record_.analog[i].push_back(converted(value));
            if (i >= kFirstCurrent) residual_current += value;
        }
        record_.analog.back().push_back(converted(residual_current));
        for (std::size_t i = 0; i < record_.digital.size(); ++i) record_.digital[i].push_back(contacts >> i & 1);
    }
}

std::string SinusoidRecord::write(TempDirectory const& directory, int station) const {
    // The header ends with rate and length, two time stamps, the data format and the time factor.
    static std::array<std::string, 2> const models{contents(demo_records()[0]), contents(demo_records()[1])};
    std::string const rate_line = str_printf("%d,%d", rate_, samples());
    auto lines = tokens(models.at(station), "\r\n");
    lines.end()[-5] = rate_line;
    lines.end()[-2] = "BINARY";
    std::string header;
    for (auto const line : lines) header.append(line) += '\n';

    // Named as the engine spells the extensions that it derives, which it then finds without searching the directory.
    directory.write(str_printf("end%d.DAT", station), record_.dat());
    return directory.write(str_printf("end%d.CFG", station), header);
}

}  // namespace qxeva::test
