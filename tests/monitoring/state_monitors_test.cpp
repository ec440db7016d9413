/*
 * Runs the monitors state by state over a bench feeder and busbar and checks the events, the flags
 * and the posted messages. A test adds states of 0.1 s, so state n begins at n * 0.1 s, fills in
 * their results and calls run(). Events come back as lines, while flags and log stay in the
 * fixture to be read afterwards.
 */
#include "monitoring/state_monitors.hpp"

#include <gmock/gmock.h>

#include "frame/strings.hpp"
#include "monitoring/status_codes.hpp"
#include "support/element_bench.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

using ::testing::ElementsAre;

/// Every state lasts 0.1 s.
class StateMonitors : public ::testing::Test, protected test::ElementBench {
protected:
    FeederState& add(FeederStateCode code = FeederStateCode::kNoFault) {
        StateIndex const state = add_state();
        feeder.states[state].state_code = code;
        return feeder.states[state];
    }

    /// "time text" for each event.
    std::vector<std::string> run() {
        EvaSubstation substation;
        substation.feeders = {&feeder};
        substation.busbars = {&busbar};
        MonitorEventList events;
        // The states go in time order with the same flags and event list, and the sort follows
        // once the last state has added its events.
        for (StateIndex s = 0; s < context.state_count(); ++s) run_monitors(context, s, substation, flags, events);
        monitor_events_sort(events);
        std::vector<std::string> lines;
        for (auto const& event : events)
            lines.push_back(str_printf("%.1f %s", event.time, event.operation_text.c_str()));
        return lines;
    }

    test::MessageLog log;
    FaultKind flags = FaultKind::kNone;
};

TEST_F(StateMonitors, FollowThePolesAcrossStatesOfUnknownPosition) {
    using enum ChannelMask;
    std::optional<ChannelMask> const open_poles[] = {kNone, std::nullopt, kAllPhases, kIA, kIB};
    for (auto const open : open_poles) {
        auto& result = add().result;
        // Asks whether a position is known, not whether a pole is open: the first entry is a known
        // position with no open pole.
        result.breaker_level = open ? QualityLevel::kGood : QualityLevel::kNone;
        result.breaker_open = open.value_or(kNone);
    }
    // The unknown state at 0.1 s gives no event; the trip appears at 0.2 s, against the closed
    // poles of the first state. At 0.3 s only IA is still open, so L2 and L3 have reclosed. The
    // last step, where IA closes as IB opens, gives none.
    EXPECT_THAT(run(), ElementsAre("0.2 Circuit breaker trip L1L2L3", "0.3 Circuit breaker reclose L2L3"));
    EXPECT_EQ(flags, FaultKind::kSeriesSwitching);
}

TEST_F(StateMonitors, AShuntShotOverSeveralStatesIsOneStartAndOneEnd) {
    busbar.name = "B";
    for (int s = 0; s < 4; ++s) add();
    for (int const s : {1, 2}) {
        busbar.states[s].result.shunt_shot_quality = QualityLevel::kGood;
        busbar.states[s].result.shunt_shot_phases = ChannelMask::kIA;
    }
    // The end is the start of state 3, the first without a shot.
    EXPECT_THAT(run(), ElementsAre("0.1 Shunt CB shot start on busbar B", "0.3 End of shunt CB shot on busbar B"));
    EXPECT_EQ(flags, FaultKind::kShuntSwitching);
}

TEST_F(StateMonitors, TheFaultDurationCountsFromTheFirstFaultedState) {
    using enum FeederStateCode;
    feeder.name = "F";
    // The fault at 0.1 s is followed by a sound state and posts nothing. The one at 0.3 s is
    // reported once, despite the unknown state behind it.
    for (auto const code : {kUnknown, kFault, kNoFault, kFault, kUnknown, kClearedFault, kClearedSound}) add(code);
    run();
    EXPECT_EQ(log.codes(), std::vector{kLongFaultDuration});
    EXPECT_EQ(log.detail_of(kLongFaultDuration), "F: t=0.300 s");
}

TEST_F(StateMonitors, UnusualFaultsArePosted) {
    FeederState& state = add(FeederStateCode::kFault);
    state.state_flags = StateFlags::kFaulted;
    state.result.detector_flags = DetectorFlags::kHighResistanceFault;
    state.result.fl_valid = true;
    state.result.fl.fault_resistance = 40;
    run();
    EXPECT_EQ(log.count(kLowCurrentArcingFault), 1);
    EXPECT_EQ(log.detail_of(kHighFaultResistance), "40.00 Ohm");
}

}  // namespace
}  // namespace qxeva
