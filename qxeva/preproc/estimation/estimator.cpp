/*
 * Keeps the settings and frequency of one record's signal estimation and derives sample counts
 * from them. pst_init must succeed first; the counts then follow from the samples per cycle at the
 * frequency in use. Changing the frequency or terminating needs an initialised estimator that is
 * not monitoring, which check_ready decides.
 */
#include "preproc/estimation/estimator.hpp"

#include <algorithm>

#include "frame/strings.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

// Seven such counts still add up within a 32-bit int.
constexpr double kLargestCount = 1 << 28;

// NaN fails the comparison and becomes 0, and infinity becomes the bound, so the conversions to
// int stay in range.
double bounded(double samples) { return samples > 0.0 ? std::min(samples, kLargestCount) : 0.0; }

struct Bounds {
    float lowest;
    float highest;

    [[nodiscard]] bool hold(float value) const { return value >= lowest && value <= highest; }
};

constexpr Bounds kDcTimeConstants{1e-6F, 0.8F};           // s
constexpr Bounds kSamplingFrequencies{300.0F, 50000.0F};  // Hz
constexpr Bounds kFundamentalFrequencies{5.0F, 1000.0F};  // Hz

bool are_acceptable(PstConfig const& config, SignalDescription const& signal) {
    return config.MinimumSystemStateDuration <= config.MinimumChannelStateDuration &&
           kDcTimeConstants.hold(config.DcTimeConstant) && kSamplingFrequencies.hold(signal.sampling_frequency) &&
           kFundamentalFrequencies.hold(signal.fundamental_frequency);
}

}  // namespace

int nearest_count(double samples) { return round_nearest_int(bounded(samples)); }

int truncated_count(double samples) { return static_cast<int>(bounded(samples)); }

int SignalEstimator::cycle_samples() const { return std::max(1, nearest_count(samples_per_cycle())); }

int SignalEstimator::usual_shortest_channel_state(int span) const {
    return std::max(nearest_count(samples_per_cycle() * config.MinimumChannelStateDuration), 2 * span);
}

int SignalEstimator::least_state_noise() const {
    constexpr float kLeastNoiseCycles = 0.25F;
    return std::max(2, nearest_count(kLeastNoiseCycles * samples_per_cycle()));
}

int SignalEstimator::shortest_channel_state(int span, int nb_samples) const {
    // With 20 samples a cycle, a minimum of one cycle and a span of 20, the usual length is 40. A
    // record of 60 samples lowers it to 30, and one of 40 to 25, the span and 5 of noise.
    return std::min(usual_shortest_channel_state(span), std::max(span + least_state_noise(), nb_samples / 2));
}

int SignalEstimator::least_state_samples() const {
    return truncated_count(config.MinimumSystemStateDuration * samples_per_cycle());
}

bool SignalEstimator::detects(DetectorFlags detections) const { return has_any(config.detector_mask, detections); }

Status SignalEstimator::check_ready() const {
    if (!initialised) return kPstNotInitialised;
    return monitoring_mode == MonitoringMode::kClosed ? kOk : kPstMonitoringSessionOpen;
}

Status pst_init(SignalEstimator& estimator, PstConfig const& config, SignalDescription const& signal) {
    if (estimator.initialised) return kPstAlreadyInitialised;
    // Checked before anything is assigned, so that a refused call changes nothing.
    if (!are_acceptable(config, signal)) return kPstBadParameter;
    estimator.signal = signal;
    estimator.config = config;
    estimator.frequency = signal.fundamental_frequency;
    estimator.initialised = true;
    return kOk;
}

Status pst_term(SignalEstimator& estimator) {
    Status const status = estimator.check_ready();
    if (status == kOk) estimator.initialised = false;
    return status;
}

Status pst_set_frequency(SignalEstimator& estimator, float frequency) {
    Status const status = estimator.check_ready();
    // Only the frequency in use changes; signal.fundamental_frequency keeps the value given to
    // pst_init.
    if (status == kOk) estimator.frequency = frequency;
    return status;
}

Status pst_get_frequency(SignalEstimator const& estimator, float& frequency) {
    // Reading is allowed during monitoring too, so check_ready is not used here.
    if (!estimator.initialised) return kPstNotInitialised;
    frequency = estimator.frequency;
    return kOk;
}

}  // namespace qxeva
