/*
 * Pins down four small pieces on which conclusions rest: the arithmetic of quality scores, the
 * printed summary of a fault location, the reset of a feeder state's result, and the comparison of
 * two states. The printing and quality functions write to a trace, which the tests read back as
 * exact text. The comparison tests start from two equal states and change one thing at a time.
 */
#include <gtest/gtest.h>

#include "elements/state_equivalence.hpp"
#include "support/message_log.hpp"

namespace qxeva::test {
namespace {

using enum QualityLevel;

// The sum 0.9 + 0.3 is held at 1, and 1 - 1.5 at 0. Neither bonus leaves a line in the trace: the
// first has a third argument of 0, the second an empty reason.
TEST(Quality, StaysWithinZeroAndOneAndTracesOnlyTermsWithAReason) {
    MessageLog log{4};
    float quality = 0.9F;
    quality_bonus(quality, 0.3F, 0, "no reference");
    quality_bonus(quality, 0.3F, 1, "");
    EXPECT_EQ(quality, 1);
    quality_malus(quality, 1.5F, 3, "noise");
    EXPECT_EQ(quality, 0);
    EXPECT_EQ(log.trace, "  ..quality malus due to noise: -1.50 (50% of 3.00)\n");
}

TEST(Quality, ScalesAlongAParabolaAndConvertsToLevelsAndBack) {
    // The second argument is held between 0 and 1, and the factor is 1 - 0.2 * (1 - x)^2. So -1
    // counts as 0 and gives 0.5 * 0.8 = 0.4, while 0.5 gives 0.5 * 0.95 = 0.475.
    EXPECT_FLOAT_EQ(quality_scale(0.5F, -1), 0.4F);
    EXPECT_FLOAT_EQ(quality_scale(0.5F, 0.5F), 0.475F);
    EXPECT_FLOAT_EQ(quality_scale(0.5F, 2), 0.5F);
    // Here the factor at x = 0 is given as 0.4 instead of 0.8: 0.8 * (1 - 0.6 * 0.25) = 0.68.
    EXPECT_FLOAT_EQ(quality_scale_k(0.8F, 0.5F, 0.4F), 0.68F);
    for (QualityLevel const level : {kNone, kPoor, kAverage, kGood}) {
        EXPECT_EQ(quality_level_of(quality_of_level(level)), level);
    }
    EXPECT_EQ(quality_level_of(0.3F), kPoor);
    // A value outside the four levels maps to quality 0.
    EXPECT_EQ(quality_of_level(QualityLevel{4}), 0);
}

TEST(FlResult, PrintsWhatIsAvailable) {
    MessageLog log;
    FlResult result;
    result.title = "Locator";
    // A resistance alone prints no line; the fault branch appears only in the second, fuller
    // result.
    result.fault_resistance = 2;
    fl_result_print(result);
    EXPECT_EQ(log.trace, "FL conclusion of Locator:\n");

    log.clear();
    result.fault_type = FaultType::kL2G;
    result.distance = result.percent = 40;
    result.line_length = 100;
    result.tolerance = 1.5F;
    result.quality = 0.75F;
    result.estimated = result.costs_valid = true;
    result.fault_current = result.remote_current = 2500;
    result.fl_cost = -30;
    fl_result_print(result);
    EXPECT_EQ(log.trace,
              "FL conclusion of Locator:\n"
              "  Type: L2-Ground\n"
              "  Distance: 40.00 +/- 1.50 km (40.0% +/- 1.5% of 100.00 km)  - quality: 75.0%\n"
              "  Fault branch: If'=2.500 kA, Rf'=2.0 Ohm\n"
              "  Residual FL cost: -30.0 dB\n"
              "  Remote-end current: 2.500 kA L-G\n");
}

TEST(FeederStateResult, StartingAfreshKeepsWhatOtherStepsHaveNoted) {
    FeederStateResult result;
    state_result_slot_set(result, DetectionSlot::kTripBinaries, true, kGood);
    // The slot holds "true" with level good, so asking for the level of "false" yields none.
    EXPECT_EQ(state_result_slot_get(result, DetectionSlot::kTripBinaries, false), kNone);
    EXPECT_TRUE(slot_detected(result, DetectionSlot::kTripBinaries));
    result.waveform_blocked = result.currents_by_model = result.fl_valid = true;
    feeder_state_result_init(result);
    EXPECT_FALSE(slot_detected(result, DetectionSlot::kTripBinaries) || result.fl_valid);
    EXPECT_TRUE(result.waveform_blocked && result.currents_by_model);
}

TEST(StateEquivalence, FeederStatesDifferInTheFirstResultThatDiffers) {
    using R = FeederStateResult;
    struct Case {
        char const* name;
        void (*change)(R& first, R& second);
        bool equivalent;
    };
    Case const cases[] = {
        {"levels alone", [](R&, R& b) { b.fd_level = b.ps_level = kPoor; }, true},
        {"a pole", [](R&, R& b) { b.breaker_open = ChannelMask::kIA; }, false},
        {"one position unknown", [](R&, R& b) { b.breaker_level = kNone; }, false},
        {"no position ends it", [](R& a, R& b) { a.breaker_level = b.breaker_level = b.fd_level = kNone; }, true},
        {"a shunt result", [](R&, R& b) { b.shunt_level = kPoor; }, false},
        {"the fault", [](R&, R& b) { b.fault_detected = false; }, false},
        {"a power change into the later", [](R&, R& b) { b.power_change = PowerChange::kIncrease; }, false},
        {"a power change into the earlier", [](R& a, R&) { a.power_change = PowerChange::kIncrease; }, true},
        {"the phases", [](R&, R& b) { b.ps_fault_type = FaultType::kL1L2; }, false},
        {"the direction", [](R&, R& b) { b.direction = FaultDirection::kBackward; }, false},
        {"0.7 km", [](R&, R& b) { b.fl.distance = 0.7F; }, true},
        {"0.71 km", [](R&, R& b) { b.fl.distance = 0.71F; }, false},
        {"one location", [](R&, R& b) { b.fl_valid = false; }, false},
    };
    for (Case const& test : cases) {
        FeederState located;
        R& result = located.result;
        result.breaker_level = result.fd_level = result.ps_level = result.dir_level = kGood;
        result.fault_detected = result.fl_valid = true;
        result.fl.distance = 0;
        EvaFeeder feeder;
        // The states are copies, so the common result must be complete before this line.
        feeder.states = {located, located};
        test.change(feeder.states[0].result, feeder.states[1].result);
        EXPECT_EQ(feeder_states_equivalent(0, 1, feeder), test.equivalent) << test.name;
        // The answer must not depend on the order of the arguments. A power change counts in state
        // 1 but not in state 0, so which state is the later one has to be told from the indices.
        EXPECT_EQ(feeder_states_equivalent(1, 0, feeder), test.equivalent) << test.name;
    }
}

TEST(StateEquivalence, BusbarValuesCountOnlyWithAResult) {
    EvaBusbar busbar;
    busbar.states.resize(2);
    // A phase selection type without a quality is no result yet, and the two states still count as
    // equal.
    busbar.states[1].result.phase_selection_type = FaultType::kL1G;
    EXPECT_TRUE(busbar_states_equivalent(0, 1, busbar));
    busbar.states[1].result.phase_selection_quality = kAverage;
    EXPECT_FALSE(busbar_states_equivalent(0, 1, busbar));
}

}  // namespace
}  // namespace qxeva::test
