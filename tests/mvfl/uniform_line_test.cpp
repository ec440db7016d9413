/*
 * Checks the long-line equations by leading voltages and currents along a 300 km line in several
 * ways that must agree: forwards, backwards, in parts, by matrices, and from per-km data or feeder
 * totals. mvfl_network_calc reads the start values stored in the branch, while mvfl_network_calc_2
 * is handed the values at the end.
 */
#include "mvfl/uniform_line.hpp"

#include <gtest/gtest.h>

#include "support/element_bench.hpp"

namespace qxeva {
namespace {

using test::balanced;
using test::phasor;

DynamicBranch line_of_300_km() {
    DynamicBranch line;
    line.length = 300;
    line.l1 = 1e-3F;
    line.c1 = 11.11e-9F;
    line.r0 = 0.3F;
    line.l0 = 3e-3F;
    line.c0 = 7e-9F;
    return line;
}

// Unequal on purpose of the check: voltages and currents do not sum to zero, so the zero-sequence
// data r0, l0 and c0 affect the result too.
LinePoint const kUnbalanced{{phasor(9e3, 5), phasor(12e3, -110), phasor(11e3, 130)},
                            {phasor(90, -60), {}, phasor(10, 80)}};

void expect_same(LinePoint const& a, LinePoint const& b) {
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_LT((a.voltages[k] - b.voltages[k]).abs(), 1e-2);
        EXPECT_LT((a.currents[k] - b.currents[k]).abs(), 1e-4);
    }
}

TEST(UniformLine, AnOpenEndRisesAsTheFerrantiEffectPredicts) {
    // The phase angle is 314.16 * sqrt(1e-3 * 11.11e-9) * 300 = 0.3141 rad, and 1.0515 *
    // cos(0.3141) = 1.0 at the start.
    LinePoint const start = mvfl_network_calc_2(line_of_300_km(), {balanced(1.0515), {}}, 50);
    EXPECT_NEAR(start.voltages[0].abs(), 1.0, 1e-4);
}

TEST(UniformLine, AllWaysAlongASectionAndAFeederAgree) {
    DynamicBranch line = line_of_300_km();
    line.start_voltages = kUnbalanced.voltages;
    line.start_currents = kUnbalanced.currents;
    LinePoint const end = mvfl_network_calc(line, 50);
    expect_same(mvfl_network_calc_2(line, end, 50), kUnbalanced);
    // 299 km back from the end is the same point as 1 km from the start.
    expect_same(mvfl_network_calc_2(line, end, 50, 299), mvfl_network_calc(line, 50, 1));

    EvaFeeder feeder;
    auto const total = static_cast<float>(300 * angular_frequency(50));
    feeder.length = 300;
    feeder.r0 = 300 * line.r0;
    std::tie(feeder.x1, feeder.y1) = std::tuple{total * line.l1, total * line.c1};
    std::tie(feeder.x0, feeder.y0) = std::tuple{total * line.l0, total * line.c0};
    expect_same(mvfl_propagate_along_feeder(feeder, kUnbalanced), end);
    // Here 100 is the position from the start, not the distance travelled back.
    expect_same(mvfl_propagate_back_from_end(feeder, end, 100), mvfl_network_calc(line, 50, 100));

    auto const& [v, i] = kUnbalanced;
    for (auto const& [a, b, c, d] : {mvfl_section_transfer_matrices(line, 50), mvfl_feeder_chain_matrices(feeder, 0)}) {
        expect_same({a * v + b * i, c * v + d * i}, end);
    }
}

TEST(UniformLine, WithoutShuntDataItIsAPlainImpedance) {
    DynamicBranch line = line_of_300_km();
    // Without capacitance the surge impedance sqrt(z / y) has no value, so only the series drop
    // remains: 10 A through 0.3 H gives 942 V.
    line.c1 = line.c0 = 0;
    line.start_currents = balanced(10);
    expect_same(mvfl_network_calc(line, 50), {balanced(10 * 0.3 * angular_frequency(50), -90), balanced(10)});
}

}  // namespace
}  // namespace qxeva
