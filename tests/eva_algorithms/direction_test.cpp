/*
 * Tests which way a fault lies, seen from the feeder. sweep_faults runs a check over many
 * combinations of source, load angle, fault type and distance, and each check builds its own
 * RowBench from the line and fault it is handed. With a sound state first, the best loop verdict
 * must be right; without one it may stay undecided but must not point the wrong way. The remaining
 * tests cover single rows whose verdict rests on residual current, feeder type or available line
 * data.
 */
#include <gmock/gmock.h>

#include "eva_algorithms/row_bench.hpp"

namespace qxeva::test {
namespace {

using enum FaultDirection;

/// Calls `check(line, fault)` for every type of fault, in front and behind, under different sources and loads.
template <typename Check>
void sweep_faults(Check check) {
    // Three of the four distances lie in front and 0 stands for a fault behind, so each type is
    // tried on both sides under 2 * 3 = 6 combinations of source and load angle.
    for (double const source : {5, 40}) {
        for (double const load_angle : {-20, 0, 20}) {
            ShortLine const line{.local_source = phasor(source, 80), .load_angle = load_angle};
            for (FaultType const type : kAllFaultTypes) {
                for (double const distance : {0, 2, 13, 80}) {
                    // Names the current combination in every failure raised inside the check,
                    // which could not otherwise be told apart in a sweep.
                    SCOPED_TRACE(testing::Message() << fault_type_short_text(type) << " at " << distance
                                                    << " km, source " << source << " Ohm, load angle " << load_angle);
                    check(line, LineFault{.type = type, .distance = distance, .behind = distance == 0});
                }
            }
        }
    }
}

TEST(LoopDirection, IsRightForEveryFaultAfterASoundState) {
    sweep_faults([](ShortLine const& line, LineFault const& fault) {
        RowBench bench;
        bench.add_analysed(line.load());
        bench.add_analysed(line.faulted(fault));
        // Of the verdicts given for the loops, the best rated one counts, so a weaker loop may
        // disagree without failing the test.
        EXPECT_EQ(best_of(bench.results(feeder_rows::specific_fault_direction(), "", fault.type)).direction,
                  fault.behind ? kBackward : kForward);
    });
}

TEST(LoopDirection, IsNeverWrongWithoutAPreviousState) {
    sweep_faults([](ShortLine const& line, LineFault const& fault) {
        RowBench bench;
        bench.add_analysed(line.faulted(fault));
        // Comparing with the opposite direction, rather than the right one, lets an undecided
        // verdict pass.
        EXPECT_NE(best_of(bench.results(feeder_rows::specific_fault_direction(), "", fault.type)).direction,
                  fault.behind ? kForward : kBackward);
    });
}

TEST(LoopDirection, TheEarthLoopOfAFeederWithoutLineDataSaysNothing) {
    RowBench bench;
    bench.feeder.r1 = bench.feeder.x1 = 0;
    bench.add_analysed(ShortLine{}.faulted({}));
    // The loop is marked as started by hand, so that a verdict of kNone cannot be put down to a
    // loop that never started.
    bench.result().loop_started[0] = true;
    EXPECT_FALSE(bench.result().loop_impedances[0]);
    EXPECT_EQ(bench.run(feeder_rows::specific_fault_direction(), "L1E using sound").level, QualityLevel::kNone);
    EXPECT_EQ(bench.run(feeder_rows::raw_fault_direction(), "IL1").level, QualityLevel::kNone);
}

TEST(RawDirection, IsNeverWrongOnAMeshedLine) {
    int decided = 0;
    sweep_faults([&](ShortLine const& line, LineFault const& fault) {
        RowBench bench;
        bench.add_analysed(line.faulted(fault));
        // Looks at every row's verdict and not just the best, because none of them may be wrong
        // even when a better one would outvote it.
        for (DirectionVerdict const verdict : bench.results(feeder_rows::raw_fault_direction())) {
            EXPECT_NE(verdict.direction, fault.behind ? kForward : kBackward);
            decided += has_result(verdict.level) ? 1 : 0;
        }
    });
    // Rows that never decided anything would also never be wrong, so the sweep has to yield a
    // minimum of real verdicts.
    EXPECT_GT(decided, 200);
}

TEST(RawDirection, OnlyTheFeederWithTheEarthFaultIsForward) {
    // The faulted feeder carries, reversed, what the zero-sequence admittance of the rest of the network draws.
    constexpr Complex kOwnAdmittance{0.0004, 0.003};
    struct Network {
        GroundingMode grounding;
        Complex rest;
        char const* row;
    };
    // In the isolated network the reactive part tells the feeders apart: -0.02 S when faulted,
    // +0.003 S when sound. In the compensated one both have +0.003 S of reactive part, and just
    // the active part differs in sign: -0.01 S against +0.0004 S.
    for (Network const network : {Network{GroundingMode::kIsolated, {0, 0.02}, "Residual reactive"},
                                  Network{GroundingMode::kCompensated, {0.01, -0.003}, "Residual active"}}) {
        for (bool const faulted : {true, false}) {
            RowBench bench{PsdFeederType::kDistribution, 20e3F, network.grounding};
            bench.feeder.y0 = static_cast<float>(kOwnAdmittance.im);
            Complex const residual = (faulted ? -network.rest : kOwnAdmittance) * CVec3Sum(displaced_voltages());
            // The whole residual current is put into L2. With the other phases at zero, the sum of
            // the three equals it.
            bench.add_analysed({displaced_voltages(), {Complex{}, residual, {}}});
            for (char const* row : {network.row, "using 3I0"}) {
                EXPECT_EQ(bench.run(feeder_rows::raw_fault_direction(), row).direction, faulted ? kForward : kBackward)
                    << row;
            }
        }
    }
}

TEST(RawDirection, AStrongCurrentFlowsIntoARadialFeederAndOutOfASource) {
    // The currents are the same for both feeders, so the expected direction follows from the
    // feeder type alone and not from an angle.
    for (auto const& [type, direction] :
         {std::pair{PsdFeederType::kDistribution, kForward}, {PsdFeederType::kGenerator, kBackward}}) {
        RowBench bench{type};
        bench.feeder.strong_overcurrent = 3000;
        bench.add_state(load_of(1000));
        // 1000 A stays below the strong threshold of 3000 A and decides nothing; the next state,
        // with 3100 A, exceeds it.
        EXPECT_EQ(bench.run(feeder_rows::raw_fault_direction(), "IL2").level, QualityLevel::kNone);
        bench.add_state(load_of(3100));
        EXPECT_EQ(bench.run(feeder_rows::raw_fault_direction(), "IL2").direction, direction);
    }
}

}  // namespace
}  // namespace qxeva::test
