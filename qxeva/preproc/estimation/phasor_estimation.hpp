#pragma once

#include <optional>
#include <span>
#include <vector>

#include "preproc/estimation/estimator.hpp"
#include "preproc/estimation/state_synchronisation.hpp"
#include "records/channels.hpp"

namespace qxeva {

/// A run of samples of a channel.
struct SampleWindow {
    int start = 0;
    int length = 0;

    static SampleWindow from_to(int first, int last) { return {first, last - first + 1}; }

    [[nodiscard]] int end() const { return start + length; }
    [[nodiscard]] bool lies_within(int nb_samples) const { return start >= 0 && length > 0 && end() <= nb_samples; }
    /// The part that lies within the first `nb_samples` samples; it may be empty.
    [[nodiscard]] SampleWindow clipped(int nb_samples) const;
    /// The central `most` samples, if there are more.
    [[nodiscard]] SampleWindow central(int most) const;
    [[nodiscard]] std::span<float const> of(AnalogChannel const& channel) const {
        return channel.samples.span().subspan(start, length);
    }

    bool operator==(SampleWindow const&) const = default;
};

struct PhasorRequest {
    float sampling_frequency = 0.0F;
    float frequency = 0.0F;
    bool optimised = true;     ///< Search for the time constant of a current's offset.
    int reference_sample = 0;  ///< Where the stretch starts in which the window lies.
    SampleWindow window{};
};

/// Chooses the quietest window of whole cycles within `states[state]` and estimates its phasor. A state that is too
/// short keeps the estimate it has.
Status pst_estimate_state_phasors(SignalEstimator& estimator, AnalogChannel const& channel, int state,
                                  std::span<ChannelStateEstimate> states);

/// Estimates each state over its central cycles, leaving out its spread, without searching for the best window or
/// time constant. A state that is too short gets a cleared estimate.
Status pst_estimate_rpe(SignalEstimator& estimator, AnalogChannel const& channel, std::span<SampleState const> states,
                        std::span<ChannelStateEstimate> estimates);

/// Fits one window. When `estimate` comes in with a flag of the ADC range, saturated samples are left out of the
/// fit; if too few remain, the estimate is of kind `kNone`.
Status pst_estimate_phasor(PhasorRequest const& request, AnalogChannel const& channel, LsqFilterCache& filters,
                           PhasorEstimate& estimate);

/// The standard deviation over the whole cycles of `x`, or over all of it when it is shorter than one.
std::optional<double> pst_window_rms(float sampling_frequency, float frequency, std::span<float const> x);

/// The squared residual at each sample when the filter is fitted to the window centred there, or as near as the ends
/// allow. `x` is at least as long as the filter.
std::vector<float> pst_residual_profile(std::span<float const> x, LsqFilter const& filter);

/// The window of whole cycles within `stretch` that promises the smallest phasor variance, given its `profile`.
SampleWindow pst_best_window(int cycle, int most_cycles, SampleWindow stretch, std::span<float const> profile);

}  // namespace qxeva
