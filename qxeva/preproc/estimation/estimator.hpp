#pragma once

#include <algorithm>
#include <optional>

#include "frame/detector_flags.hpp"
#include "frame/options.hpp"
#include "frame/status.hpp"
#include "preproc/estimation/lsq_filter.hpp"
#include "preproc/estimation/whitening_filter.hpp"

/// Signal estimation finds the transients, frequencies and phasors of one record's channels. Its operations carry the
/// prefix `pst_`; those that depend on the record take the `SignalEstimator`, which goes through these stages:
///
///     idle --pst_init--> initialised --pst_tm_begin--> monitoring --pst_tm_end--> initialised --pst_term--> idle
namespace qxeva {

struct SignalDescription {
    float fundamental_frequency = 0.0F;  ///< Hz.
    float sampling_frequency = 0.0F;     ///< Hz.
    float sampling_interval = 0.0F;      ///< Seconds.
    int nb_samples = 0;                  ///< Of each channel.

    static SignalDescription of(float frequency, double dt, int nb_samples) {
        return {frequency, static_cast<float>(1.0 / dt), static_cast<float>(dt), nb_samples};
    }
};

/// The whitening filters of transient monitoring: the values of the option `TmMode`.
enum class MonitoringMode { kClosed = 0, kAutoregressive = 1, kFourier = 2, kComb = 3 };

struct SignalEstimator {
    bool initialised = false;
    SignalDescription signal{};
    float frequency = 0.0F;  ///< The fundamental frequency in use, Hz.
    PstConfig config{};      ///< Outlives `pst_term`.

    MonitoringMode monitoring_mode = MonitoringMode::kClosed;
    std::optional<WhiteningFilter> forward_filter{};
    std::optional<WhiteningFilter> backward_filter{};

    LsqFilterCache filters{};

    [[nodiscard]] float samples_per_cycle() const { return signal.sampling_frequency / frequency; }
    /// `samples_per_cycle` as a count of at least 1.
    [[nodiscard]] int cycle_samples() const;
    /// The fewest samples of a channel state that a whitening filter of this span looks for: the filter's span and as
    /// many again for the noise, or `MinimumChannelStateDuration` cycles if that is more. In a record too short for
    /// two such states, half the record, but at least the span and a quarter cycle of noise.
    [[nodiscard]] int shortest_channel_state(int span, int nb_samples) const;
    /// The same for a record of any length.
    [[nodiscard]] int usual_shortest_channel_state(int span) const;
    /// The fewest samples over which a whitening filter's output tells noise from a change: a quarter cycle, and 2 at
    /// least.
    [[nodiscard]] int least_state_noise() const;
    /// The samples after a change that a backward pass of a whitening filter of this span needs to confirm it: it meets
    /// the record's start, where a quarter cycle before a change tells it from a spike; its span, if that is less.
    [[nodiscard]] int backward_confirming_samples(int span) const { return std::min(span, least_state_noise()); }
    /// The fewest samples of a system state, `MinimumSystemStateDuration` cycles, truncated.
    [[nodiscard]] int least_state_samples() const;
    /// True when the configuration enables any of these detections.
    [[nodiscard]] bool detects(DetectorFlags detections) const;
    /// `kOk` while the estimator is initialised and not monitoring.
    [[nodiscard]] Status check_ready() const;
};

/// The whole number of samples nearest to `samples`, kept within 0 and a bound that no record reaches, so that a few
/// such counts can be added whatever the settings and frequencies were.
int nearest_count(double samples);

/// The same, rounding toward zero.
int truncated_count(double samples);

/// Checks the settings and the signal and takes a copy of both. A failure leaves the estimator as it was.
Status pst_init(SignalEstimator& estimator, PstConfig const& config, SignalDescription const& signal);
Status pst_term(SignalEstimator& estimator);
Status pst_set_frequency(SignalEstimator& estimator, float frequency);
Status pst_get_frequency(SignalEstimator const& estimator, float& frequency);

}  // namespace qxeva
