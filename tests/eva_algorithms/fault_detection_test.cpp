/*
 * Tests which detection criteria respond to a state and how reliable they are rated. The helper
 * detections runs the generic and then the specific rows, which leave their findings in the
 * state's result, and collects the slots that are set there. Other tests run a single row by its
 * name to see its level and verdict. Because findings stay in the result, a second run under
 * changed settings needs the result to be reset first, unless the first run found nothing.
 */
#include <gmock/gmock.h>

#include "eva_algorithms/row_bench.hpp"
#include "eva_algorithms/status_codes.hpp"

namespace qxeva::test {
namespace {

using enum DetectionSlot;
using testing::ElementsAre;
using testing::IsEmpty;

std::vector<DetectionSlot> detections(RowBench& bench) {
    // The returned verdicts are dropped, since the slots are read from the bench's result
    // afterwards.
    bench.results(feeder_rows::generic_fault_detection());
    bench.results(feeder_rows::specific_fault_detection());
    std::vector<DetectionSlot> slots;
    // Going through the slots by number returns them in the order of the enumeration, which the
    // ElementsAre lists have to follow.
    for (std::uint32_t slot = 0; slot < kDetectionSlotCount; ++slot) {
        if (slot_detected(bench.result(), DetectionSlot{slot})) slots.push_back(DetectionSlot{slot});
    }
    return slots;
}

TEST(FaultDetection, LoadAndADeadLineAreNoFault) {
    // The second terminal has neither voltage nor current. A dead line must not pass for an
    // undervoltage in all phases.
    for (Terminal const& terminal : {load_of(600), Terminal{}}) {
        RowBench bench;
        bench.add_analysed(terminal);
        EXPECT_THAT(detections(bench), IsEmpty());
    }
}

TEST(FaultDetection, AnEarthFaultShowsInItsOwnPhaseAndLoops) {
    RowBench bench;
    bench.options.eva.StartResistanceRatio = bench.options.eva.StartReactanceRatio = 0.05F;
    bench.add_analysed(ShortLine{}.faulted({.type = FaultType::kL2G, .distance = 5}));
    EXPECT_THAT(detections(bench), ElementsAre(kUndervoltageL2, kNeutralOvervoltage, kWeakOvercurrentL2,
                                               kResidualOvercurrent, kImpedanceL2E));
    EXPECT_EQ(bench.run(busbar_rows::fault_detection(), "&B under").fault, true);
    EXPECT_EQ(bench.run(busbar_rows::fault_detection(), "&A under").fault, false);

    // Created after the detection runs, so the log holds just the two codes of the fault monitor.
    MessageLog log;
    bench.options.fault_analysis.HighCurrentThreshold = 5;
    // The second and the fifth verdict belong to L2, first its low voltage and then its high
    // current, in the same order as the codes below.
    EXPECT_THAT(bench.results(feeder_rows::fault_monitor()), ElementsAre(false, true, false, false, true, false));
    EXPECT_THAT(log.codes(), ElementsAre(kLowFaultVoltage, kHighFaultCurrent));

    bench.feeder.strong_overcurrent = 2000;
    bench.feeder.network_single_pole_ar = true;
    // Clears the findings of the first run, which detections would otherwise read again. With the
    // strong threshold at 2000 A and single-pole reclosing in the network, the neutral, residual
    // and impedance findings must no longer appear.
    feeder_state_result_init(bench.result());
    EXPECT_THAT(detections(bench), ElementsAre(kUndervoltageL2, kStrongOvercurrentL2));
}

TEST(FaultDetection, TheResidualThresholdDependsOnEarthingVoltageAndOpenPoles) {
    struct Case {
        GroundingMode grounding;
        bool displaced;
        double current;
        ChannelMask open;
        FaultVerdict expected;
    };
    using enum QualityLevel;
    // In the solidly earthed network the limit lies between 290 and 310 A, yet with pole B open
    // even 900 A is no fault, as an open pole unbalances the load. In the isolated one 11 A is
    // enough if the voltages are displaced, and 51 A is not if they are balanced.
    Case const cases[] = {
        {GroundingMode::kSolid, false, 290, {}, {kPoor, false}},
        {GroundingMode::kSolid, false, 310, {}, {kPoor, true}},
        {GroundingMode::kSolid, false, 900, ChannelMask::kIB, {kAverage, false}},
        {GroundingMode::kIsolated, true, 11, {}, {kPoor, true}},
        {GroundingMode::kIsolated, true, 51, {}, {kAverage, true}},
        {GroundingMode::kIsolated, true, 1100, {}, {kGood, true}},
        {GroundingMode::kIsolated, false, 51, {}, {kPoor, false}},
    };
    for (Case const& test : cases) {
        RowBench bench{PsdFeederType::kDistribution, 20e3F, test.grounding};
        // The current flows in L1 alone, so it is also the residual current.
        bench.add_analysed(
            {test.displaced ? displaced_voltages() : balanced(20e3 / kSqrt3), {Complex{test.current, 0}, {}, {}}});
        // The breaker position is written after the analysis, in place of one derived from
        // contacts.
        bench.result().breaker_level = kPoor;
        bench.result().breaker_open = test.open;
        FaultVerdict const verdict = bench.run(feeder_rows::specific_fault_detection(), "residual");
        EXPECT_EQ(verdict.level, test.expected.level) << test.current;
        EXPECT_EQ(verdict.fault, test.expected.fault) << test.current;
    }
}

TEST(FaultDetection, ProtectionSignalsCountInTheStateThatCausedThem) {
    struct Case {
        PsdBinarySignal signal;
        double rise, fall;  // the state lasts from 0.1 to 0.2 s
        std::vector<DetectionSlot> slots;
        QualityLevel forward;
    };
    using enum PsdBinarySignal;
    // A distance trip that rises at 0.12 s counts as start and trip, and at 0.16 s just as a
    // start. At 0.25 s, after the state, it sets no slot but still speaks for the forward
    // direction, while one from before the state, at 0.02 s, says nothing.
    Case const cases[] = {
        {kProtectionDistTrip, 0.12, 0.23, {kStartBinaries, kTripBinaries}, QualityLevel::kGood},
        {kProtectionDistTrip, 0.16, 0.23, {kStartBinaries}, QualityLevel::kAverage},
        {kProtectionDistTrip, 0.25, 0.28, {}, QualityLevel::kAverage},
        {kProtectionDistTrip, 0.02, 0.12, {}, QualityLevel::kNone},
        {kProtectionGeneralStart, 0.12, 0.23, {kStartBinaries}, QualityLevel::kNone},
        {kProtectionReclose, 0.12, 0.23, {}, QualityLevel::kNone},
    };
    for (Case const& test : cases) {
        RowBench bench;
        for (int i = 0; i < 3; ++i) bench.add_state(load_of(100));
        bench.add_contact(test.signal, {}, false, {test.rise, test.fall});
        // Removing the third state makes the one from 0.1 to 0.2 s the newest, which is the one
        // judged. Both lists must shrink together, as they describe the same states.
        bench.preprocessed.system_states.pop_back();
        bench.feeder.states.pop_back();
        EXPECT_EQ(detections(bench), test.slots) << test.rise;
        EXPECT_EQ(bench.run(feeder_rows::raw_fault_direction(), "binary").level, test.forward) << test.rise;
    }
}

TEST(FaultDetection, AWaveformFindingCountsUnlessSwitchingExplainsIt) {
    RowBench bench;
    bench.add_state(load_of(100));
    component_find(bench.feeder.states[0].components, ComponentKind::kCurrent, ComponentPhase::kNeutral)
        ->detector_flags = DetectorFlags::kHighResistanceFault;
    bench.result().waveform_blocked = true;
    EXPECT_THAT(detections(bench), IsEmpty());
    // The blocked run set no slot, so the same state can be judged again without a reset.
    bench.result().waveform_blocked = false;
    EXPECT_THAT(detections(bench), ElementsAre(kWaveformEarthFault));
}

TEST(FaultDetection, OnlyARiseOfASupplysCurrentIsSuspicious) {
    RowBench bench{PsdFeederType::kSupply};
    // From 800 to 100 A the change is large but downward. The rise to 500 A is 400 A, and the one
    // to 1100 A is 600 A, the single rise above the threshold of 500.
    for (auto const& [current, fault] : {std::pair{800, false}, {100, false}, {500, false}, {1100, true}}) {
        bench.add_state(load_of(current));
        // Has to be set anew in every round, because each added state brings its own result.
        bench.result().overcurrent_threshold = 500;
        EXPECT_EQ(bench.run(feeder_rows::generic_fault_detection(), "L1 current variation").fault, fault) << current;
    }
}

}  // namespace
}  // namespace qxeva::test
