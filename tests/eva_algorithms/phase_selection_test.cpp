/*
 * Tests how the faulted phases are named, and how fault loops are narrowed down to those that
 * belong to the fault. The phase selection tests run single rows, picked by part of their name, on
 * simulated faults or displaced voltages. Methods that work with changes need a load state before
 * the fault, and some rows also consult the direction found earlier, which the tests write into
 * the result. The loop selection test bypasses the rows: it plants impedances in the result and
 * passes the loop flags to the selection directly.
 */
#include <gmock/gmock.h>

#include "eva_algorithms/loop_selection.hpp"
#include "eva_algorithms/row_bench.hpp"

namespace qxeva::test {
namespace {

TEST(PhaseSelection, EachMainMethodNamesAllTenBoltedFaults) {
    ShortLine const line{.load_angle = 5};
    for (FaultType const type : kAllFaultTypes) {
        for (double const distance : {2, 40, 90}) {
            RowBench bench;
            // Gives the superimposed method the state against which it forms its changes, so it
            // must come before the fault.
            bench.add_analysed(line.load());
            bench.add_analysed(line.faulted({.type = type, .distance = distance}));
            for (char const* method : {"by currents", "dynamic circle", "superimposed"}) {
                PhaseSelectionResult const found = bench.run(feeder_rows::phase_selection(), method);
                // Compares the names, so that a failure prints readable fault types.
                EXPECT_STREQ(fault_type_short_text(found.fault_type), fault_type_short_text(type))
                    << method << " at " << distance << " km";
                EXPECT_EQ(found.level, QualityLevel::kGood);
            }
        }
    }
}

TEST(PhaseSelection, SuperimposedCurrentsSeeAFaultThatTheLoadHides) {
    ShortLine const line{.load_angle = 15};
    RowBench bench;
    bench.add_analysed(line.load());
    // 300 Ohm at the fault keep its current small beside the load, so the currents as such name no
    // phase, while their change from the load state does.
    bench.add_analysed(line.faulted({.type = FaultType::kL3G, .resistance = 300}));
    EXPECT_EQ(bench.run(feeder_rows::phase_selection(), "by currents").level, QualityLevel::kNone);
    EXPECT_EQ(bench.run(feeder_rows::phase_selection(), "superimposed").fault_type, FaultType::kL3G);
    // A backward direction, even one rated poor, is enough to silence the method. Level and
    // direction are set together, as the level tells whether there is a direction at all.
    bench.result().dir_level = QualityLevel::kPoor;
    bench.result().direction = FaultDirection::kBackward;
    EXPECT_EQ(bench.run(feeder_rows::phase_selection(), "superimposed").level, QualityLevel::kNone);
}

TEST(PhaseSelection, VoltagesNameAnEarthFaultInAnIsolatedNetworkDespiteAnAngleError) {
    // The two angles lie 2 degrees to either side of -30. The currents are zero, so the voltages
    // alone must name the phase, for the feeder as well as for the busbar.
    for (double const angle : {-32, -28}) {
        RowBench bench{PsdFeederType::kDistribution, 20e3F, GroundingMode::kIsolated};
        bench.add_state({displaced_voltages(angle), {}});
        EXPECT_EQ(bench.run(feeder_rows::phase_selection(), "L-G voltages").fault_type, FaultType::kL2G);
        EXPECT_EQ(bench.run(busbar_rows::phase_selection(), "").fault_type, FaultType::kL2G);
    }
}

TEST(PhaseSelection, LineVoltagesNameOnlyFaultsBetweenTwoPhases) {
    for (FaultType const type : kAllFaultTypes) {
        RowBench bench{PsdFeederType::kTransformer};
        bench.add_state(ShortLine{}.faulted({.type = type, .distance = 20}));
        EXPECT_EQ(bench.run(feeder_rows::phase_selection(), "L-L voltages").fault_type,
                  involves_earth(type) || type == FaultType::kL1L2L3 ? FaultType::kNone : type);
    }
}

TEST(PhaseSelection, AResistiveEarthCurrentIsRatedByItsAngleToTheFaultedPhase) {
    using enum QualityLevel;
    // L2 stands at -120 degrees, so a lag of 5 puts the current at -125. The limits are not
    // symmetrical: leading by 20 degrees is still rated poor, while lagging by 30 is rejected.
    for (auto const& [lag, level] : {std::pair{5, kGood}, {15, kAverage}, {-20, kPoor}, {30, kNone}, {60, kNone}}) {
        RowBench bench{PsdFeederType::kDistribution, 20e3F, GroundingMode::kResistance};
        bench.add_analysed({displaced_voltages(), {Complex{}, phasor(300, -120 - lag), {}}});
        // The row is given a forward direction by hand, so the angle is the one thing that varies
        // between the rounds.
        bench.result().dir_level = kGood;
        bench.result().direction = FaultDirection::kForward;
        PhaseSelectionResult const found = bench.run(feeder_rows::phase_selection(), "LG fault recognition");
        EXPECT_EQ(found.level, level) << lag;
        EXPECT_EQ(found.fault_type, has_result(level) ? FaultType::kL2G : FaultType::kNone) << lag;
    }
}

/// Nominal voltages leave every loop removable, and equal currents pass tests B and C, so the angles decide.
TEST(LoopSelection, TheAnglesOfTheImpedancesDecideBetweenLoopsOfSimilarSize) {
    using enum FaultLoop;
    // step is a text that the trace must contain, which shows that the intended test was reached
    // and not just that the outcome fits.
    struct Case {
        char const* step;
        std::vector<std::pair<FaultLoop, Complex>> loops;
        std::vector<FaultLoop> survivors;
    };
    // Neither ratio nor angle settles everything. J03 and J04 share the angles 10 and 80 degrees
    // and the ratio 1.2, yet with impedances ten times larger the other loop survives. F03 and F04
    // differ in one angle: 65 degrees apart L1L2 stays, 50 degrees apart L2L3 does.
    Case const cases[] = {
        {"H01: LL", {{kL1E, phasor(10, 80)}, {kL1L2, phasor(19, 80)}}, {kL1E}},
        {"H03", {{kL1E, phasor(10, 80)}, {kL1L2, phasor(12, 70)}, {kL3L1, phasor(12, 90)}}, {kL1E, kL1L2}},
        {"J03", {{kL1E, phasor(12, 10)}, {kL1L2, phasor(10, 80)}}, {kL1E}},
        {"J04", {{kL1E, phasor(120, 10)}, {kL1L2, phasor(100, 80)}}, {kL1L2}},
        {"J05", {{kL1E, phasor(10, 80)}, {kL1L2, phasor(12, 130)}}, {kL1E}},
        {"I02", {{kL1E, phasor(10, 80)}, {kL2E, phasor(10, 60)}}, {kL1E, kL2E}},
        {"K01", {{kL1E, phasor(10, 10)}, {kL2E, phasor(10, 100)}}, {kL1E, kL2E}},
        {"L02", {{kL1E, phasor(10, 60)}, {kL2E, phasor(10, 140)}, {kL1L2, phasor(10, 70)}}, {kL1E, kL1L2}},
        {"L03", {{kL1E, phasor(10, 140)}, {kL2E, phasor(10, 60)}, {kL1L2, phasor(9, 10)}}, {kL2E}},
        {"F01", {{kL1L2, phasor(16, 80)}, {kL2L3, phasor(10, 80)}}, {kL2L3}},
        {"F03", {{kL1L2, phasor(10, 30)}, {kL2L3, phasor(10, 95)}}, {kL1L2}},
        {"F04", {{kL1L2, phasor(10, 30)}, {kL2L3, phasor(10, 80)}}, {kL2L3}},
    };
    for (Case const& test : cases) {
        RowBench bench;
        Terminal terminal{balanced(127e3), balanced(1000)};
        // Lowering the voltage and raising the current of L3 by a tenth makes the zero-sequence
        // parts opposite in phase. Their negative quotient is 0.1 * 127 kV / (0.1 * 1000 A) = 127
        // Ohm, purely resistive.
        terminal.voltages[2] *= 0.9;  // a zero-sequence impedance at 0 degrees, for test K
        terminal.currents[2] *= 1.1;
        bench.add_state(terminal);
        LoopFlags flags;
        for (auto const& [loop, impedance] : test.loops) {
            // Replaces the impedance of a listed loop and marks it as a candidate; loops that are
            // not listed keep their default flag.
            bench.result().loop_impedances[loop_index(loop)] = impedance;
            flags[loop] = LoopFlag::kFixed;
        }
        MessageLog log{3};
        // Works on the flags in place, so the loops still active afterwards are the survivors. The
        // log has to exist before this call to record its steps.
        phasesel_select_loops(bench.feeder, 0, flags);
        EXPECT_EQ(flags.active(kFaultLoops), test.survivors) << log.trace;
        EXPECT_THAT(log.trace, testing::HasSubstr(test.step));
    }
}

}  // namespace
}  // namespace qxeva::test
