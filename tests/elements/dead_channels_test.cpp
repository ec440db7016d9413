#include "elements/dead_channels.hpp"

#include <gtest/gtest.h>

#include "support/element_bench.hpp"

namespace qxeva::test {
namespace {

using enum ComponentPhase;

/// A summary of a state's signal: its RMS, and its lowest and highest value.
ChannelStateSummary signal(float rms, float low, float high) {
    return {.stat_valid = true, .stat_max = high, .stat_min = low, .stat_rms = rms};
}

TEST(DeadChannels, ACurrentRecordsNothingOnlyWhereItsSignalIsFlatInEveryStateAndNotOnlyItsPhasors) {
    struct Case {
        char const* what;
        std::vector<ChannelStateSummary> l1;  // the summaries of L1's channel, a state each
        bool flat;
    };
    // The nominal current is 1000 A: a signal is nil below 5 A.
    Case const cases[] = {
        {"flat in every state", {signal(0.5F, -1, 1), signal(0.5F, -1, 1)}, true},
        // The phasor of the first state was fitted on a window before the current began; the signal carries it.
        {"live in the first state", {signal(120, -170, 170), signal(0.5F, -1, 1)}, false},
        {"live in the second state", {signal(0.5F, -1, 1), signal(80, -113, 113)}, false},
        // A constant offset swings not at all, and a lone spike carries no RMS.
        {"an offset", {signal(40, 39, 41), signal(40, 39, 41)}, true},
        {"a spike", {signal(2, -1, 300), signal(0.5F, -1, 1)}, true},
        {"no statistics", {ChannelStateSummary{}, ChannelStateSummary{}}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ElementBench bench;
        AnalogChannel channel;
        channel.state_summaries = c.l1;
        // L1's phasor is nil in both states; L2 and L3 carry load.
        Terminal const terminal{.voltages = balanced(127e3), .currents = {{{}, phasor(300, -120), phasor(300, 120)}}};
        for (int k = 0; k < 2; ++k) {
            StateIndex const state = bench.add_state(terminal);
            for (Component& component : bench.feeder.states[state].components.components) {
                if (component.kind != ComponentKind::kCurrent || component.phase != kL1) continue;
                component.channel = &channel;
                component.record_state = k;
            }
        }
        EXPECT_EQ(has_flat_current(bench.feeder, kL1), c.flat);
    }
}

}  // namespace
}  // namespace qxeva::test
