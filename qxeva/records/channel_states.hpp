#pragma once

#include <cstdint>
#include <vector>

#include "frame/detector_flags.hpp"

/// What pre-processing finds out about one channel in one state of its record.
namespace qxeva {

/// The terms of which a signal model is made.
enum class SignalTerm : std::uint32_t {
    kConstant = 0,
    kDecayingExponential = 1,
    kSinusoid = 2,
    kDampedSinusoid = 3,
};

/// Whether a state has a phasor, and how it was estimated.
enum class PhasorKind : std::uint32_t {
    kNone = 0,
    kPlain = 1,      ///< A current's offset is modelled with two empirical time constants.
    kOptimised = 2,  ///< A current's offset is modelled with the time constant that fits best.
};

/// Extremes and rms of a window of samples. Times count in seconds from the window's start.
struct SignalStatistics {
    bool valid = false;
    float maximum = 0.0F;
    double maximum_time = 0.0;
    float minimum = 0.0F;
    double minimum_time = 0.0;
    float rms = 0.0F;
};

/// The 2 x 2 covariance of a phasor's real and imaginary part.
struct PhasorCovariance {
    double var_re = 0.0;
    double var_im = 0.0;
    double cov_re_im = 0.0;
};

/// One term of a fitted signal model, in the units of the record.
struct EstimatedComponent {
    SignalTerm type = SignalTerm::kConstant;
    int harmonic = 0;               ///< Order of a sinusoid; 0 for the other terms.
    double omega = 0.0;             ///< rad/s.
    double damping = 0.0;           ///< -1 / time constant, 1/s.
    double a = 0.0;                 ///< Coefficient of cos, or the amplitude of a plain term.
    double b = 0.0;                 ///< Coefficient of -sin.
    PhasorCovariance covariance{};  ///< Set for the fundamental only.
};

/// The fit of one window of samples, in the units of the record.
struct PhasorEstimate {
    PhasorKind kind = PhasorKind::kNone;
    double frequency = 0.0;  ///< Hz.
    double time = 0.0;       ///< The window's centre, seconds from the channel's first sample.
    DetectorFlags detector_flags = DetectorFlags::kNone;
    std::vector<EstimatedComponent> components{};
    double residual_rms = 0.0;
    bool rms_valid = false;
    double rms = 0.0;  ///< Standard deviation over the window's whole cycles.
    double re = 0.0;   ///< Peak phasor of the fundamental at `time`.
    double im = 0.0;
    PhasorCovariance covariance{};
    double amplitude_error = 0.0;
};

/// The estimator's view of one record state of an analog channel. Positions are sample indexes.
struct ChannelStateEstimate {
    int first_sample = 0;
    int last_sample = 0;
    SignalStatistics statistics{};
    int window_start = 0;
    int window_length = 0;
    PhasorEstimate estimate{};
};

/// The results of one analog channel in one record state, in primary units.
struct ChannelStateSummary {
    DetectorFlags detector_flags = DetectorFlags::kNone;
    bool stat_valid = false;
    float stat_max = 0.0F;
    double stat_max_time = 0.0;  ///< Seconds from the start of the statistics window.
    float stat_min = 0.0F;
    double stat_min_time = 0.0;
    float stat_rms = 0.0F;
    PhasorKind phasor_kind = PhasorKind::kNone;
    double window_start = 0.0;     ///< Of the estimation, seconds from the record's first sample.
    double window_length = 0.0;    ///< Seconds.
    double phase_reference = 0.0;  ///< The window's centre, seconds from the first sample.
    bool rms_valid = false;
    float rms = 0.0F;              ///< Over the estimation window, without the mean value.
    float residual_rms = 0.0F;     ///< What the signal model does not explain.
    float amplitude_error = 0.0F;  ///< Error bound of the fundamental's peak value.

    [[nodiscard]] SignalStatistics statistics() const {
        return {stat_valid, stat_max, stat_max_time, stat_min, stat_min_time, stat_rms};
    }
};

/// One term of a channel's signal in one record state, in primary units. After pre-processing
/// the sinusoids of all channels and states refer to one common phase reference.
struct PhasorComponent {
    SignalTerm kind = SignalTerm::kConstant;
    int harmonic = 0;      ///< Order of a sinusoid, 1 for the fundamental.
    float omega = 0.0F;    ///< rad/s.
    float damping = 0.0F;  ///< -1 / time constant, 1/s.
    float re = 0.0F;       ///< Peak value; the value itself for a constant or an exponential.
    float im = 0.0F;
    float var_re = 0.0F;  ///< The covariance is set for the fundamental only.
    float var_im = 0.0F;
    float cov_re_im = 0.0F;
};

/// A stretch in which a binary channel keeps its value, in the record's own time.
struct BinaryState {
    int first_sample = 0;  ///< 1 for the first state.
    int last_sample = 0;   ///< The number of samples for the last state.
    /// Seconds from the record's first sample to the last sample that had the previous value.
    float start_time = 0.0F;
    float duration = 0.0F;  ///< Seconds.
    std::uint8_t value = 0;
};

/// A stretch in which a binary channel keeps its value, on the common time axis.
struct BinaryChange {
    double start = 0.0;     ///< Seconds.
    double duration = 0.0;  ///< Seconds.
    std::uint8_t state = 0;
};

}  // namespace qxeva
