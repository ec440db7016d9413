/*
 * Estimates the phasors of a channel's states by fitting signal models to windows of samples.
 * `pst_estimate_state_phasors` treats one state and places its window by the residual of a short
 * sliding filter; `pst_estimate_rpe` runs through a list of states and uses the middle of each.
 * Both pass through `estimate_window` to `pst_estimate_phasor`, which makes the filter, applies it
 * and unpacks the amplitudes. The detector flags inside an estimate are input and must be set
 * before. A state that cannot be used gives `kOk` without a new phasor, so the status alone does
 * not tell that there is one.
 */
#include "preproc/estimation/phasor_estimation.hpp"

#include <algorithm>
#include <cmath>

#include "frame/messages.hpp"
#include "numerics/angles.hpp"
#include "preproc/estimation/lsq_models.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

/// No phasor is estimated from fewer samples.
constexpr int kFewestSamples = 16;
constexpr int kLongestStretch = 8191;

// Both limits must be met. With 20 samples a cycle and a `MinimumSystemStateDuration` of 1.5, 29
// samples are too few and 30 are enough.
bool is_too_short(SignalEstimator const& estimator, int length) {
    return length < kFewestSamples || static_cast<float>(length) < static_cast<float>(estimator.cycle_samples()) *
                                                                       estimator.config.MinimumSystemStateDuration;
}

/// A short filter whose residual shows where the signal is disturbed.
LsqDesign profile_design(SignalEstimator const& estimator, AnalogChannel const& channel, int stretch_length) {
    auto const& config = estimator.config;
    LsqDesign design{.dt = estimator.signal.sampling_interval};
    design.components = harmonic_components(estimator.frequency, design.dt,
                                            {.second = config.ComputeH2,
                                             .third = config.ComputeH3,
                                             .constant = channel.is_voltage(),
                                             .decaying = !channel.is_voltage(),
                                             .time_constant = config.DcTimeConstant});
    // `FirWindowLength` counts half cycles: 2 of them at 20 samples a cycle make 20 samples. One
    // sample more than there are columns is the least wanted, since a fit with as many columns as
    // samples can leave no residual to look at. The length of the stretch overrides both.
    int const wanted = nearest_count(config.FirWindowLength * estimator.samples_per_cycle() / 2.0F);
    design.length = std::min(std::max(wanted, count_columns(design.components) + 1), stretch_length);
    return design;
}

// The flags are copied into the new value before the old one is overwritten, so they survive; the
// rest returns to its defaults.
void clear(PhasorEstimate& estimate) { estimate = {.detector_flags = estimate.detector_flags}; }

/// Weights that leave the saturated samples out: none when there are no such samples, nothing when too few are left.
std::optional<std::vector<float>> unsaturated_weights(std::span<float const> x, AnalogChannel const& channel) {
    // A sample exactly at the limit still counts as sound.
    float const limit = channel.saturation_level();
    std::vector<float> weights(x.size());
    std::ranges::transform(x, weights.begin(), [&](float value) { return std::abs(value) <= limit ? 1.0F : 0.0F; });
    auto const sound = static_cast<int>(std::ranges::count(weights, 1.0F));
    if (sound < kFewestSamples) {
        QX_TRACE(4, "    Deep ADC saturation (range: %g to %g): cannot compensate for this.\n", -limit, limit);
        QX_TRACE(3, "    Phasor estimation invalidated for this state: deep ADC saturation\n");
        return std::nullopt;
    }
    if (sound == std::ssize(x)) {
        QX_TRACE(4, "    ADC saturation not observed within the selected window: compensation turned off\n");
        // An empty vector means equal weights to `lsq_filter_create_model`, which then uses the
        // rectangular window and need not test for sparseness.
        weights.clear();
    } else {
        QX_TRACE(4, "    ADC saturation (range: %g to %g): estimating phasor on the basis of %d samples out of %zu\n",
                 -limit, limit, sound, x.size());
    }
    return weights;
}

/// Pairs the terms of the model with their amplitudes, and picks out the fundamental.
Status take_components(LsqFilter const& filter, LsqFit const& fit, PhasorEstimate& estimate) {
    // Amplitudes carry no label: they lie in the order of the design's terms, two for an
    // oscillating term and one for the others. The iterator must therefore advance by exactly
    // `columns()` for each term, or all later terms get wrong values.
    estimate.components.clear();
    auto amplitude = fit.amplitudes.begin();
    for (auto const& term : filter.design.components) {
        if (term.columns() == 0) return kPstUnknownComponent;
        EstimatedComponent component{.type = term.type, .a = *amplitude++};
        // The damping is the exponent's factor, so 0.05 s becomes -20 per second.
        if (term.decays()) component.damping = -1.0 / term.time_constant;
        if (term.oscillates()) {
            component.omega = angular_frequency(term.frequency);
            component.b = *amplitude++;
        }
        // `estimate.frequency` must already hold the fundamental's frequency here. Rounding the
        // ratio absorbs floating-point error, so 250 Hz over 50 Hz is order 5, and order 1 marks
        // the term that becomes the phasor.
        if (term.type == SignalTerm::kSinusoid) component.harmonic = nearest_count(term.frequency / estimate.frequency);
        if (component.harmonic == 1) {
            component.covariance = fit.covariance;
            estimate.re = component.a;
            estimate.im = component.b;
        }
        estimate.components.push_back(component);
    }
    return kOk;
}

void trace_estimate(PhasorEstimate const& estimate) {
    QX_TRACE(2, "    Phasor (peak): X=%lg /_%4.2lf\260 (Xr=%lg,Xi=%lg), Ex=%.4lg", std::hypot(estimate.re, estimate.im),
             to_degrees(std::atan2(estimate.im, estimate.re)), estimate.re, estimate.im, estimate.amplitude_error);
    QX_TRACE(4, ", Cov=(%.4lg,%.4lg,%.4lg)", estimate.covariance.var_re, estimate.covariance.var_im,
             estimate.covariance.cov_re_im);
    QX_TRACE(2, "\n");
    if (estimate.rms_valid) {
        QX_TRACE(3, "    RMS: %g\n", estimate.rms);
    } else {
        QX_TRACE(3, "     RMS: *invalid*\n");
    }
}

Status estimate_window(SignalEstimator& estimator, AnalogChannel const& channel, bool optimised, int reference,
                       SampleWindow window, ChannelStateEstimate& state) {
    // The window is recorded before the fit, so it stays in the state even when the estimate fails
    // or is cleared.
    state.window_start = window.start;
    state.window_length = window.length;
    return pst_estimate_phasor({estimator.signal.sampling_frequency, estimator.frequency, optimised, reference, window},
                               channel, estimator.filters, state.estimate);
}

}  // namespace

// Clamping the end to no less than the new start keeps the length from going negative. In a record
// of 100 samples, a window from -5 to 15 becomes {0, 15}, and one from 120 to 140 becomes {100,
// 0}.
SampleWindow SampleWindow::clipped(int nb_samples) const {
    int const first = std::clamp(start, 0, nb_samples);
    return {first, std::clamp(end(), first, nb_samples) - first};
}

// An odd surplus leaves the extra sample behind the window: 25 samples cut to 20 lose 2 in front
// and 3 behind.
SampleWindow SampleWindow::central(int most) const {
    return length > most ? SampleWindow{start + (length - most) / 2, most} : *this;
}

Status pst_estimate_state_phasors(SignalEstimator& estimator, AnalogChannel const& channel, int state,
                                  std::span<ChannelStateEstimate> states) {
    if (Status const status = estimator.check_ready(); status != kOk) return status;
    if (state < 0 || state >= std::ssize(states)) return kPstBadStateIndex;
    int const first = states[state].first_sample;
    int const last = states[state].last_sample;

    // Clipping comes first, as the bounds of the state may reach beyond the record and the samples
    // are read from this stretch.
    SampleWindow stretch = SampleWindow::from_to(first, last).clipped(channel.nb_samples());
    if (stretch.length > kLongestStretch) {
        QX_TRACE(2, "Length of state %d truncated from %d to %d samples (32k limit)\n", state + 1, stretch.length,
                 kLongestStretch);
        // Only the length changes, so the beginning of the state is kept and its end dropped.
        stretch.length = kLongestStretch;
    }
    if (is_too_short(estimator, stretch.length)) {
        QX_TRACE(4, "  Channel %s, state %d (%d-%d):\n    state is too short, no estimation\n", channel.label.c_str(),
                 state + 1, first + 1, last + 1);
        // The state's former estimate stays as it was, unlike in `pst_estimate_rpe`, which clears
        // it.
        return kOk;
    }

    LsqFilter const* filter = nullptr;
    Status const status = estimator.filters.get(profile_design(estimator, channel, stretch.length), filter);
    if (status != kOk) return status;
    // The filter has to be used here, before `estimate_window`: that may call the cache again,
    // after which the pointer no longer holds.
    SampleWindow const window = pst_best_window(estimator.cycle_samples(), estimator.config.MaximumNbCycles, stretch,
                                                pst_residual_profile(stretch.of(channel), *filter));
    QX_TRACE(2, "  Channel %s, state %d (%d-%d): window=%d-%d (%d samples)\n", channel.label.c_str(), state + 1,
             first + 1, last + 1, window.start + 1, window.end(), window.length);
    // The delay of the window is counted from the start of the first state, not of this one.
    return estimate_window(estimator, channel, true, states.front().first_sample, window, states[state]);
}

Status pst_estimate_rpe(SignalEstimator& estimator, AnalogChannel const& channel, std::span<SampleState const> states,
                        std::span<ChannelStateEstimate> estimates) {
    if (Status const status = estimator.check_ready(); status != kOk) return status;
    if (estimates.size() < states.size()) return kPstBadStateIndex;
    int const longest =
        truncated_count(static_cast<double>(estimator.config.MaximumNbCycles) * estimator.cycle_samples());

    QX_TRACE(2, "RPE for channel %s:\n", channel.label.c_str());
    for (std::size_t s = 0; s < states.size(); ++s) {
        auto const& [first, last, spread] = states[s];
        // The first `spread` samples of the state are left out. Clipping must come before
        // centring, so that the middle is that of the samples that exist.
        auto const window = SampleWindow::from_to(first + spread, last).clipped(channel.nb_samples()).central(longest);
        QX_TRACE(2, "  State %zu (%d-%d): window=%d-%d (%d samples)\n", s + 1, first + 1, last + 1, window.start + 1,
                 window.end(), window.length);
        if (is_too_short(estimator, window.length)) {
            QX_TRACE(2, "    RPE bypassed on this state: window is too short\n");
            clear(estimates[s].estimate);
        } else if (Status const status = estimate_window(estimator, channel, false, first, window, estimates[s]);
                   status != kOk) {
            // A failure ends the loop; earlier states keep their new estimates and later ones are
            // not touched. A state that is too short does not end it.
            return status;
        }
    }
    return kOk;
}

Status pst_estimate_phasor(PhasorRequest const& request, AnalogChannel const& channel, LsqFilterCache& filters,
                           PhasorEstimate& estimate) {
    // Must come before the samples are taken, since the window may come straight from a caller.
    if (!request.window.lies_within(channel.nb_samples())) return kLsqMissingInput;
    auto const x = request.window.of(channel);
    // Declared out here because the model request only holds a span of the weights, which must
    // live until the filter is made.
    std::vector<float> weights;
    if (has_any(estimate.detector_flags, DetectorFlags::kAdcRange)) {
        auto unsaturated = unsaturated_weights(x, channel);
        if (!unsaturated) {
            clear(estimate);
            return kOk;
        }
        weights = std::move(*unsaturated);
    }

    // The choice matters for currents only. Other channels use the periodic model, whether
    // optimised or not.
    LsqModel const current_model = request.optimised ? LsqModel::kOptimisedDecay : LsqModel::kEmpiricalDecay;
    LsqModelRequest const model{.model = channel.is_current() ? current_model : LsqModel::kPeriodic,
                                .decay_allowed = channel.is_current(),
                                .samples = x,
                                .custom_window = weights,
                                .delay = request.window.start - request.reference_sample,
                                .dt = 1.0 / request.sampling_frequency,
                                .f0 = request.frequency};
    LsqFilter filter;
    LsqFit fit;
    if (Status const status = lsq_filter_create_model(model, filters, filter); status != kOk) return status;
    if (Status const status = lsq_filter_apply(filter, x, fit); status != kOk) return status;

    // Set before `take_components`, which divides by it to number the harmonics.
    estimate.frequency = request.frequency;
    // `t0` counts samples from the window's start and may be fractional: start 100 and `t0` 9.5 at
    // 1000 samples a second give 0.1095 s.
    estimate.time = (request.window.start + double{filter.t0}) / request.sampling_frequency;
    estimate.residual_rms = fit.residual_rms;
    estimate.covariance = fit.covariance;
    estimate.amplitude_error = fit.amplitude_error;
    if (Status const status = take_components(filter, fit, estimate); status != kOk) return status;
    estimate.kind = request.optimised ? PhasorKind::kOptimised : PhasorKind::kPlain;

    auto const rms = pst_window_rms(request.sampling_frequency, request.frequency, x);
    estimate.rms_valid = rms.has_value();
    estimate.rms = rms.value_or(0.0);
    // The test saves the magnitude and angle, which are worked out only for the trace.
    if (tracing(2)) trace_estimate(estimate);
    return kOk;
}

std::optional<double> pst_window_rms(float sampling_frequency, float frequency, std::span<float const> x) {
    if (x.empty()) return std::nullopt;
    // A cycle need not be a whole number of samples, so the total is rounded rather than the
    // single cycle. At 1000 samples a second and 60 Hz a cycle has 16.67 samples: 50 samples hold
    // three cycles, while 49 hold only two and are cut to 33.
    double const cycle = double{sampling_frequency} / frequency;
    int const length = static_cast<int>(x.size());
    int cycles = 0;
    while (cycles < length && nearest_count((cycles + 1) * cycle) <= length) ++cycles;
    // With less than one cycle `whole` is 0, and all samples are used.
    if (int const whole = nearest_count(cycles * cycle); whole > 0) x = x.first(whole);

    double sum = 0.0;
    double sum_of_squares = 0.0;
    for (double const value : x) {
        sum += value;
        sum_of_squares += value * value;
    }
    auto const count = static_cast<double>(x.size());
    // The mean is taken out, so a constant offset does not count: {3, 5} gives 34 / 2 - 4² = 1.
    // For a constant signal rounding can push the difference just below 0, and without the `max`
    // the root would be NaN.
    return std::sqrt(std::max(0.0, sum_of_squares / count - squared(sum / count)));
}

}  // namespace qxeva
