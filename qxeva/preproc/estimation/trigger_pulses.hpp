#pragma once

#include <span>
#include <vector>

#include "preproc/estimation/estimator.hpp"
#include "records/channels.hpp"
#include "records/record_state.hpp"

/// The detectors of transient monitoring, and the table in which they note their findings in one channel.
namespace qxeva {

enum class PulseKind { kBackward = -1, kRemoved = 0, kForward = 1, kWindowComparison = 3 };

struct TriggerPulse {
    PulseKind kind = PulseKind::kRemoved;
    int sample = 0;         ///< The first sample of the new state.
    double variance = 0.0;  ///< Of the noise on the side from which the detector came.
    TransitionCounts counts{};

    /// A pulse that counts as one detection of its kind on `channel`.
    static TriggerPulse detected(PulseKind kind, int sample, double variance, AnalogChannel const& channel);
};

using PulseTable = std::vector<TriggerPulse>;
inline constexpr int kPulseTableSize = 40;

/// Appends a pulse, or reports that the table is full.
void new_trigger_pulse(PulseTable& pulses, TriggerPulse const& pulse);

/// -1, 0 or 1, by sample.
int pst_compare_pulses(TriggerPulse const& a, TriggerPulse const& b);

void sort_pulses(PulseTable& pulses);

/// Watches the whitened signal for jumps, forward and backward in time, and fills the table in the order of samples.
/// Returns the whitening efficiency in dB. A jump too close to the end to be confirmed gives no pulse; the first such
/// sample goes to `too_late_at` (if given).
double pst_tm_whitening(SignalEstimator const& estimator, AnalogChannel const& channel, WhiteningFilter const& forward,
                        WhiteningFilter const& backward, PulseTable& pulses, int* too_late_at = nullptr);

/// Adds the end of each self-extinguishing earth fault ("Wischer"): a burst that dies out within one cycle and leaves
/// the current as it was. Its end is too smooth for the other detectors. The table must be sorted and stays so.
void add_wischer_ends(SignalEstimator const& estimator, AnalogChannel const& channel, PulseTable& pulses);

/// Appends the points at which the difference between one cycle and the next peaks. `noisy_currents` raises the
/// threshold for a recorder whose current channels flicker by several steps.
void pst_tm_window_comparison(SignalEstimator const& estimator, AnalogChannel const& channel, bool noisy_currents,
                              PulseTable& pulses);

/// Reduces a sorted table to one pulse for each event.
void pst_clean_pulses(SignalEstimator const& estimator, PulseTable& pulses);

/// Removes one of two pulses that report the same event. `min_noise_change` is in dB.
void pst_merge_pulses(TriggerPulse& earlier, TriggerPulse& later, float min_noise_change);

}  // namespace qxeva
