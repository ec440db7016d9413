/*
 * Tests the quantities derived from a state's phasors: power and its changes, sequence and
 * residual values, loop and source impedances, and superimposed power. Most tests feed a terminal
 * through add_analysed and compare the newest result with values worked out by hand. Several
 * results depend on the preceding state, so the order in which states are added is part of those
 * tests. The last test checks that a table gives nothing for a feeder whose kind or earthing is
 * not set.
 */
#include <gmock/gmock.h>

#include "eva_algorithms/row_bench.hpp"
#include "eva_algorithms/source_impedance.hpp"

namespace qxeva::test {
namespace {

// An absent quantity becomes 1e9, far from all expected values, so the comparison fails with a
// message instead of an exception.
Complex value_of(std::optional<UncertainPhasor> const& quantity) {
    return quantity.value_or(UncertainPhasor{{1e9, 0}}).value;
}

TEST(DerivedQuantities, OfABalancedLoad) {
    RowBench bench{PsdFeederType::kTransmission, 400e3F};
    bench.add_analysed({balanced(400e3 / kSqrt3), balanced(1000, -to_degrees(std::acos(0.9)))});
    // Three phases at 400 kV and 1000 A make 692.8 MVA. The power factor of 0.9 splits this into
    // 623.5 MW and 302.0 Mvar, so the power is held in MVA.
    EXPECT_NEAR((value_of(bench.result().power) - Complex{623.5, 302.0}).abs(), 0, 0.1);
    EXPECT_NEAR(bench.result().sequence_currents.value_or(CVec3{})[kPositiveSequence].abs(), 1000, 0.01);
    for (auto const& impedance : bench.result().loop_impedances) {
        // 400 kV / sqrt(3) over 1000 A is 230.94 Ohm, and acos(0.9) is 25.84 degrees. Under a
        // balanced load earth loops and line loops see the same impedance.
        EXPECT_NEAR((impedance.value_or(Complex{}) - phasor(230.94, 25.84)).abs(), 0, 0.02);
    }
}

TEST(DerivedQuantities, PowerChangesCountFromEightPercentOfTheRatingBeyondTheErrors) {
    RowBench bench;
    using enum PowerChange;
    // All four states go into one bench, so each is compared with the one before it. The first has
    // no predecessor and stays undecided; the next steps are +80 A, +120 A and -700 A.
    for (auto const& [current, change] : {std::pair{500, kUndecided}, {580, kNone}, {700, kIncrease}, {0, kDecrease}}) {
        bench.add_analysed(load_of(current));
        EXPECT_EQ(bench.result().power_change, change) << current;
    }
    // The last state carried 0 A, and a voltage divided by no current gives no impedance.
    EXPECT_THAT(bench.result().loop_impedances, testing::Each(std::nullopt));
}

TEST(DerivedQuantities, AStandingOffsetIsTakenOutOfASmallResidualVoltageOnly) {
    RowBench bench;
    auto const residual_with = [&](double extra) {
        Terminal terminal = load_of(100);
        // Balanced voltages add up to zero, so the residual voltage equals the extra amount put on
        // L1.
        terminal.voltages[0] += {extra, 0};
        bench.add_analysed(terminal);
        return value_of(bench.result().residual_voltage).re;
    };
    EXPECT_NEAR(residual_with(-30e3), -30e3, 0.1) << "no sound state yet";
    // The sound state's own 2500 V is taken as the standing offset and leaves 0. The next state
    // then shows -30000 - 2500 = -32500 V, while -100 kV is too large to be corrected. Changing
    // the order of these calls changes the results.
    EXPECT_NEAR(residual_with(2500), 0, 0.1);
    EXPECT_NEAR(residual_with(-30e3), -32.5e3, 0.1);
    EXPECT_NEAR(residual_with(-100e3), -100e3, 0.1);
}

TEST(DerivedQuantities, TheExpectedResidualCurrentFollowsFromTheZeroSequenceAdmittance) {
    CVec3 const voltages = displaced_voltages();
    RowBench line{PsdFeederType::kDistribution, 20e3F, GroundingMode::kIsolated};
    line.feeder.y0 = 1e-3F;
    line.add_analysed({voltages, {}});
    // The feeder's y0 is a real number used as a susceptance, hence the factor j. The supply's
    // source_y0 below is complex and enters as it is.
    EXPECT_NEAR((value_of(line.result().expected_residual_current) - kJ * 1e-3 * CVec3Sum(voltages)).abs(), 0, 1e-3);

    RowBench supply{PsdFeederType::kSupply, 20e3F, GroundingMode::kResistance};
    supply.add_analysed({voltages, {}});
    EXPECT_FALSE(supply.result().expected_residual_current);
    supply.feeder.source_y0 = {{0.01, 0}};
    // Derives the values again for the state already in the bench, now that the admittance is
    // known.
    supply.analyse();
    EXPECT_NEAR((value_of(supply.result().expected_residual_current) - 0.01 * CVec3Sum(voltages)).abs(), 0, 1e-3);
}

TEST(SourceImpedance, IsFoundFromAForwardFaultOnly) {
    ShortLine const line{.nominal_voltage = 400e3, .load_angle = 10};
    for (bool const behind : {false, true}) {
        RowBench bench{PsdFeederType::kTransmission, 400e3F};
        bench.add_analysed(line.load());
        bench.add_analysed(line.faulted({.distance = 10, .behind = behind}));
        for (auto const& impedance : bench.result().source_impedances) {
            // The load state before the fault supplies the changes in voltage and current. For a
            // fault behind, no impedance is expected, and an absent one is compared as zero.
            EXPECT_NEAR((impedance.value_or(Complex{}) - (behind ? Complex{} : line.local_source)).abs(), 0, 0.001);
        }
        if (behind) continue;
        // The voltage squared over the source impedance: 400 kV squared / 10.667 GVA corresponds
        // to 15 Ohm.
        EXPECT_NEAR(bench.result().short_circuit_power.value_or(0), 10.667e9, 1e6);
    }
}

TEST(SourceImpedance, TheSuperimposedPowerOfAPhaseNeedsAPreviousState) {
    RowBench bench;
    bench.add_state({balanced(100), balanced(1)});
    bench.add_state({balanced(90), balanced(4)});
    EXPECT_FALSE(superimposed_phase_power(bench.feeder, bench.busbar, 0, ComponentPhase::kL1));
    // The change from the first state is -10 V and +3 A, so the expected value is 2 * -10 * 3 =
    // -60. State 0 has nothing to be compared with and gives no value.
    EXPECT_NEAR(superimposed_phase_power(bench.feeder, bench.busbar, 1, ComponentPhase::kL1).value_or(Complex{}).re,
                2 * -10 * 3, 1e-3);
}

TEST(AlgorithmTables, NoRowServesAFeederWithoutKindOrEarthing) {
    // Each pair spoils one property and keeps the other valid, so either one alone must be enough
    // to skip the series.
    for (auto const& [type, grounding] : {std::pair{PsdFeederType::kSpare, GroundingMode::kSolid},
                                          {PsdFeederType::kTransmission, GroundingMode::kUndefined}}) {
        RowBench bench{type, 220e3F, grounding};
        bench.add_state(load_of(500));
        MessageLog log{3};
        EXPECT_THAT(bench.results(feeder_rows::breaker_position()), testing::IsEmpty());
        EXPECT_THAT(log.trace, testing::EndsWith("\nSeries CB position based on CB contacts: SKIPPED\n"));
    }
}

}  // namespace
}  // namespace qxeva::test
