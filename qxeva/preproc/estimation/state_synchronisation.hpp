#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "preproc/estimation/transient_monitor.hpp"

namespace qxeva {

/// The start of a record state, other than the first.
struct SystemTransition {
    int start = 0;              ///< The state's first sample.
    int spread = 0;             ///< Samples from there to the last channel transition that belongs to the same event.
    TransitionCounts counts{};  ///< Summed over the channel transitions within `spread` of the start.
    std::uint16_t matched = 0;  ///< The number of those transitions.
};

/// A record state in samples, as the channels' transitions give it.
struct SampleState {
    int first_sample = 0;
    int last_sample = 0;
    int spread = 0;  ///< The signals are steady only from `first_sample + spread` on.

    [[nodiscard]] int length() const { return last_sample - first_sample + 1; }
};

/// Merges the transitions of all channels: a record state starts at the earliest transition that lies at least
/// `MinimumSystemStateDuration` cycles after the previous start. There are at most `MaxNbStates` - 1 starts; when a
/// transition is left for want of states, `ran_out_at` (if given) receives its sample, and when one lies too close to
/// the end to start a state, `too_late_at` (if given) does.
Status pst_synchronize_states(SignalEstimator const& estimator,
                              std::span<std::vector<ChannelTransition> const> channels,
                              std::vector<SystemTransition>& transitions, int* ran_out_at = nullptr,
                              int* too_late_at = nullptr);

/// The states into which the transitions cut `nb_samples` samples.
std::vector<SampleState> states_between(std::span<SystemTransition const> transitions, int nb_samples);

/// One blank estimate for each state.
std::vector<ChannelStateEstimate> estimates_for(std::span<SampleState const> states);

/// The same merge for channels that are given by their states. Each channel's list is replaced by the record states.
Status pst_synchronize_channel_states(SignalEstimator const& estimator,
                                      std::span<std::vector<ChannelStateEstimate>> channels,
                                      std::vector<SampleState>& states);

}  // namespace qxeva
