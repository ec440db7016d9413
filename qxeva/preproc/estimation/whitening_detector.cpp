#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "frame/messages.hpp"
#include "numerics/angles.hpp"
#include "preproc/estimation/trigger_pulses.hpp"

namespace qxeva {
namespace {

/// Mean and variance of the whitened signal since the last transition: a plain mean over the first samples, then one
/// that forgets. The newest two samples are left out, so that a jump that builds up does not raise its own threshold.
class RunningNoise {
public:
    RunningNoise(int start_up, float forgetting) : start_up_{start_up}, forgetting_{forgetting} {}

    [[nodiscard]] bool ready() const { return count_ > start_up_; }
    [[nodiscard]] double mean() const { return mean_; }
    [[nodiscard]] double variance() const { return mean_square_ - squared(mean_); }

    void restart() { *this = RunningNoise{start_up_, static_cast<float>(forgetting_)}; }

    void add(double e) {
        if (count_ < start_up_) {
            mean_ += e / start_up_;
            mean_square_ += e * e / start_up_;
        } else {
            if (count_ >= start_up_ + std::ssize(delayed_)) {
                mean_ = forgetting_ * mean_ + (1.0 - forgetting_) * delayed_[0];
                mean_square_ = forgetting_ * mean_square_ + (1.0 - forgetting_) * squared(delayed_[0]);
            }
            delayed_ = {delayed_[1], e};
        }
        ++count_;
    }

private:
    int start_up_;
    double forgetting_;
    int count_ = 0;
    double mean_ = 0.0;
    double mean_square_ = 0.0;
    std::array<double, 2> delayed_{};
};

/// Energies before and after whitening, over both passes.
struct Efficiency {
    double signal = 0.0;
    double noise = 0.0;
    long count = 0;
};

/// One pass over a channel. A backward pass is a forward pass over the reversed samples.
class WhiteningPass {
public:
    WhiteningPass(SignalEstimator const& estimator, AnalogChannel const& channel, WhiteningFilter const& filter,
                  PulseKind direction)
        : config_{estimator.config},
          channel_{channel},
          direction_{direction},
          x_(channel.samples.begin(), channel.samples.end()),
          size_{channel.nb_samples()},
          span_{filter.span()},
          half_cycle_{nearest_count(estimator.samples_per_cycle() / 2.0F)},
          backward_confirming_{estimator.backward_confirming_samples(span_)},
          watch_saturation_{estimator.detects(DetectorFlags::kAdcRange)},
          echoes_{std::abs(filter.coefficients.back()) > 0.5},
          forgetting_{static_cast<float>(
              std::exp(-estimator.signal.sampling_interval / config_.VarianceForgettingTimeConstant))},
          noise_{span_, forgetting_} {
        if (!forward()) std::ranges::reverse(x_);
        taps_.push_back({0, filter.coefficients.front()});
        for (int lag = filter.d + 1; lag <= span_; ++lag) {
            if (filter.coefficients[lag] != 0.0) taps_.push_back({lag, filter.coefficients[lag]});
        }
        QX_TRACE(4, "  TM: %s pass\n", forward() ? "forward" : "backward");
        set_minimum_state(estimator,
                          nearest_count(estimator.samples_per_cycle() * config_.MinimumChannelStateDuration));
        set_minimum_jump(filter.largest_coefficient());
    }

    void run(PulseTable& pulses, Efficiency& efficiency) {
        int state_start = 0;
        for (int k = span_; k < size_;) {
            if (watch_saturation_) note_saturation(k);
            double const e = output(k);
            efficiency.noise += e * e;
            efficiency.signal += squared(x_[k]);
            ++efficiency.count;

            if (k - state_start >= minimum_state_ && noise_.ready() && is_jump(k, e) && was_steady(state_start) &&
                is_transition(k, e)) {
                int const sample = forward() ? k : size_ - k;
                new_trigger_pulse(pulses, TriggerPulse::detected(direction_, sample, noise_.variance(), channel_));
                noise_.restart();
                state_start = k;
                k += span_;  // until the filter has left the old state
            } else {
                noise_.add(e);
                ++k;
            }
        }
    }

private:
    struct Tap {
        int lag;
        double coefficient;
    };

    [[nodiscard]] bool forward() const { return direction_ == PulseKind::kForward; }

public:
    /// The first jump of a forward pass that came too close to the end to be confirmed.
    [[nodiscard]] std::optional<int> too_late() const { return too_late_; }

private:
    /// A state holds the filter's span, whose output still sees the state before, and the samples that the noise is
    /// measured over. A record too short for two such states holds them shorter, so that a change with a cycle and a
    /// little more on both sides of it is found.
    void set_minimum_state(SignalEstimator const& estimator, int wanted) {
        minimum_state_ = estimator.usual_shortest_channel_state(span_);
        if (minimum_state_ > wanted) {
            QX_TRACE(1, "%sActual minimum state duration (%d samples) > user-specified value (%d samples)\n",
                     forward() ? "  " : "", minimum_state_, wanted);
        }
        if (int const held = estimator.shortest_channel_state(span_, size_); held < minimum_state_) {
            QX_TRACE(1, "%sMinimum state duration held at %d samples in a record of %d\n", forward() ? "  " : "", held,
                     size_);
            minimum_state_ = held;
            held_short_ = true;
        }
        noise_ = RunningNoise{std::min(span_, minimum_state_ - span_), forgetting_};
    }

    /// A state held short to fit the record measures its noise over few samples right after the filter has filled; a
    /// change among them leaves the output off its mean of zero, and a trigger after them would place the change too
    /// late. The whitened output of a steady state has no mean that stands out of its spread.
    [[nodiscard]] bool was_steady(int state_start) const {
        constexpr double kMostMeanToSpread = 3.0;  // the mean of a few samples of white noise lies well within
        if (!held_short_ || state_start != 0) return true;
        if (squared(noise_.mean()) <= squared(kMostMeanToSpread) * noise_.variance()) return true;
        QX_TRACE(4, "    cancelled: the output over the short first state has a mean of %lg\n", noise_.mean());
        return false;
    }

    void set_minimum_jump(double filter_gain) {
        constexpr double kAssumedSteps = 2048.0;
        double const resolution = channel_.step > 0.0F ? channel_.step : channel_.range / kAssumedSteps;
        minimum_jump_ = config_.MinimumPulseHeight * resolution * filter_gain;
        if (forward()) {
            QX_TRACE(4, "    Minimum jump for the forward pass: %lg (minimum_pulse_height=%lg, resolution=%lg)\n",
                     minimum_jump_, config_.MinimumPulseHeight, resolution);
        } else {
            QX_TRACE(4, "    Minimum jump for the backward pass: %lg\n", minimum_jump_);
        }
    }

    [[nodiscard]] double output(int k) const {
        double e = 0.0;
        for (Tap const& tap : taps_) e += tap.coefficient * x_[k - tap.lag];
        return e;
    }

    void note_saturation(int k) {
        if (std::abs(x_[k]) > channel_.saturation_level()) {
            last_saturated_ = k;
        } else if (last_saturated_ && k - *last_saturated_ > span_ + half_cycle_) {
            last_saturated_.reset();
        }
    }

    [[nodiscard]] bool is_jump(int k, double e) const {
        double const square = squared(e - noise_.mean());
        if (!(square > squared(config_.KWhite) * noise_.variance() && square > squared(minimum_jump_))) return false;
        if (tracing(4)) trace_jump(k, e);
        return true;
    }

    void trace_jump(int k, double e) const {
        double const jump = std::abs(e - noise_.mean());
        double const sigma = std::sqrt(std::max(0.0, noise_.variance()));
        QX_TRACE(4, "    %c trigger at %d : |%g-%lg|/%lg=%lg is .GT. %lg and ||=%lg is .GT. %lg\n",
                 forward() ? 'F' : 'B', forward() ? k + 1 : size_ + 1 - k, e, noise_.mean(), sigma,
                 noise_.variance() > 1e-20 ? jump / sigma : 1e99, config_.KWhite, jump, minimum_jump_);
    }

    /// Tells a change of state from a spike, the echo of one, and the effect of saturation.
    bool is_transition(int k, double e) {
        if (echoes_ && last_spike_ && k == *last_spike_ + span_) {
            QX_TRACE(4, "    cancelled: there was a cancelled pulse one cycle before\n");
            return false;
        }
        if (last_saturated_) {
            QX_TRACE(4, "    cancelled: ADC saturation was detected at sample %d\n",
                     forward() ? *last_saturated_ : size_ - 1 - *last_saturated_);
            return false;
        }
        if (k + least_confirming_samples() > size_) {
            if (forward() && !too_late_) too_late_ = k;
            return false;
        }

        double const after = variance_after(k, e - noise_.mean());
        bool const confirmed = after >= config_.VarianceChangeThreshold * noise_.variance();
        if (!confirmed) last_spike_ = k;
        trace_verdict(confirmed, after);
        return confirmed;
    }

    /// The samples after a jump that confirm it. A forward pass needs the filter's span: a change closer to the end has
    /// no state of its own behind it. A backward pass meets the record's start, where the state after a change, which
    /// the pass has measured, is the one that matters.
    [[nodiscard]] int least_confirming_samples() const { return forward() ? span_ : backward_confirming_; }

    /// The mean square of the output over the half cycle after sample k, had that sample not jumped.
    double variance_after(int k, double jump) {
        int const count = std::min({span_, half_cycle_, size_ - 1 - k});
        float const recorded = std::exchange(x_[k], static_cast<float>(x_[k] - jump));
        double sum = 0.0;
        for (int j = 1; j <= count; ++j) sum += squared(output(k + j));
        x_[k] = recorded;
        return count > 0 ? sum / count : 0.0;
    }

    void trace_verdict(bool confirmed, double after) const {
        char const* const verdict = confirmed ? "confirmed" : "cancelled";
        double const before = noise_.variance();
        if (forward()) {
            QX_TRACE(4, "    %s: cross-variance=%lg is %s. %lg=%lg * pre-trigger variance(%lg)\n", verdict, after,
                     confirmed ? "GT" : "LT", config_.VarianceChangeThreshold * before, config_.VarianceChangeThreshold,
                     before);
        } else {
            QX_TRACE(4, "    %s: cross-variance=%lg, pre-trigger variance=%lg\n", verdict, after, before);
        }
    }

    PstConfig const& config_;
    AnalogChannel const& channel_;
    PulseKind direction_;
    std::vector<float> x_;
    int size_;
    int span_;  ///< How far the filter looks back.
    int half_cycle_;
    int backward_confirming_;
    bool watch_saturation_;
    bool echoes_;  ///< A spike shows in the output once more when it leaves the filter.
    float forgetting_;
    RunningNoise noise_;
    std::vector<Tap> taps_;
    int minimum_state_ = 0;
    bool held_short_ = false;  ///< The shortest state is held below its usual length to fit the record.
    double minimum_jump_ = 0.0;
    std::optional<int> last_saturated_;
    std::optional<int> last_spike_;
    std::optional<int> too_late_;
};

double in_decibels(Efficiency const& sums) {
    constexpr double kNoNoise = 1e-38;
    double const count = static_cast<double>(std::max(sums.count, 1L));
    double const noise = sums.noise == 0.0 ? kNoNoise : sums.noise / count;
    double const signal = sums.signal / count;
    double const efficiency = 20.0 * std::log10(std::max(signal, kNoNoise) / noise);
    QX_TRACE(4, "  Total average noise variance: %g\n", noise);
    QX_TRACE(4, "  Total average signal variance: %g\n", signal);
    QX_TRACE(4, "  Whitening efficiency: %lg dB\n", efficiency);
    return efficiency;
}

}  // namespace

double pst_tm_whitening(SignalEstimator const& estimator, AnalogChannel const& channel, WhiteningFilter const& forward,
                        WhiteningFilter const& backward, PulseTable& pulses, int* too_late_at) {
    QX_TRACE(3, "  TM based on whitening filters\n");
    pulses.clear();
    Efficiency sums;
    WhiteningPass forward_pass{estimator, channel, forward, PulseKind::kForward};
    forward_pass.run(pulses, sums);
    if (too_late_at && forward_pass.too_late()) *too_late_at = *forward_pass.too_late();
    WhiteningPass{estimator, channel, backward, PulseKind::kBackward}.run(pulses, sums);
    double const efficiency = in_decibels(sums);
    sort_pulses(pulses);
    add_wischer_ends(estimator, channel, pulses);
    return efficiency;
}

}  // namespace qxeva
