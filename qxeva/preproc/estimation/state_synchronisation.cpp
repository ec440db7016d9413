/*
 * Merges the transitions of the separate channels into one list of starts for the whole record and
 * turns those starts into sample ranges. pst_synchronize_states walks forward from sample 0,
 * jumping to the next transition that leaves the current state its least length, and afterwards
 * gathers the trigger counts around the starts it chose. states_between and estimates_for expand
 * that list, and pst_synchronize_channel_states chains all three for channels that arrive as lists
 * of states. Samples are zero-based in the data but one-based in the trace.
 */
#include "preproc/estimation/state_synchronisation.hpp"

#include <algorithm>
#include <cstdlib>

#include "frame/messages.hpp"

namespace qxeva {
namespace {

using ChannelTransitions = std::span<std::vector<ChannelTransition> const>;

void trace_channel_states(ChannelTransitions channels, int nb_samples) {
    int number = 0;
    for (auto const& transitions : channels) {
        int const count = static_cast<int>(transitions.size());
        QX_TRACE(4, "Channel %d has %d transistion(s) before synchronization\n", ++number, count);
        for (int state = 0; state <= count; ++state) {
            // A transition's zero-based sample equals the one-based number of the sample before
            // it, so the end needs no + 1: one transition at 40 in 100 samples gives 1 to 40 and
            // 41 to 100.
            QX_TRACE(4, "  state %d runs from %d to %d\n", state + 1,
                     state == 0 ? 1 : transitions[state - 1].sample + 1,
                     state == count ? nb_samples : transitions[state].sample);
        }
        QX_TRACE(4, "\n");
    }
}

/// How far after `start` the last transition lies that the state's first samples absorb.
int spread_after(ChannelTransitions channels, int start, int least_length) {
    int spread = 0;
    for (auto const& transitions : channels) {
        for (auto const& transition : transitions) {
            // Transitions before the start give a negative distance, which the initial 0
            // outweighs. With a start at 100 and a least length of 10, a transition at 108 gives a
            // spread of 8, while one at 109 is left out.
            if (transition.sample < start + least_length - 1) spread = std::max(spread, transition.sample - start);
        }
    }
    return spread;
}

struct NextStart {
    int sample;
    int channel = -1;
};

NextStart first_transition_from(ChannelTransitions channels, int earliest, int nb_samples) {
    NextStart next{nb_samples};
    for (int channel = 0; channel < std::ssize(channels); ++channel) {
        for (auto const& transition : channels[channel]) {
            // The strict comparison gives a tie to the channel that comes first. If nothing
            // qualifies, nb_samples comes back, which ends the caller's loop.
            if (transition.sample >= earliest && transition.sample < next.sample) next = {transition.sample, channel};
        }
    }
    return next;
}

void count_matches(ChannelTransitions channels, SystemTransition& entry) {
    for (auto const& transitions : channels) {
        for (auto const& transition : transitions) {
            // The distance counts in both directions, so one transition can count for two entries:
            // starts at 100 and 110, each with a spread of 8, both take in a transition at 108.
            if (std::abs(entry.start - transition.sample) > entry.spread) continue;
            entry.counts += transition.counts;
            ++entry.matched;
        }
    }
}

}  // namespace

Status pst_synchronize_states(SignalEstimator const& estimator, ChannelTransitions channels,
                              std::vector<SystemTransition>& transitions, int* ran_out_at, int* too_late_at) {
    if (Status const status = estimator.check_ready(); status != kOk) return status;
    int const nb_samples = estimator.signal.nb_samples;
    int const least_length = std::max(1, estimator.least_state_samples());
    if (tracing(4)) trace_channel_states(channels, nb_samples);

    transitions.clear();
    QX_TRACE(3, "System state 1 starts on sample 1 (0 ms)\n");
    int start = 0;
    while (std::ssize(transitions) + 1 < estimator.config.MaxNbStates && start + least_length <= nb_samples) {
        NextStart const next = first_transition_from(channels, start + least_length, nb_samples);
        if (next.sample < nb_samples) {
            QX_TRACE(4, "System state %d starts on sample %d, triggered by channel %d\n",
                     static_cast<int>(transitions.size()) + 2, next.sample + 1, next.channel + 1);
        }
        // A start is stored one pass after it was found, when the loop condition has shown that
        // least_length samples follow it. With MaxNbStates = 3, the third pass stores the second
        // start and looks up the one that no state is left for.
        if (start != 0) transitions.push_back({.start = start, .spread = spread_after(channels, start, least_length)});
        start = next.sample;
    }
    // A state that could still begin means that the loop ended on the budget.
    if (ran_out_at && start != 0 && start + least_length <= nb_samples) *ran_out_at = start;
    // This start was not stored, so its samples stay with the state before it.
    if (too_late_at && start != 0 && start < nb_samples && start + least_length > nb_samples) *too_late_at = start;
    for (auto& entry : transitions) count_matches(channels, entry);
    return kOk;
}

// Needs the starts in ascending order, since each one cuts the state added last. Starts 40 and 70
// in 100 samples give 0 to 39, 40 to 69 and 70 to 99; without transitions one state covers the
// record.
std::vector<SampleState> states_between(std::span<SystemTransition const> transitions, int nb_samples) {
    std::vector<SampleState> states{{0, nb_samples - 1, 0}};
    for (auto const& transition : transitions) {
        states.back().last_sample = transition.start - 1;
        states.push_back({transition.start, nb_samples - 1, transition.spread});
    }
    return states;
}

std::vector<ChannelStateEstimate> estimates_for(std::span<SampleState const> states) {
    std::vector<ChannelStateEstimate> estimates;
    estimates.reserve(states.size());
    for (auto const& state : states) {
        estimates.push_back({.first_sample = state.first_sample, .last_sample = state.last_sample});
    }
    return estimates;
}

Status pst_synchronize_channel_states(SignalEstimator const& estimator,
                                      std::span<std::vector<ChannelStateEstimate>> channels,
                                      std::vector<SampleState>& states) {
    std::vector<std::vector<ChannelTransition>> channel_transitions(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // The first state begins the record rather than following a transition, so it is skipped;
        // an empty list adds nothing.
        for (std::size_t s = 1; s < channels[i].size(); ++s) {
            channel_transitions[i].push_back({.sample = channels[i][s].first_sample});
        }
    }
    std::vector<SystemTransition> transitions;
    Status const status = pst_synchronize_states(estimator, channel_transitions, transitions);
    if (status != kOk) return status;
    states = states_between(transitions, estimator.signal.nb_samples);
    std::ranges::fill(channels, estimates_for(states));
    return kOk;
}

}  // namespace qxeva
