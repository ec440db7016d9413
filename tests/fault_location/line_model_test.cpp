/*
 * Checks the building blocks of fault location against values that can be worked out by hand: wave
 * propagation along a section, the enumeration of fault positions and capacitor states, error
 * propagation and the quality figure. SectionPart::carry takes voltage and current across a
 * fraction of a section. The two-ended test uses it to build the phasors of both terminals from a
 * known fault, and the locator then has to find that fault again.
 */
#include "fault_location/error_calculations.hpp"
#include "fault_location/hypotheses.hpp"
#include "fault_location/line_walk.hpp"
#include "fault_location/location_quality.hpp"
#include "fault_location/status_codes.hpp"
#include "fault_location/two_ended_locator.hpp"
#include "fault_location/zep_matrices.hpp"
#include "support/complex_near.hpp"

namespace qxeva {
namespace {

using test::is_near;

/// Zc is 300 Ohm, and 300 km are 18 degrees long at 50 Hz.
FlengSection lossless_line(double length, TransformMode mode = TransformMode::kFortescue) {
    FlengSection line;
    line.transform_mode = mode;
    // With 1 mH and 11.111 nF per km, Zc is sqrt(1e-3 / 11.111e-9) = 300 Ohm, and the angle is
    // 314.16 * sqrt(1e-3 * 11.111e-9) = 0.001047 rad per km, or 0.314 rad over 300 km.
    line.z_modal = CMat3Balanced({0, angular_frequency(50) * 1e-3}, {});
    line.y_modal = CMat3Balanced({0, angular_frequency(50) * 11.111e-9}, {});
    line.length = length;
    // Comes last because the propagation data follow from the impedance, admittance and mode set
    // above.
    derive_propagation(line);
    return line;
}

FlengSection capacitor() {
    FlengSection section;
    section.type = SectionType::kSeriesCapacitor;
    section.capacitor_impedance = {0, -10};
    return section;
}

TEST(LineSection, OpenEndRisesAsTheFerrantiEffectPredictsAndTwoHalvesMakeTheWhole) {
    LineState const open_end{{kComplexOne, kOperatorA2, {}}, {}};
    for (TransformMode const mode : {TransformMode::kFortescue, TransformMode::kClarkeA, TransformMode::kClarkeC}) {
        FlengSection const line = lossless_line(300, mode);
        EXPECT_NEAR(line.zc[1].abs(), 300, 0.01);
        // No current leaves the open end, so the source voltage is cos(18 degrees) = 0.951 of the
        // end's, and the end stands about 5 % above the source.
        LineState const source = SectionPart{line, 1.0}.carry(open_end);
        EXPECT_TRUE(is_near(source.v, std::cos(to_radians(18)) * open_end.v, 1e-5));

        SectionPart const half{line, 0.5};
        EXPECT_TRUE(is_near(half.carry(half.carry(open_end)).v, source.v));
        EXPECT_TRUE(is_near(half.carry(half.carry(open_end)).i, source.i));
    }
}

TEST(Hypotheses, VisitEachLineAndTheOuterSidesOfCapacitors) {
    std::vector const sections{capacitor(), lossless_line(1), capacitor(), lossless_line(1), capacitor()};
    // The inner capacitor, section 2, gets no position because the lines on both sides already
    // reach its terminals. The outer ones count at their outer side: the start of section 0 and
    // the end of section 4.
    EXPECT_EQ(fault_positions(sections), (std::vector<FaultPosition>{{0, 0}, {1, 0}, {3, 0}, {4, 1}}));
}

TEST(Hypotheses, BypassACapacitorOnlyInFaultedPhasesOrInAll) {
    std::vector sections{lossless_line(1), capacitor()};
    std::string visited;
    do {
        // The loop body runs before the first advance, so the state without a bypass is visited
        // too. Earth in the mask adds no pattern of its own.
        visited += section_states_text(sections) + " ";
    } while (next_section_states(sections, PhaseMask::kL2 | PhaseMask::kEarth));
    EXPECT_EQ(visited, "-,--- -,-B- -,BBB ");
}

TEST(TwoEndedLocator, FindsWhichPhaseOfASeriesCapacitorIsBypassed) {
    LineModel line;
    line.sections = {lossless_line(100), capacitor(), lossless_line(100)};
    line.nominal_voltage = 400e3;
    line.nominal_current = 1000;

    // From a fault of L1 at 130 km back to both ends.
    line.sections[1].section_state = 1;
    CVec3 const voltages{Complex{20e3, 0}, 326e3 * kOperatorA2, 326e3 * kOperatorA};
    CVec3 const load{Complex{500, 0}, 500 * kOperatorA2, 500 * kOperatorA};
    // The load passes through and cancels at the fault, and the two infeeds add up to 6000 A
    // without a reactive part. With 20 kV left on L1 this is a purely resistive fault of 3.33 Ohm.
    CVec3 const infeed{Complex{3000, -2000}, {}, {}};
    // The fault at 130 km lies 30 km into the last section, so end A is reached over 0.3 of it,
    // then the capacitor, then the first line. End B takes the other 0.7.
    LineState a = SectionPart{line.sections[2], 0.3}.carry({voltages, -load - infeed});
    for (std::size_t const s : {1U, 0U}) a = SectionPart{line.sections[s], 1.0}.carry(a);
    LineState const b = SectionPart{line.sections[2], 0.7}.carry({voltages, load - CVec3Conj(infeed)});
    line.measurements[kSendingEnd][kFaultPeriod] = {.available = true, .phasors = {a.v, -a.i}};
    line.measurements[kReceivingEnd][kFaultPeriod] = {.available = true, .phasors = {b.v, -b.i}};

    std::optional<FlengResult> result;
    ASSERT_EQ(zep_two_ended_fault_location({}, line, {.found = true}, result), kOk);
    EXPECT_NEAR(result.value_or(FlengResult{}).distance, 130, 0.01);
    EXPECT_EQ(section_state_text(line.sections[1]), "B--");
}

TEST(ErrorCalculations, TheMeanOfThreeMeasurementsHasAThirdOfTheirVariance) {
    FloatMatrix const identity{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Each of the three measurements adds (-1)^2 to the normal matrix, so it is 3 and the variance
    // its inverse, 1/3. The residuals 1, -1 and 0 give a chi-square of 1 + 1 + 0 = 2.
    LinearisedFit fit{identity, identity, {{-1, -1, -1}}, {1, -1, 0}};
    ErrorEstimate estimate;
    ASSERT_EQ(error_calculations(fit, estimate), kOk);
    EXPECT_NEAR(estimate.unknown_covariance[0][0], 1.0 / 3, 1e-6);
    EXPECT_NEAR(estimate.chi_square, 2, 1e-4);
    EXPECT_TRUE(estimate.chi_square_passed);

    // Chi-square grows to 9 + 9 + 0 = 18, and the two equations with a residual of 3 are counted
    // as failed.
    fit.residuals = {3, -3, 0};
    ASSERT_EQ(error_calculations(fit, estimate), kOk);
    EXPECT_EQ(estimate.failed_equations, 2);
    EXPECT_FALSE(estimate.chi_square_passed);

    // Without any dependence on the unknown the normal matrix is zero and cannot be inverted,
    // which has to come back as a status.
    fit.by_unknown = FloatMatrix(1, 3);
    EXPECT_EQ(error_calculations(fit, estimate), kNormalMatrixSingular);
    EXPECT_EQ(create_matrix(128, 128, fit.by_unknown), kZepMatrixTooLarge);
}

TEST(LocationQuality, SpansItsWholeRange) {
    FlengResult best{.final_cost = -80,
                     .distance = 50,
                     .phase_mask = PhaseMask::kL1 | PhaseMask::kL2,
                     .faulted_count = 2,
                     .fault_current_rms = 50e3,
                     .fault_resistance_est = 0.1F,
                     .sync_cost = -80};
    EXPECT_NEAR(two_ended_quality(best, {}, 2.0, 2.0), 1, 1e-6);
    EXPECT_NEAR(single_ended_quality(best, {}, 0.2, 100, 0), 1, 1e-6);

    FlengResult const worst{.distance = 200, .fault_current_rms = kNotEstimated};
    // The two-ended figure keeps a floor of 0.15 for the poorest result, while the single-ended
    // one drops to exactly 0.
    EXPECT_NEAR(two_ended_quality(worst, {}, std::nullopt, 0.01), 0.15, 1e-6);
    EXPECT_EQ(single_ended_quality(worst, {}, 0.01, 100, 0), 0);
}

}  // namespace
}  // namespace qxeva
