/*
 * Fits phasors to the states of one record, measures the signal statistics and runs the detectors,
 * then stores the results scaled by each channel's correction. The result vectors are sized first,
 * because the later steps index them by state. A pass over states and channels then picks a
 * window, fits it and fills the summary and the phasor components. The detectors come last, over
 * all states, and read the statistics that the pass has left in the state estimates. The first
 * status other than kOk ends the work on the record.
 */
#include "preproc/record_phasors.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "frame/messages.hpp"
#include "frame/translation.hpp"
#include "preproc/phasor_components.hpp"
#include "preproc/status_codes.hpp"
#include "preproc/system_states.hpp"

namespace qxeva {
namespace {

// In samples. It caps the statistics and the windows cut from a state's own span, but not a window
// that comes from the system states.
constexpr int kLongestWindow = 16000;

// Not trimmed to the length of any channel, so callers that read samples clip the window first.
SampleWindow samples_of(QueuedFile const& record, int state) {
    auto const& span = record.record_states[state];
    return samples_between(span.t1, span.t2, record.times.sample_interval);
}

// Replaces whatever the channels held from an earlier run. The sample bounds are inclusive, hence
// the - 1: a state of 100 samples from sample 200 gets 200 to 299.
void allocate_results(QueuedFile& record) {
    std::vector<ChannelStateEstimate> estimates;
    for (int state = 0; state < record.record_state_count(); ++state) {
        SampleWindow const samples = samples_of(record, state);
        estimates.push_back({.first_sample = samples.start, .last_sample = samples.end() - 1});
    }
    for (auto& channel : record.analog_channels) {
        channel.state_estimates = estimates;
        // One entry more than there are states. The code here fills the entries up to the last
        // state and leaves the extra one as constructed.
        channel.state_summaries = std::vector<ChannelStateSummary>(estimates.size() + 1);
        channel.phasor_components = std::vector<std::vector<PhasorComponent>>(estimates.size() + 1);
    }
}

/// Reports a channel that has no place in the record's file.
bool is_in_file(QueuedFile const& record, AnalogChannel const& channel) {
    auto const at_its_place = [&](ChannelDescription const& description) {
        return description.index == static_cast<std::uint32_t>(channel.channel_number);
    };
    if (std::ranges::none_of(record.analog_descriptions, at_its_place)) {
        msg_number(kChannelNotInRecord, MsgLevel::kUnspecified, channel.label);
        return false;
    }
    if (channel.channel_number < 0) {
        msg_number_printf(kChannelWithoutPosition, MsgLevel::kError, "Cannot find the raw hardware %s in %s",
                          channel.label.c_str(), record.path.c_str());
        return false;
    }
    return true;
}

// Invalid statistics pass on only their flag, so the other fields of the summary keep what they
// had.
void store_statistics(SignalStatistics const& statistics, double multiplier, ChannelStateSummary& summary) {
    summary.stat_valid = statistics.valid;
    if (!statistics.valid) return;
    summary.stat_max = static_cast<float>(statistics.maximum * multiplier);
    summary.stat_max_time = statistics.maximum_time;
    summary.stat_min = static_cast<float>(statistics.minimum * multiplier);
    summary.stat_min_time = statistics.minimum_time;
    // A negative multiplier turns the signal upside down, so the scaled maximum is the new
    // minimum. With maximum 3, minimum -5 and multiplier -2 the products are -6 and 10, and the
    // swap gives maximum 10 and minimum -6, each with its own time.
    if (multiplier < 0.0) {
        std::swap(summary.stat_max, summary.stat_min);
        std::swap(summary.stat_max_time, summary.stat_min_time);
    }
    summary.stat_rms = static_cast<float>(statistics.rms * std::abs(multiplier));
}

// These values are magnitudes, so they take the multiplier without its sign. The components
// themselves get the whole correction in `store`.
void store_estimate(PhasorEstimate const& estimate, double multiplier, ChannelStateSummary& summary) {
    double const gain = std::abs(multiplier);
    summary.phasor_kind = estimate.kind;
    summary.phase_reference = estimate.time;
    summary.rms_valid = estimate.rms_valid;
    summary.rms = static_cast<float>(estimate.rms * gain);
    summary.residual_rms = static_cast<float>(estimate.residual_rms * gain);
    summary.amplitude_error = static_cast<float>(estimate.amplitude_error * gain);
}

// Works on one record at a time. It keeps references to the configuration, the data and the
// record, which must outlive it, and one estimator that is set up anew for each fit.
class RecordPhasors {
public:
    RecordPhasors(PstConfig const& config, Preprocessed const& data, QueuedFile& record)
        : config_{config}, data_{data}, record_{record}, dt_{record.times.sample_interval} {}

    // Needs the vectors made by `allocate_results`. A channel without samples or without a place
    // in the file is passed over with kOk, so that it does not stop the others.
    Status compute(int state, int channel_index) {
        AnalogChannel& channel = record_.analog_channels[channel_index];
        if (channel.samples.empty()) return kOk;
        RecordState const& span = record_.record_states[state];
        QX_TRACE(2, "(Re)computation of a phasor for record #%d, state %d of %d (t=%.4f to %.4f s), channel %s\n",
                 record_.id, state + 1, record_.record_state_count(), span.t1, span.t2, channel.label.c_str());
        if (!is_in_file(record_, channel)) return kOk;
        msg_progress(transl_sprintf("{|Computation of missing phasors...|}\n{|Record state %d|}\n{|Channel %d of %d|}",
                                    state + 1, channel_index + 1, static_cast<int>(record_.analog_channel_count())));

        SampleWindow const window = choose_window(state, channel.nb_samples());
        PhasorEstimate estimate;
        // A failed fit returns before anything is stored for this state and channel.
        if (Status const status = fit(channel, span.mean_frequency(), window, estimate); status != kOk) return status;

        // The first sample of a state may still belong to the transition.
        SampleWindow const all = samples_of(record_, state);
        SampleWindow const measured{all.start + 1, std::min(all.length, kLongestWindow)};
        // Measured from the beginning of the state and not over the fitted window, so statistics
        // and phasors may describe different stretches. They must be in place before `store`,
        // which reads them back from the state estimate.
        channel.state_estimates[state].statistics =
            pst_signal_statistics(dt_, measured.clipped(channel.nb_samples()).of(channel));
        store(estimate, window, state, channel);
        return kOk;
    }

private:
    // Looks the mapping up backwards, from record state to system state. Where several system
    // states share a record state the first one counts: with the map {0, 0, 1}, state 0 gives
    // system state 0 and state 1 gives system state 2.
    [[nodiscard]] std::optional<TimeSpan> system_window(int state) const {
        auto const& map = record_.system_to_record_state;
        auto const system_state = std::ranges::find(map, state);
        return get_state_time_window(data_, static_cast<int>(system_state - map.begin()), record_);
    }

    // Prefers the window agreed for the system state, which is not limited in cycles. Without one,
    // it takes the central part of the state's own samples.
    [[nodiscard]] SampleWindow choose_window(int state, int nb_samples) const {
        SampleWindow const all = samples_of(record_, state);
        SampleWindow window;
        if (auto const span = system_window(state)) {
            // The system window lies on the common time axis, while `samples_between` counts from
            // the record's first sample, so the origin is taken off both ends.
            double const origin = common_origin(record_);
            window = samples_between(span->start - origin, span->end - origin, dt_);
            --window.length;  // the last sample may already belong to the next state
            window = window.clipped(nb_samples);
            QX_TRACE(2, "  State %d (%d-%d): optimal window=%d-%d (%d samples (%lf,%lf))\n", state + 1, all.start + 1,
                     all.end(), window.start + 1, window.end(), window.length, span->start, span->end);
        } else {
            window = limit_estimation_window(all.clipped(nb_samples), record_.record_states[state].mean_frequency(),
                                             dt_, config_.MaximumNbCycles);
        }
        QX_TRACE(2, "  State %d (%d-%d): window=%d-%d (%d samples)\n", state + 1, all.start + 1, all.end(),
                 window.start + 1, window.end(), window.length);
        return window;
    }

    // Fits a single window as if it were the only state. The result comes back through `estimate`,
    // which the caller uses only when the status is kOk.
    Status fit(AnalogChannel const& channel, float frequency, SampleWindow window, PhasorEstimate& estimate) {
        Status status = pst_init(estimator_, config_, SignalDescription::of(frequency, dt_, window.length));
        if (status != kOk) return status;
        // The estimator works on a list of states. A list of one with the chosen window leaves the
        // bounds in the channel's own state estimates as they are.
        std::array states{ChannelStateEstimate{.first_sample = window.start, .last_sample = window.end() - 1}};
        status = pst_estimate_state_phasors(estimator_, channel, 0, states);
        // Comes before the status is looked at, so that a failed fit also ends the estimator's
        // session.
        pst_term(estimator_);
        estimate = std::move(states[0].estimate);
        return status;
    }

    // Turns raw results into corrected ones. Window start and length are kept in seconds from the
    // record's first sample: 100 samples at 0.001 s give a length of 0.1 s.
    void store(PhasorEstimate const& estimate, SampleWindow window, int state, AnalogChannel& channel) const {
        ChannelCorrection const correction = effective_correction(record_, channel);
        ChannelStateSummary& summary = channel.state_summaries[state];
        store_statistics(channel.state_estimates[state].statistics, correction.multiplier, summary);
        store_estimate(estimate, correction.multiplier, summary);
        summary.window_start = window.start * dt_;
        summary.window_length = window.length * dt_;

        auto& components = channel.phasor_components[state];
        // The transform writes through an iterator into existing elements, so the room must be
        // made first.
        components.resize(estimate.components.size());
        std::ranges::transform(estimate.components, components.begin(), ConvertPhasorComponent);
        ScalePhasorComponents(components, correction);
        if (!components.empty() && components.front().harmonic == 1) {
            trace_corrected_phasor(2, components.front(), summary.amplitude_error, window.start, dt_,
                                   summary.phase_reference);
        }
    }

    PstConfig const& config_;
    Preprocessed const& data_;
    QueuedFile& record_;
    double dt_;
    SignalEstimator estimator_;
};

// Covers the short states too, for which no statistics were measured and the estimate still holds
// its initial ones. The flags are written into the state estimate and then copied to the summary.
Status run_detectors(QueuedFile const& record, AnalogChannel& channel, DetectorSetup& detectors) {
    if (channel.samples.empty()) return kOk;
    for (int state = 0; state < record.record_state_count(); ++state) {
        ChannelStateEstimate& estimate = channel.state_estimates[state];
        DetectorInput const input{channel,
                                  state,
                                  samples_of(record, state).clipped(channel.nb_samples()),
                                  record.times.sample_interval,
                                  record.record_states[state].mean_frequency(),
                                  estimate.statistics};
        Status const status = pst_run_detectors(detectors, input, estimate.estimate.detector_flags);
        if (status != kOk) return status;
        channel.state_summaries[state].detector_flags = estimate.estimate.detector_flags;
    }
    return kOk;
}

}  // namespace

SampleWindow samples_between(double start, double end, double dt) {
    // A time that was made as k * dt must give k again, not k - 1 by rounding.
    constexpr double kRoundingMargin = 1e-6;
    // The end is exclusive, so neighbouring spans share no sample. From 0.02 s to 0.05 s at 0.001
    // s gives first sample 20 and length 30, that is samples 20 to 49.
    int const first = truncated_count(start / dt + kRoundingMargin);
    return {first, truncated_count(end / dt + kRoundingMargin) - first};
}

SampleWindow limit_estimation_window(SampleWindow window, double frequency, double dt, int most_cycles) {
    // A cycle is rounded to whole samples before it is multiplied. At 60 Hz and 0.001 s, 16.67
    // becomes 17, and ten cycles allow 170 samples. Frequency and interval must not be zero.
    double const cycle = nearest_count(1.0 / (frequency * dt));
    return window.central(kLongestWindow).central(truncated_count(most_cycles * cycle));
}

Status estimate_record_phasors(Options const& options, Preprocessed const& data, QueuedFile& record,
                               DetectorSetup& detectors) {
    allocate_results(record);
    RecordPhasors phasors{options.pst, data, record};
    for (int state = 0; state < record.record_state_count(); ++state) {
        // A state that lasts exactly the minimum is skipped as well, and so is one whose duration
        // is not a number.
        if (!(record.record_states[state].duration() > options.pre_processing.MinStateDuration)) continue;
        for (int channel = 0; channel < std::ssize(record.analog_channels); ++channel) {
            if (Status const status = phasors.compute(state, channel); status != kOk) return status;
        }
    }
    // A separate loop, since the detectors also run on the states skipped above and need the
    // statistics of the others to be complete.
    for (auto& channel : record.analog_channels) {
        if (Status const status = run_detectors(record, channel, detectors); status != kOk) return status;
    }
    return kOk;
}

}  // namespace qxeva
