#pragma once

#include <vector>

#include "preproc/estimation/estimator.hpp"
#include "records/channels.hpp"
#include "records/record_state.hpp"

/// Transient monitoring finds the samples at which a channel changes its character: inception, switching, clearing.
namespace qxeva {

struct ChannelTransition {
    int sample = 0;  ///< The first sample of the new channel state.
    TransitionCounts counts{};
};

/// Opens a monitoring session and loads or builds its whitening filters. Any mode is accepted here, and a failure to
/// load a filter leaves the session open.
Status pst_tm_begin(SignalEstimator& estimator, MonitoringMode mode);

Status pst_tm_end(SignalEstimator& estimator);

/// Finds the transitions of one channel, in the order of their samples; at most `MaxNbStates` - 1.
/// `noisy_currents` is set for a recorder whose current channels flicker by several steps. When transitions are
/// dropped for want of states, `ran_out_at` (if given) receives the sample of the first of them, and `too_late_at`
/// (if given) that of a jump too close to the end to be confirmed.
Status pst_transient_monitor(SignalEstimator const& estimator, AnalogChannel const& channel, bool noisy_currents,
                             std::vector<ChannelTransition>& transitions, int* ran_out_at = nullptr,
                             int* too_late_at = nullptr);

}  // namespace qxeva
