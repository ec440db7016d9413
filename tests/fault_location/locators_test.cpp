/*
 * Simulates a line with a known fault, runs the whole location on the recorded phasors and
 * compares distance, type, resistance and quality with what was put in. Whether the remote end is
 * recorded decides which locator can work: both ends lead to the two-ended method, one end to the
 * single-ended one. The fixture also fails a test that leaves a message in the log. The trace
 * tests stand outside it because they read the log's trace text instead.
 */
#include <gmock/gmock.h>

#include "fault_location/faulted_conductors.hpp"
#include "support/faulted_line.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

using test::FaultedLine;
using test::LineScenario;
using test::SectionData;
using testing::HasSubstr;
using testing::Not;
using enum ZepFaultType;

// Without shunt admittance no charging current flows, so the current is the same along the sound
// part of the line.
constexpr SectionData kNoCapacitance{.b1 = 0, .b0 = 0};
constexpr SectionData kCable{10, {0.02, 0.18}, {0.15, 0.1}, 6e-5, 6e-5, PsdLineTechnology::kThreePhaseCable};

class Locators : public testing::Test {
protected:
    // Static, so that a lambda without captures can call it. A missing result is reported as a
    // failure and replaced by a default one, which lets the remaining checks run without touching
    // an empty optional.
    static FlengResult locate(FaultedLine& line, std::size_t feeder = 0, bool with_prefault = true) {
        auto const result = line.locate(feeder, with_prefault);
        EXPECT_TRUE(result.has_value());
        return result.value_or(FlengResult{});
    }

    // Hands feeder 0 a fault type with a good level in its state 1, as fault detection would, so
    // that the type is given and not left to the locator alone.
    static void specify(FaultedLine& line, FaultType type) {
        line.feeders[0].states[1].result.ps_fault_type = type;
        line.feeders[0].states[1].result.ps_level = QualityLevel::kGood;
    }

    // Runs after each test of the fixture, so a warning or error logged on the way fails the test
    // even if the numbers are right.
    void TearDown() override { EXPECT_EQ(log.lines(), ""); }

    test::MessageLog log;
};

TEST_F(Locators, TwoEndedFindsEveryFaultTypeAndTheClockAngleFromEitherEnd) {
    // The ten types run with and without a prefault state, since the clock angle has to come out
    // the same from the fault alone.
    for (ZepFaultType const type : {kAG, kBG, kCG, kAB, kBC, kCA, kABG, kBCG, kCAG, kABCG}) {
        FaultedLine line{{.fault = type, .remote_clock_angle = to_radians(30)}};
        for (bool const with_prefault : {true, false}) {
            SCOPED_TRACE(testing::Message() << zep_fault_type_name(type) << " prefault " << with_prefault);
            FlengResult const result = locate(line, 0, with_prefault);
            EXPECT_EQ(result.method, FlengMethod::kTwoEnded);
            EXPECT_NEAR(result.distance, 30, 0.01);
            // 30 degrees are 0.5236 rad. The angle is wrapped first because it may come back a
            // full turn away.
            EXPECT_NEAR(wrap_radians(result.sync_angle), 0.5236, 1e-4);
            EXPECT_EQ(fault_type_of_mask(result.phase_mask), type);
            // Types up to kCA, with one phase to earth or two phases without it, have a single
            // resistance to estimate; for those after it in the enumeration the result stays
            // kNotEstimated.
            EXPECT_NEAR(result.fault_resistance_est, type <= kCA ? 10 : kNotEstimated, 0.01);
            EXPECT_GT(result.quality, 0.6);
            // Seen from the other feeder the same fault lies at 100 - 30 = 70 km.
            EXPECT_NEAR(locate(line, 1, with_prefault).distance, 70, 0.01);
        }
    }
}

TEST_F(Locators, TwoEndedTellsABalancedFaultFromTheOtherPointOfEqualVoltage) {
    for (double const resistance : {2.0, 10.0, 40.0}) {
        // The sections meet at 60 km and differ in impedance; 58 and 64 km put the fault close to
        // the joint on either side.
        for (double const distance : {5.0, 30.0, 58.0, 64.0, 95.0}) {
            SCOPED_TRACE(testing::Message() << resistance << " Ohm at " << distance << " km");
            FaultedLine line{{.sections = {{.length = 60}, {.length = 40, .z1 = {0.05, 0.4}}},
                              .fault = kABCG,
                              .distance = distance,
                              .resistance = resistance,
                              .remote_clock_angle = -2}};
            // The prefault state is withheld, so the offset of -2 rad between the clocks has to be
            // found from the balanced fault itself.
            EXPECT_NEAR(locate(line, 0, false).distance, distance, 0.05);
            EXPECT_NEAR(locate(line, 1, false).distance, 100 - distance, 0.05);
        }
    }
}

TEST_F(Locators, BothFindTheSectionOfAMixedLine) {
    // The cable spans 60 to 70 km, so the distances lie near the station, just before the cable,
    // inside it and in the last section.
    for (double const distance : {1.0, 59.9, 64.0, 150.0}) {
        for (bool const two_ended : {true, false}) {
            FaultedLine line{{.sections = {{.length = 60}, kCable, {.z1 = {0.05, 0.4}}},
                              .distance = distance,
                              .remote_is_recorded = two_ended}};
            specify(line, FaultType::kL1G);
            // One end alone is granted ten times the tolerance of both ends.
            EXPECT_NEAR(locate(line).distance, distance, two_ended ? 0.01 : 0.1);
        }
    }
}

TEST_F(Locators, BothAllowForAParallelLineHoweverItIsDescribed) {
    // The bits of the variant are independent switches: 1 turns the own section round, 2 the
    // parallel one, and 4 records the remote end. Variant 5, for example, is the own section
    // backwards with both ends recorded.
    for (int variant = 0; variant < 8; ++variant) {
        test::ParallelLine const parallel{.own_section_described_backwards = (variant & 1) != 0,
                                          .described_backwards = (variant & 2) != 0};
        FaultedLine line{{.sections = {kNoCapacitance},
                          .parallel = parallel,
                          .resistance = 30,
                          .remote_clock_angle = 1.7,
                          .remote_is_recorded = (variant & 4) != 0}};
        line.options.zep.TeflUseEarthMode = true;
        specify(line, FaultType::kL1G);
        EXPECT_NEAR(locate(line).distance, 30, 0.05) << variant;
    }
}

TEST_F(Locators, ASoundLineHasNoFaultedPhaseAndIsNotLocatedAgain) {
    FaultedLine line{{.fault = kNone}};
    FlengResult const result = locate(line);
    // The method shows that the two-ended verdict stands: finding no fault is a result and does
    // not start the single-ended locator as a second attempt.
    EXPECT_EQ(result.method, FlengMethod::kTwoEnded);
    EXPECT_EQ(result.phase_mask, PhaseMask::kNone);
    EXPECT_EQ(result.quality, 0);
}

TEST_F(Locators, AnUnusableRemoteEndLeavesTheLocationToTheLocalOne) {
    FaultedLine line{{}};
    specify(line, FaultType::kL1G);
    // One NAN in the first component of each state is enough to make the remote record unusable.
    // The fall back to the local end must also be silent, as the fixture accepts no message.
    for (FeederState& state : line.feeders[1].states) state.components.components.front().re = NAN;
    FlengResult const result = locate(line);
    EXPECT_EQ(result.method, FlengMethod::kSingleEnded);
    EXPECT_NEAR(result.distance, 30, 0.05);

    line.options.zep.RunSEFL = false;
    // With the single-ended locator switched off nothing is left to try. The call goes to the line
    // directly because the helper would count the empty result as a failure.
    EXPECT_FALSE(line.locate().has_value());
}

TEST_F(Locators, TheErrorBudgetCoversTheLineData) {
    auto const tolerance_at = [](double distance, bool with_prefault) {
        FaultedLine line{{.sections = {{.length = 50}, {.length = 50, .z1 = {0.05, 0.4}}}, .distance = distance}};
        line.options.zep.ErrorComputation = 1;
        return locate(line, 0, with_prefault).tolerance;
    };
    // For the fault at 45 km, 5 % of the distance is 2.25 km, inside the bounds. The lower bound
    // proves that the line data enter the tolerance, as the simulated phasors carry no errors of
    // their own.
    for (bool const with_prefault : {true, false}) {
        // An error of 5 % in the reactance of each half can move a fault by a few km at most.
        EXPECT_THAT(tolerance_at(45, with_prefault), testing::AllOf(testing::Gt(0.3), testing::Lt(5)));
    }
}

TEST_F(Locators, TheCostCurveHasItsMinimumAtTheFault) {
    FaultedLine line{{}};
    // The curve is filled on request; until then its values hold the kNoCost marker.
    EXPECT_THAT(locate(line).cost_values, testing::Each(kNoCost));
    line.options.zep.PlotCostFunction = true;
    FlengResult const result = locate(line);
    // The index of the lowest value is compared, so entry 30 of the curve stands for 30 km on this
    // line of 100 km.
    EXPECT_EQ(std::ranges::min_element(result.cost_values) - result.cost_values.begin(), 30);
}

TEST_F(Locators, SingleEndedFindsTypeAndPlaceUnderLoad) {
    // No type is specified here, so the locator has to find the faulted phases itself.
    for (ZepFaultType const type : {kBG, kCA, kBCG, kABCG}) {
        for (bool const with_prefault : {true, false}) {
            SCOPED_TRACE(testing::Message() << zep_fault_type_name(type) << " prefault " << with_prefault);
            // Types after kCA get a nearly bolted fault of 0.01 Ohm, the others 10 Ohm.
            FaultedLine line{{.fault = type, .resistance = type > kCA ? 0.01 : 10, .remote_is_recorded = false}};
            FlengResult const result = locate(line, 0, with_prefault);
            EXPECT_EQ(result.method, FlengMethod::kSingleEnded);
            EXPECT_EQ(fault_type_of_mask(result.phase_mask), type);
            EXPECT_NEAR(result.distance, 30, 0.1);
        }
    }
}

TEST_F(Locators, EitherLocatorHoldsAFaultBeyondTheLineAtTheEndItLiesBeyondAndOneAtTheStationNowhere) {
    struct Case {
        double distance;   // km from A, on a line of 100 km
        double described;  // km, the line's length as the locators know it
        bool two_ended;
        HeldAt held;
        double located;
    };
    // A fault at a station is at the end but not held there: the reactance puts it within the line, or so little
    // beyond it as the line's data are known, as at a line described 0.5 % short. One beyond a line described too
    // short is held at the end that the reactance lies beyond.
    for (Case const c : {Case{0, 100, false, HeldAt::kNowhere, 0}, Case{100, 100, false, HeldAt::kNowhere, 100},
                         Case{30, 10, false, HeldAt::kRemoteEnd, 10}, Case{30, 100, false, HeldAt::kNowhere, 30},
                         Case{100, 99.5, false, HeldAt::kNowhere, 99.5}, Case{100, 97, false, HeldAt::kRemoteEnd, 97},
                         Case{0, 100, true, HeldAt::kNowhere, 0}, Case{100, 100, true, HeldAt::kNowhere, 100},
                         Case{30, 100, true, HeldAt::kNowhere, 30}, Case{100, 99.5, true, HeldAt::kNowhere, 99.5}}) {
        SCOPED_TRACE(testing::Message() << c.distance << " km on " << c.described << " km, "
                                        << (c.two_ended ? "both ends" : "one end"));
        FaultedLine line{{.distance = c.distance, .resistance = 0.5, .remote_is_recorded = c.two_ended}};
        // The phasors were simulated on the full 100 km and only the description is changed
        // afterwards. It is kept in two places, the section and the feeder, and both have to
        // agree.
        line.psd.line_sections[0].length = static_cast<float>(c.described);
        line.feeders[0].length = static_cast<float>(c.described);
        FlengResult const result = locate(line);
        EXPECT_EQ(result.method, c.two_ended ? FlengMethod::kTwoEnded : FlengMethod::kSingleEnded);
        EXPECT_EQ(result.held_at, c.held);
        EXPECT_NEAR(result.distance, c.located, 0.5);
        // Exact comparison is sound here because both sides are constants of the case table, not
        // computed values. In the case of 30 km on 10 km the located 10 equals the described 10,
        // so it counts as at the end.
        bool const at_end = c.located == 0 || c.located == c.described;
        // The locator reports the end that its location lies at, held there or not.
        EXPECT_EQ(result.line_end, !at_end          ? HeldAt::kNowhere
                                   : c.located == 0 ? HeldAt::kLocalEnd
                                                    : HeldAt::kRemoteEnd);
        // Ends the test on a mismatch, since the value is dereferenced below.
        ASSERT_EQ(result.end_reactance_km.has_value(), at_end);
        if (!at_end) continue;
        // The loop's reactance seen from A gives the fault's own distance at a station, and one beyond the line
        // described.
        if (c.held == HeldAt::kNowhere) {
            EXPECT_NEAR(*result.end_reactance_km, c.distance, 0.5);
        } else {
            // For a held fault just the side is checked: the reactance must lie beyond the
            // described length, such as above 10 km for the fault at 30 km.
            EXPECT_GT(*result.end_reactance_km, c.described);
        }
    }
}

TEST_F(Locators, EveryMethodAndMinimiserLocatesAFaultFedFromOneEnd) {
    for (ZepMinimization const minimiser : {ZepMinimization::kPowell, ZepMinimization::kSimplex}) {
        for (int method = 0; method <= 4; ++method) {
            SCOPED_TRACE(testing::Message() << "method " << method << " minimiser " << static_cast<int>(minimiser));
            // With the remote breaker open and no capacitance, the whole fault current passes the
            // measuring end, so no assumption about a remote infeed can blur the result and the
            // ten combinations share tight tolerances.
            FaultedLine line{{.sections = {kNoCapacitance}, .remote_breaker_open = true, .remote_is_recorded = false}};
            specify(line, FaultType::kL1G);
            line.options.zep.MinimizationMethod = minimiser;
            line.options.zep.SeflMethod = method;
            FlengResult const result = locate(line);
            EXPECT_NEAR(result.distance, 30, 0.1);
            EXPECT_NEAR(result.fault_resistance_est, 10, 0.1);
            EXPECT_LT(result.final_cost, -45);
        }
    }
}

TEST_F(Locators, SingleEndedFitsTheResistanceBetweenPhasesOfATreeFault) {
    // The source at B is the one that the locator assumes, so the fit is exact wherever the resistance lies.
    for (double const resistance : {5.0, 40.0, 150.0}) {
        for (int const method : {0, 1}) {
            SCOPED_TRACE(testing::Message() << resistance << " Ohm, method " << method);
            FaultedLine line{{.fault = kBC, .resistance = resistance, .remote_is_recorded = false}};
            specify(line, FaultType::kL2L3);
            line.options.zep.SeflMethod = method;
            FlengResult const result = locate(line);
            EXPECT_NEAR(result.distance, 30, 0.1);
            // The tolerance is relative: 0.05 Ohm at 5 Ohm, but 1.5 Ohm at 150 Ohm.
            EXPECT_NEAR(result.fault_resistance_est, resistance, 0.01 * resistance);
        }
    }
}

/// A fault of L1 and L2 on a feeder of 1000 A: earth is involved where the residual current is large beside the fault's
/// largest current or beside the feeder's nominal one, either being enough.
TEST(PhaseSelection, EarthIsInvolvedWhereItsCurrentIsLargeForTheFaultOrForTheFeeder) {
    struct Case {
        double i1, i2;  // A, peak; Ie = |i1 + i2|
        bool earth;
    };
    LineModel line;
    line.nominal_current = 1000;
    line.max_load_current = 500;
    // In the last case Ie is 50 A, 5 % of both the fault's current and the feeder's, so neither
    // criterion brings in earth.
    for (Case const c : {Case{1000, -850, true},    // Ie = 150: 15 % of the fault's, 15 % of the feeder's
                         Case{10000, -9400, true},  // Ie = 600: 6 % of the fault's, 60 % of the feeder's
                         Case{1000, -950, false}}) {
        LineState const fault{.v = {}, .i = {Complex{c.i1, 0}, Complex{c.i2, 0}, Complex{}}};
        PhaseMask const expected = PhaseMask::kL1 | PhaseMask::kL2 | (c.earth ? PhaseMask::kEarth : PhaseMask::kNone);
        EXPECT_EQ(sefl_solution_phase_selection(fault, line).mask, expected) << c.i1 << ", " << c.i2;
    }
}

TEST(LocatorTrace, MeasuresTheFaultPowerAgainstTheThreePhaseBasePower) {
    // Has to exist before the line is located, because the trace is collected while the locators
    // run.
    test::MessageLog const log{3};
    FaultedLine line{{}};  // 400 kV, 1000 A
    ASSERT_TRUE(line.locate().has_value());
    EXPECT_THAT(log.trace, HasSubstr("Base power: 692.82 MVA"));  // sqrt(3) * 400 kV * 1 kA
}

TEST(LocatorTrace, OpensOnlyThePoleOfTheFaultedPhase) {
    test::MessageLog const log{2};
    FaultedLine line{{}};
    // Leaves the location to the single-ended locator, which has to assume what the remote breaker
    // did.
    line.options.zep.RunTEFL = false;
    line.feeders[1].auto_reclosing = PsdAutoReclosing::kSinglePole;
    ASSERT_TRUE(line.locate().has_value());
    // The letters are the remote poles in phase order, so single-pole reclosing pairs an open
    // first pole with AG, a second with BG and a third with CG.
    for (char const* tried : {"OCC\nFaultType=AG", "COC\nFaultType=BG", "CCO\nFaultType=CG"}) {
        EXPECT_THAT(log.trace, HasSubstr(tried));
    }
    EXPECT_THAT(log.trace, Not(HasSubstr("OCC\nFaultType=BG")));
    // 326598.6 V is the peak phase voltage of the 400 kV system, 400 kV * sqrt(2 / 3).
    EXPECT_THAT(log.trace, HasSubstr("ES1=326598.6 (1.00 pu)"));
}

TEST(LocatorTrace, KeepsALabelInsideItsScriptComment) {
    test::MessageLog const log{4};
    FaultedLine line{{}};
    line.options.zep.ErrorComputation = 1;
    // A line break copied as it stands would end the % comment and leave "quit" as a statement of
    // the script, so the label is expected with a blank in its place.
    line.psd.nodes[0].label = "Bay\nquit";
    ASSERT_TRUE(line.locate().has_value());
    EXPECT_THAT(log.trace, HasSubstr("%Sending feeder:  / Bay quit\n"));
    // The error computation is switched on so that its figures are part of the text searched for
    // undefined numbers.
    EXPECT_THAT(log.trace, Not(HasSubstr("nan")));
}

}  // namespace
}  // namespace qxeva
