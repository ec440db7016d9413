/*
 * Collects the pulses of the detectors and thins them so that one event leaves few of them. Pulses
 * enter through new_trigger_pulse and must be sorted before pst_clean_pulses pairs each with its
 * nearest surviving predecessor. pst_merge_pulses settles a pair by kind, and by noise when both
 * come from whitening. The loser hands its counts to the winner and is only marked as removed, so
 * indices and references into the table hold until the final erase.
 */
#include "preproc/estimation/trigger_pulses.hpp"

#include <algorithm>
#include <cmath>

#include "frame/messages.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

void absorb(TriggerPulse& kept, TriggerPulse& removed) {
    kept.counts += removed.counts;
    removed.kind = PulseKind::kRemoved;
}

void remove_pulse(TriggerPulse& removed, TriggerPulse& kept, char const* reason) {
    QX_TRACE(4, "  Removing pulse %d (%s)\n", removed.sample + 1, reason);
    absorb(kept, removed);
}

/// A detector is sharp when it comes from the quiet side, so the noise on both sides decides which pulse stays.
void merge_whitening_pulses(TriggerPulse& earlier, TriggerPulse& later, float min_noise_change) {
    // A variance of zero would make the ratio zero or infinite, or undefined if both were zero;
    // the floor keeps the logarithm finite.
    constexpr double kLeastVariance = 1e-20;
    earlier.variance = std::max(earlier.variance, kLeastVariance);
    later.variance = std::max(later.variance, kLeastVariance);
    bool const forward_first = earlier.kind == PulseKind::kForward;
    // The noise change in decibels from before the event to after it: the forward pulse's variance
    // stands for the time before, the backward pulse's for the time after. A forward variance of 1
    // and a backward one of 100 give +20 in either order. For such a pair, a rise beyond the limit
    // keeps the forward pulse and a fall keeps the backward one.
    double const change =
        10.0 * std::log10(forward_first ? later.variance / earlier.variance : earlier.variance / later.variance);
    bool const getting_noisy = change > min_noise_change;
    bool const getting_clean = change < -min_noise_change;

    if (forward_first ? getting_noisy : getting_clean) {
        remove_pulse(later, earlier, "F before B, getting noisy; or B before F, getting clean");
    } else if (getting_noisy || getting_clean) {
        remove_pulse(earlier, later, "F after B, getting noisy; or B after F, getting clean");
    } else if (forward_first) {
        remove_pulse(later, earlier, "B after F, little noise change");
    } else {
        QX_TRACE(4, "  Merging pulses %d and %d\n", earlier.sample + 1, later.sample + 1);
        absorb(earlier, later);
        // The midpoint rounds down, so 100 and 107 give 103. Marking the result as forward matters
        // for the next merge: a window comparison pulse that follows is then dropped, whereas it
        // would displace a backward pulse.
        earlier.sample = (earlier.sample + later.sample) / 2;
        earlier.kind = PulseKind::kForward;
    }
}

char letter_of(PulseKind kind) {
    switch (kind) {
        case PulseKind::kForward: return 'F';
        case PulseKind::kBackward: return 'B';
        case PulseKind::kWindowComparison: return 'W';
        case PulseKind::kRemoved: break;
    }
    return '?';
}

}  // namespace

TriggerPulse TriggerPulse::detected(PulseKind kind, int sample, double variance, AnalogChannel const& channel) {
    TransitionCounts counts;
    bool const voltage = channel.is_voltage();
    if (kind == PulseKind::kForward) (voltage ? counts.Uf : counts.If) = 1;
    if (kind == PulseKind::kBackward) (voltage ? counts.Ub : counts.Ib) = 1;
    if (kind == PulseKind::kWindowComparison) (voltage ? counts.Uw : counts.Iw) = 1;
    return {kind, sample, variance, counts};
}

void new_trigger_pulse(PulseTable& pulses, TriggerPulse const& pulse) {
    // When the table is full, the new pulse is dropped with a message and those already held stay.
    if (std::ssize(pulses) < kPulseTableSize) {
        pulses.push_back(pulse);
    } else {
        msg_number_printf(kPstTooManyPulses, MsgLevel::kUnspecified, "Too many trigger pulses, limit is %d pulses",
                          kPulseTableSize);
    }
}

int pst_compare_pulses(TriggerPulse const& a, TriggerPulse const& b) {
    return a.sample < b.sample ? -1 : a.sample > b.sample ? 1 : 0;
}

void sort_pulses(PulseTable& pulses) {
    // The sort is stable, so pulses on the same sample keep the order in which they were added,
    // which decides which of them counts as the earlier one in a merge.
    std::ranges::stable_sort(pulses, [](auto const& a, auto const& b) { return pst_compare_pulses(a, b) < 0; });
}

// Neither pulse may be removed already. A window comparison pulse gives way to a whitening pulse
// after it and to a forward pulse before it, but wins over a backward pulse before it; of two
// window comparison pulses the earlier stays.
void pst_merge_pulses(TriggerPulse& earlier, TriggerPulse& later, float min_noise_change) {
    bool const earlier_by_window = earlier.kind == PulseKind::kWindowComparison;
    if (later.kind != PulseKind::kWindowComparison) {
        if (earlier_by_window) {
            remove_pulse(earlier, later, "WC followed by F or B");
        } else {
            merge_whitening_pulses(earlier, later, min_noise_change);
        }
    } else if (earlier.kind == PulseKind::kBackward) {
        remove_pulse(earlier, later, "B after WC");
    } else {
        remove_pulse(later, earlier, earlier_by_window ? "second WC" : "WC after F");
    }
}

void pst_clean_pulses(SignalEstimator const& estimator, PulseTable& pulses) {
    int const separation = nearest_count(estimator.config.MaxFwdBwdPulseSeparation * estimator.samples_per_cycle());
    for (std::size_t i = 1; i < pulses.size(); ++i) {
        // Removed pulses are stepped over, and the search ends after one merge. With a separation
        // of 10 and pulses at 100, 104 and 109, if the one at 104 is removed, the one at 109 is
        // still paired with the one at 100.
        for (std::size_t j = i; j-- > 0 && pulses[i].sample - pulses[j].sample <= separation;) {
            if (pulses[j].kind == PulseKind::kRemoved) continue;
            pst_merge_pulses(pulses[j], pulses[i], estimator.config.MinNoiseChange);
            break;
        }
    }
    std::erase_if(pulses, [](TriggerPulse const& pulse) { return pulse.kind == PulseKind::kRemoved; });

    QX_TRACE(4, "  Final pulses:");
    for (auto const& pulse : pulses) QX_TRACE(4, " %d(%c)", pulse.sample + 1, letter_of(pulse.kind));
    QX_TRACE(4, "\n");
}

}  // namespace qxeva
