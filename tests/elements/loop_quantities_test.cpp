/*
 * Feeds hand-made phasors to the loop functions and compares what comes back with impedances
 * worked out on paper.
 */
#include "elements/loop_quantities.hpp"

#include <gtest/gtest.h>

#include "support/element_bench.hpp"

namespace qxeva::test {
namespace {

// An empty result is replaced by the infinite impedance, so it fails the comparison instead of
// passing unnoticed.
void expect_near(std::optional<Complex> const& found, Complex expected) {
    EXPECT_NEAR((found.value_or(kInfiniteImpedance) - expected).abs(), 0, 1e-9);
}

TEST(LoopQuantities, TheEarthLoopIsCompensatedWithTheRealPartOfK0) {
    // The divisor is 1000 + 0.7 * 1000 = 1700, which gives 1 + j10; the imaginary 0.4 must not
    // enter.
    expect_near(loop_impedance_le({1700, 17000}, {1000, 0}, {-1000, 0}, {0.7, 0.4}), {1, 10});
}

TEST(LoopQuantities, SoundVoltagesPointWhereTheLoopsOwnVoltageDid) {
    auto const [va, vb, vc] = balanced(100);
    Complex const current = phasor(10, -80);
    // The difference of the two sound voltages is sqrt(3) times as long as the faulted one, hence
    // the factor in the expected value.
    expect_near(loop_quantities_le(vb, vc, current, {}, {}), kSqrt3 * va / current);
    expect_near(loop_quantities_ll(va, vb, vc, current, -current), kSqrt3 * (va - vb) / (2 * current));
}

TEST(LoopQuantities, ALoopWithoutCurrentHasNoImpedanceEvenWithoutVoltage) {
    for (Complex const voltage : {Complex{}, kComplexOne}) {
        EXPECT_FALSE(loop_impedance_le(voltage, {}, {}, {}));
        EXPECT_FALSE(loop_impedance_ll(voltage, {}, kJ, kJ));
        EXPECT_FALSE(loop_quantities_le(voltage, {}, {}, {}, {}));
        EXPECT_FALSE(loop_quantities_ll(voltage, {}, {}, kJ, kJ));
        EXPECT_EQ(loop_impedances_mono_bi(voltage, {}, kComplexOne, {}), (std::array{voltage, kInfiniteImpedance}));
    }
}

}  // namespace
}  // namespace qxeva::test
