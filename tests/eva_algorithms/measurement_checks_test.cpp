/*
 * Tests the checks that tell wrong measurements from real faults. A test puts true phasors into a
 * RowBench and then falsifies them, either in the terminal before the state is added or in one
 * stored component afterwards. found_wrong runs a table of checks and joins the channels they
 * reject, while the verdicts for rotation, sums and fuse failure are read from the bench's result.
 * Both sides matter: a falsified channel must be named, and channels that are still trustworthy
 * must be kept.
 */
#include <gmock/gmock.h>

#include "eva_algorithms/row_bench.hpp"
#include "eva_algorithms/status_codes.hpp"

namespace qxeva::test {
namespace {

using enum ChannelMask;

// Changes one stored component and leaves the others as they were, so a sum no longer agrees with
// its parts. The component must exist in the list, as the pointer is used without a test.
void scale(ComponentList& list, ComponentKind kind, ComponentPhase phase, double factor) {
    Component* component = component_find(list, kind, phase);
    component->set_phasor(factor * component->phasor());
}

// Works for the feeder's and the busbar's table alike. The result is kNone both when all rows
// accept the channels and when no row ran.
template <typename Table>
ChannelMask found_wrong(RowBench& bench, Table table) {
    ChannelMask wrong = kNone;
    for (ChannelMask const mask : bench.results(table)) wrong |= mask;
    return wrong;
}

TEST(MeasurementChecks, TrueMeasurementsPassInLoadAndInEveryFault) {
    MessageLog log;
    RowBench bench;
    ShortLine const line{.load_angle = 20};
    bench.add_state(line.load());
    EXPECT_EQ(found_wrong(bench, feeder_rows::measurement_check()), kNone);
    EXPECT_EQ(bench.result().voltage_rotation, CheckVerdict::kCorrect);
    EXPECT_EQ(bench.result().current_rotation, CheckVerdict::kCorrect);
    EXPECT_EQ(bench.result().fuse_failure, FuseFailure::kNo);
    for (FaultType const type : kAllFaultTypes) {
        // At 1 km the voltage drop is severe, so this is where a true fault looks most like a
        // faulty measurement. The states follow one another in the same bench, under a single log.
        bench.add_state(line.faulted({.type = type, .distance = 1}));
        EXPECT_EQ(found_wrong(bench, feeder_rows::measurement_check()), kNone);
        EXPECT_EQ(found_wrong(bench, busbar_rows::measurement_check()), kNone);
        EXPECT_EQ(bench.result().current_plausible, CheckVerdict::kCorrect);
    }
    // Covers the load state and all faults together, so one false alarm anywhere in the loop shows
    // up here.
    EXPECT_EQ(log.lines(QX_SEVERITY_WARNING), "");
}

TEST(MeasurementChecks, SwappedPhasesAreFoundUnlessTheCheckIsOff) {
    MessageLog log;
    RowBench bench;
    Terminal swapped = load_of(500);
    // Exchanging L2 and L3 reverses the rotation but leaves magnitudes and sums intact, so the
    // phase order is the one thing to object to.
    std::swap(swapped.voltages[1], swapped.voltages[2]);
    std::swap(swapped.currents[1], swapped.currents[2]);
    bench.add_state(swapped);
    EXPECT_EQ(found_wrong(bench, feeder_rows::measurement_check()), kThreePhaseSet);
    EXPECT_THAT(log.codes(), testing::ElementsAre(kVoltagePhaseOrderWrong, kCurrentPhaseOrderWrong));
    EXPECT_EQ(found_wrong(bench, busbar_rows::measurement_check()), kPhaseVoltages | kLineVoltages);

    // Switching off the message also switches off the check behind it: the voltages are no longer
    // rejected, and the currents still are.
    bench.options.verify_inputs.VoltagePhaseOrderMsg = MsgLevel::kOff;
    EXPECT_EQ(found_wrong(bench, feeder_rows::measurement_check()), kPhaseCurrents);
}

TEST(MeasurementChecks, AWrongVoltageSumIsNotOverruledByTheOtherSum) {
    MessageLog log;
    RowBench bench;
    bench.add_state(load_of(500));
    scale(bench.feeder.states[0].components, ComponentKind::kVoltage, ComponentPhase::kL1, 0.85);
    EXPECT_EQ(found_wrong(bench, feeder_rows::measurement_check()), kPhaseVoltages | kVN);
    EXPECT_EQ(bench.result().voltage_plausible, CheckVerdict::kWrong);
    // L1 was 220 kV / sqrt(3) = 127017 V. Taking 15 percent away leaves the sum 19052.6 V off,
    // above the limit of 12701.7 V, a tenth of the phase voltage.
    EXPECT_THAT(log.detail_of(kVoltageSumWrong), testing::HasSubstr("1: 19052.6 .GT. 12701.7 V"));
}

TEST(MeasurementChecks, AReversedNeutralCurrentCostsOnlyItself) {
    struct Case {
        double neutral_factor;
        ChannelMask wrong;
        CheckVerdict verdict;
    };
    // With the factor -1 the neutral current still has the size of the phase sum, so the phases
    // are believed and just the earth channel is rejected. With 0.5 nothing shows which side is
    // wrong, and all currents are rejected.
    for (Case const test :
         {Case{-1, kEarth, CheckVerdict::kNotEvaluated}, Case{0.5, kCurrents, CheckVerdict::kWrong}}) {
        MessageLog log;
        RowBench bench;
        bench.add_state(ShortLine{}.faulted({}));
        scale(bench.feeder.states[0].components, ComponentKind::kCurrent, ComponentPhase::kNeutral,
              test.neutral_factor);
        EXPECT_EQ(found_wrong(bench, feeder_rows::measurement_check()), test.wrong);
        EXPECT_EQ(bench.result().current_plausible, test.verdict);
        EXPECT_EQ(log.count(kCurrentSumWrong), 1);
    }
}

TEST(MeasurementChecks, ALostVoltageUnderBalancedLoadIsAFuseFailure) {
    for (double const load : {500, 100}) {
        MessageLog log;
        RowBench bench;
        Terminal terminal = load_of(load);
        terminal.voltages[2] = {};
        bench.add_state(terminal);
        // The 200 merely separates the two loads of this test. At 500 A the fuse failure is proven
        // and channel C rejected; at 100 A it stays undetermined, so no channel may be rejected.
        bool const provable = load > 200;
        EXPECT_EQ(found_wrong(bench, feeder_rows::measurement_check()), provable ? kVC : kNone);
        EXPECT_EQ(bench.result().fuse_failure, provable ? FuseFailure::kYes : FuseFailure::kUndetermined);
        // The flag converts to the expected count, 1 or 0.
        EXPECT_EQ(log.count(kFuseFailureFound), provable);
    }
}

}  // namespace
}  // namespace qxeva::test
