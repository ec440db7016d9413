/*
 * Judges whether a binary channel holds one value through a system state, rises in it, or stays
 * high beyond its end. Edge checks search forward from the start of the state, while the steady
 * check tries each value in turn. stays_high joins the two, so a signal must be steady and also
 * free of a falling edge.
 */
#include "eva_algorithms/contacts.hpp"

#include <algorithm>

#include "elements/binary_searches.hpp"

namespace qxeva {
namespace {

/// A shorter pulse is contact bounce.
constexpr float kShortestPulse = 0.005F;

bool has_edge(AnalysisContext const& context, StateIndex state, BinaryChannel const& channel, EdgeKind kind,
              double window) {
    return binary_edge_in_window(context, channel, static_cast<float>(context.system_state(state).t1),
                                 static_cast<float>(window), SearchDirection::kForward, kind)
        .has_value();
}

}  // namespace

std::optional<bool> steady_value(AnalysisContext const& context, StateIndex state, BinaryChannel const& channel,
                                 float margin) {
    // True is tried first; when neither value holds, the caller gets nothing instead of a guess.
    for (bool const value : {true, false}) {
        if (binary_active_in_state(context, state, channel, value, MarginMode::kShrink, margin, kShortestPulse)) {
            return value;
        }
    }
    return std::nullopt;
}

bool rises_in_state(AnalysisContext const& context, StateIndex state, BinaryChannel const& channel,
                    float reaction_time) {
    // An edge at the very end belongs to the next state.
    constexpr double kEndMargin = 0.005;
    // With a reaction time of 0.04 s, a state of 0.1 s is searched for 0.095 s, but one of 0.02 s
    // for 0.04 s, which reaches past its end.
    double const window = std::max<double>(context.system_state(state).duration() - kEndMargin, reaction_time);
    return has_edge(context, state, channel, EdgeKind::kRising, window);
}

bool stays_high(AnalysisContext const& context, StateIndex state, BinaryChannel const& channel, float hold_time) {
    // A shorter state gives false before the channel is looked at.
    constexpr double kShortestState = 0.03;
    double const duration = context.system_state(state).duration();
    return duration >= kShortestState && steady_value(context, state, channel).value_or(false) &&
           !has_edge(context, state, channel, EdgeKind::kFalling, duration + hold_time);
}

ChannelMask poles_of(PsdPhase phase) {
    switch (phase) {
        case PsdPhase::kL1: return ChannelMask::kIA;
        case PsdPhase::kL2: return ChannelMask::kIB;
        case PsdPhase::kL3: return ChannelMask::kIC;
        case PsdPhase::kL1L2L3:
        case PsdPhase::kAnyPhase:
        case PsdPhase::kUndefined: return ChannelMask::kAllPhases;
        default: return ChannelMask::kNone;
    }
}

}  // namespace qxeva
