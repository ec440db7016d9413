// Records of the demo's two recorders, made of stretches of sinusoids.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/comtrade_record.hpp"
#include "support/files.hpp"

namespace qxeva::test {

class SinusoidRecord {
public:
    struct Sinusoid {
        double peak = 0;  ///< in steps of the converter, which clips at 32767
        double degrees = 0;
    };
    /// Three voltages (13.4 V a step) and three currents (2.2 A a step). The seventh channel records 3 I0.
    using Stretch = std::array<Sinusoid, 6>;

    SinusoidRecord(int rate, double frequency);

    /// The bits of `contacts` are the trip command and the open breaker.
    void add(int count, Stretch const& stretch, std::uint8_t contacts = 0);

    [[nodiscard]] int samples() const { return static_cast<int>(record_.analog[0].size()); }

    /// Writes it as the record of station A (0) or B (1), and returns its path.
    [[nodiscard]] std::string write(TempDirectory const& directory, int station) const;

private:
    int rate_;
    double frequency_;
    ComtradeRecord record_;
};

}  // namespace qxeva::test
