#include <algorithm>
#include <cmath>

#include "frame/messages.hpp"
#include "numerics/angles.hpp"
#include "preproc/estimation/sliding_sums.hpp"
#include "preproc/estimation/trigger_pulses.hpp"

namespace qxeva {
namespace {

/// The current channels of a noisy recorder flicker by up to this many steps.
constexpr float kFlickerInSteps = 6.0F;

/// Entry s is the mean squared difference between the cycle that starts at sample s and the next one.
std::vector<float> cycle_differences(std::span<float const> x, int cycle) {
    if (std::ssize(x) / 2 < cycle) return {};
    std::vector<float> squares(x.size() - cycle);
    for (std::size_t i = 0; i < squares.size(); ++i) squares[i] = (x[i] - x[i + cycle]) * (x[i] - x[i + cycle]);
    std::vector<float> const ones(cycle, 1.0F);
    std::vector<float> means = sliding_dot_products<float>(squares, ones);
    for (float& mean : means) mean /= static_cast<float>(cycle);
    return means;
}

float mean_square(std::span<float const> x) {
    float sum = 0.0F;
    for (float const value : x) sum += value * value;
    return sum / static_cast<float>(x.size());
}

/// True when no entry of the two cycles around `centre` is larger. The nearest are tried first, which mostly decides.
bool is_peak(std::span<float const> differences, int centre, int cycle) {
    float const value = differences[centre];
    for (int distance = 1; distance < cycle; ++distance) {
        if (differences[centre - distance] > value || differences[centre + distance] > value) return false;
    }
    return differences[centre - cycle] <= value;
}

/// A peak of the cycle differences, with the tests that it must pass. Values are mean squares.
struct Peak {
    int sample;      ///< The first sample of the second cycle.
    float highest;   ///< The difference at the peak.
    float lowest;    ///< The smallest difference in the two cycles around it.
    float relative;  ///< The peak over the geometric mean of the two cycles' powers.

    Peak(std::span<float const> x, std::span<float const> differences, int centre, int cycle)
        : sample{centre + cycle},
          highest{differences[centre]},
          lowest{std::ranges::min(differences.subspan(centre - cycle, 2 * static_cast<std::size_t>(cycle)))} {
        double const powers = double{mean_square(x.subspan(centre, cycle))} * mean_square(x.subspan(sample, cycle));
        relative = static_cast<float>(std::sqrt(squared(highest) / (powers + 1e-20)));
    }
};

class PeakTest {
public:
    PeakTest(PstConfig const& config, AnalogChannel const& channel, bool noisy_currents)
        : least_jump_{config.MinimumPulseHeight * 0.5F * channel.step},
          least_contrast_{config.WinCompHighestToLowestRatio},
          least_relative_{config.WinCompMinRatio2},
          noisy_recorder_{noisy_currents},
          refused_{noisy_currents && !channel.is_current() && !channel.is_voltage()},
          flicker_{noisy_currents && channel.is_current() ? kFlickerInSteps * channel.step : 0.0F},
          device_note_{!noisy_currents || refused_ ? " "
                       : channel.is_current()      ? "(Morvex R, current)"
                                                   : "(Morvex R, voltage)"} {}

    [[nodiscard]] bool is_large(float difference) const {
        return difference > squared(least_jump_) && difference > squared(flicker_) && !refused_;
    }

    [[nodiscard]] bool passes(Peak const& peak) const {
        bool const passed = is_large(peak.highest) && peak.highest > peak.lowest * squared(least_contrast_) &&
                            peak.relative > squared(least_relative_);
        if (tracing(4)) trace_test(peak, passed);
        return passed;
    }

private:
    void trace_test(Peak const& peak, bool passed) const {
        double const high = std::sqrt(peak.highest);
        double const low = std::sqrt(peak.lowest);
        double const ratio = std::sqrt(peak.relative);
        QX_TRACE(4, "    TM/WC trigger at sample %d (rms diff=%lg (max on 2 cycles))\n", peak.sample + 1, high);
        QX_TRACE(4, "      rms diff?=%lg .GT. %lg and (%lg=%lg * %lg) and %lg %s\n", high, least_jump_,
                 low * least_contrast_, low, least_contrast_, flicker_, device_note_);
        QX_TRACE(4, "      ratio?=%.5lg .GT. %lg\n", ratio, least_relative_);
        if (!passed) return;
        if (noisy_recorder_) {
            QX_TRACE(
                4,
                "    Confirmed at sample %d (rms diff=%lg .GT. %lg and (%lg * %lg) and %lg (%s), ratio2=%.5lg .GT. "
                "%lg)\n",
                peak.sample + 1, high, least_jump_, low, least_contrast_, flicker_, device_note_, ratio,
                least_relative_);
        } else {
            QX_TRACE(4, "    Confirmed at sample %d (rms diff=%lg .GT. %lg and (%lg * %lg), ratio2=%.5lg .GT. %lg)\n",
                     peak.sample + 1, high, least_jump_, low, least_contrast_, ratio, least_relative_);
        }
    }

    float least_jump_;
    float least_contrast_;
    float least_relative_;
    bool noisy_recorder_;
    bool refused_;
    float flicker_;
    char const* device_note_;
};

}  // namespace

void pst_tm_window_comparison(SignalEstimator const& estimator, AnalogChannel const& channel, bool noisy_currents,
                              PulseTable& pulses) {
    /// Brings the difference to the order of the noise variances that the whitening pulses carry.
    constexpr double kDifferencePerVariance = 100.0;
    QX_TRACE(3, "  TM based on window comparison (2 cycles)\n");
    int const cycle = estimator.cycle_samples();
    std::vector<float> const differences = cycle_differences(channel.samples.span(), cycle);
    PeakTest const test{estimator.config, channel, noisy_currents};
    bool const trace_every_peak = tracing(4);

    for (int newest = 0; newest < std::ssize(differences); ++newest) {
        if (std::ssize(pulses) >= kPulseTableSize) {
            QX_TRACE(3, "    TM aborted, too many pulses (%d)\n", kPulseTableSize);
            return;
        }
        int const centre = newest + 1 - cycle;
        if (centre < cycle || !(trace_every_peak || test.is_large(differences[centre]))) continue;
        if (!is_peak(differences, centre, cycle)) continue;
        if (Peak const peak{channel.samples.span(), differences, centre, cycle}; test.passes(peak)) {
            pulses.push_back(TriggerPulse::detected(PulseKind::kWindowComparison, peak.sample,
                                                    differences[newest] / kDifferencePerVariance, channel));
        }
    }
}

}  // namespace qxeva
