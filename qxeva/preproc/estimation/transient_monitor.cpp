/*
 * Runs a monitoring session and reduces each channel to a sorted list of transitions. pst_tm_begin
 * stores the mode and fills the forward and backward filters in the estimator,
 * pst_transient_monitor reads them for any number of channels, and pst_tm_end clears them. Within
 * a channel, the detectors collect pulses in one table, which is then sorted, merged and cut to
 * the number of states allowed.
 */
#include "preproc/estimation/transient_monitor.hpp"

#include <algorithm>
#include <cmath>

#include "frame/messages.hpp"
#include "platform/files.hpp"
#include "preproc/estimation/trigger_pulses.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

bool uses_whitening(MonitoringMode mode) {
    return mode == MonitoringMode::kAutoregressive || mode == MonitoringMode::kFourier || mode == MonitoringMode::kComb;
}

/// The file's filter for this direction, or else the Fourier filter.
Status load_filter(SignalEstimator const& estimator, bool file_present, FilterDirection direction,
                   std::optional<WhiteningFilter>& filter) {
    // The filter must come in empty, because a filter already held would pass for one found in the
    // file. Finding no match is not an error: the status is kOk and the Fourier filter steps in.
    // The request asks for half a cycle, so 20 samples per cycle give 10.
    constexpr int kDelay = 2;
    bool const forward = direction == FilterDirection::kForward;
    if (file_present) {
        WhiteningRequest const request{estimator.signal.sampling_interval, estimator.frequency,
                                       nearest_count(estimator.samples_per_cycle() / 2.0F), kDelay, direction};
        Status const status = WhiteningFilterFind(estimator.config.whitening_filter_path, request, filter);
        if (status != kOk) return status;
    }
    if (filter) {
        QX_TRACE(2, "%s LPE filter found (n=%d, d=%d)\n", forward ? "Forward" : "Backward", filter->n, filter->d);
    } else {
        QX_TRACE(2, "No appropriate %s LPE filter found -> using Fourier filter\n", forward ? "forward" : "backward");
        filter = WhiteningFilterMakeDefault(estimator.samples_per_cycle());
    }
    return kOk;
}

// An unreadable file is no failure, since both directions then fall back on the Fourier filter. If
// only the backward search fails, the forward filter stays held, and pst_tm_end must run before
// another whitening session can begin.
Status load_filters(SignalEstimator& estimator) {
    std::string const& path = estimator.config.whitening_filter_path;
    bool const file_present = platform::is_readable_file(path);
    if (!file_present) {
        QX_TRACE(2, "File '%s' not found, whitening filters aren't available.\n", path.c_str());
    } else if (Status const status = WhiteningFilterScan(path); status != kOk) {
        return status;
    }
    QX_TRACE(3, "Loading AR whitening filters.\n");
    Status const status = load_filter(estimator, file_present, FilterDirection::kForward, estimator.forward_filter);
    if (status != kOk) return status;
    return load_filter(estimator, file_present, FilterDirection::kBackward, estimator.backward_filter);
}

// Compares half the channel's range with 1.5 minimum pulse heights, expressed in steps. With a
// height of 2 and a step of 0.1 the limit is 0.3, so a channel running from 0 to 0.5 is flat at
// 0.25.
bool is_flat(AnalogChannel const& channel, PstConfig const& config) {
    auto const half_range = static_cast<float>(std::abs(channel.value_max - channel.value_min) / 2.0);
    return half_range < config.MinimumPulseHeight * 1.5F * channel.step;
}

}  // namespace

Status pst_tm_begin(SignalEstimator& estimator, MonitoringMode mode) {
    if (Status const status = estimator.check_ready(); status != kOk) return status;
    estimator.monitoring_mode = mode;
    if (!uses_whitening(mode)) return kOk;
    // Filters left from an earlier session are refused rather than replaced; pst_tm_end has to
    // release them first.
    if (estimator.forward_filter || estimator.backward_filter) return kPstFiltersStillHeld;
    if (mode == MonitoringMode::kAutoregressive) return load_filters(estimator);

    bool const comb = mode == MonitoringMode::kComb;
    QX_TRACE(3, "Building %sFourier whitening filters.\n", comb ? "adaptive " : "");
    estimator.forward_filter =
        (comb ? WhiteningFilterMakeComb : WhiteningFilterMakeDefault)(estimator.samples_per_cycle());
    // Unlike the autoregressive mode, these modes use the same filter in both directions.
    estimator.backward_filter = estimator.forward_filter;
    return kOk;
}

Status pst_tm_end(SignalEstimator& estimator) {
    if (!estimator.initialised) return kPstNotInitialised;
    estimator.forward_filter.reset();
    estimator.backward_filter.reset();
    estimator.monitoring_mode = MonitoringMode::kClosed;
    return kOk;
}

Status pst_transient_monitor(SignalEstimator const& estimator, AnalogChannel const& channel, bool noisy_currents,
                             std::vector<ChannelTransition>& transitions, int* ran_out_at, int* too_late_at) {
    if (!estimator.initialised) return kPstNotInitialised;
    if (estimator.monitoring_mode == MonitoringMode::kClosed) return kPstNoMonitoringSession;
    transitions.clear();
    // This comes before the filter check, so a flat channel succeeds with no transitions even in a
    // mode that has no filters.
    if (is_flat(channel, estimator.config)) return kOk;
    if (!estimator.forward_filter || !estimator.backward_filter) return kPstBadMonitoringMode;

    PulseTable pulses;
    pst_tm_whitening(estimator, channel, *estimator.forward_filter, *estimator.backward_filter, pulses, too_late_at);
    if (estimator.config.UseWindowComparisonMethod)
        pst_tm_window_comparison(estimator, channel, noisy_currents, pulses);
    // Cleaning looks backwards from each pulse and stops at the first one too far away, so it
    // relies on this order.
    sort_pulses(pulses);
    pst_clean_pulses(estimator, pulses);

    int const found = static_cast<int>(pulses.size());
    // The inner maximum keeps the count from going negative when MaxNbStates is 0. With
    // MaxNbStates = 4 and five pulses, the three earliest stay, the message reports 6 states cut
    // to 4, and ran_out_at receives the sample of the fourth pulse.
    int const kept = std::min(found, std::max(estimator.config.MaxNbStates, 1) - 1);
    for (int i = 0; i < kept; ++i) transitions.push_back({pulses[i].sample, pulses[i].counts});
    if (kept < found) {
        if (ran_out_at) *ran_out_at = pulses[kept].sample;
        msg_number_printf(kPstTooManyStates, MsgLevel::kUnspecified, "%d channel states found, truncated to %d",
                          found + 1, kept + 1);
    }
    return kOk;
}

}  // namespace qxeva
