/*
 * Looks in a current channel for forward pulses that begin a burst lasting one cycle, after which
 * the signal goes on as before, and adds a backward pulse where that cycle ends. add_wischer_ends
 * picks the pulses with enough undisturbed signal around them and lays a FiveCycles window over
 * each. FiveCycles measures the energy of its cycles when it is built, then compares the cycles
 * with one another in proportion to the largest energy. The first test that fails ends the matter
 * for that pulse.
 */
#include <algorithm>
#include <array>
#include <optional>

#include "frame/messages.hpp"
#include "preproc/estimation/trigger_pulses.hpp"

namespace qxeva {
namespace {

constexpr std::size_t kMostPulses = 8;

/// Two cycles before a pulse, the cycle that it starts (the zone), and two more.
class FiveCycles {
public:
    // The view runs from two cycles before the pulse to the end of the channel, and at() does not
    // check its index. The caller must make sure that five full cycles exist.
    FiveCycles(AnalogChannel const& channel, int begin, int cycle)
        : x_{channel.samples.span().subspan(begin)}, begin_{begin}, cycle_{cycle} {
        constexpr float kLeastAmplitudeInSteps = 5.0F;
        float const least_amplitude = kLeastAmplitudeInSteps * channel.step;
        // The floor is the energy of a cycle whose samples are all five steps high: a step of 0.01
        // and 20 samples give 0.05 * 0.05 * 20 = 0.05. Without it, the noise of a nearly dead
        // current would look like a large relative difference.
        scale_ = least_amplitude * least_amplitude * static_cast<float>(cycle);
        for (int j = 0; j < std::ssize(energy_); ++j) {
            energy_[j] = sum_of_squares(1, [&](int m) { return at(j, m); });
            scale_ = std::max(scale_, energy_[j]);
        }
    }

    /// The noise variance after the zone, if the zone holds a burst that leaves the signal as it was.
    [[nodiscard]] std::optional<double> variance_after_burst() const {
        // The limits apply to sums of squares, so 0.04 stands for a difference of 20 % in rms and
        // 0.0625 for 25 %. kIdentical is twice kPeriodic because its comparison sums over two
        // cycles.
        constexpr float kPeriodic = 0.04F;
        constexpr float kIdentical = 0.08F;
        constexpr float kDifferent = 0.0625F;

        if (float const before = difference(0, 1, 1); before > kPeriodic * scale_) {
            QX_TRACE(3, "    test failed, signal not periodic before the pulse (samples %d-%d): diffE=%lg, maxE=%lg\n",
                     start(0) + 1, start(2), before, scale_);
            return std::nullopt;
        }
        float const after = difference(3, 4, 1);
        if (after > kPeriodic * scale_) {
            QX_TRACE(3,
                     "  test failed, signal not periodic after the Wischer zone (samples %d-%d): diffE=%lg, maxE=%lg\n",
                     start(3) + 1, start(5), after, scale_);
            return std::nullopt;
        }
        if (float const across = difference(0, 3, 2); across > kIdentical * scale_) {
            QX_TRACE(
                3,
                "    test failed, signal not identical before (samples %d-%d) and after (samples %d-%d) the Wischer "
                "zone: diffE=%lg, maxE=%lg\n",
                start(0) + 1, start(2), start(3) + 1, start(5), across, scale_);
            return std::nullopt;
        }
        if (float const burst = burst_energy(); burst < kDifferent * scale_) {
            QX_TRACE(3,
                     "    test failed, signal in Wischer zone (samples %d-%d) not very different from neighbors: "
                     "diffE=%lg, maxE=%lg\n",
                     start(2) + 1, start(3), burst, scale_);
            return std::nullopt;
        }
        // A zone with hardly any current also differs from its neighbours, so the zone must hold
        // at least twice their mean energy as well.
        if (float const clean = (energy_[0] + energy_[1] + energy_[3] + energy_[4]) / 4.0F; energy_[2] < 2.0F * clean) {
            QX_TRACE(3,
                     "    test failed, signal variance in Wischer zone (samples %d-%d) is too low: E=%lg, Eclean=%lg\n",
                     start(2) + 1, start(3), energy_[2], clean);
            return std::nullopt;
        }
        return double{after} / cycle_;
    }

    [[nodiscard]] int start(int cycle_number) const { return begin_ + cycle_number * cycle_; }

private:
    [[nodiscard]] float at(int cycle_number, int m) const { return x_[cycle_number * cycle_ + m]; }

    template <typename Term>
    [[nodiscard]] float sum_of_squares(int cycles, Term term) const {
        float sum = 0.0F;
        for (int m = 0; m < cycles * cycle_; ++m) sum += term(m) * term(m);
        return sum;
    }

    // With two cycles, m runs on into the following cycle: difference(0, 3, 2) compares cycles 0
    // and 1 with cycles 3 and 4.
    [[nodiscard]] float difference(int first, int second, int cycles) const {
        return sum_of_squares(cycles, [&](int m) { return at(first, m) - at(second, m); });
    }

    // Subtracting the mean of the four outer cycles at the same point of the cycle cancels the
    // periodic signal and leaves the burst.
    [[nodiscard]] float burst_energy() const {
        return sum_of_squares(1, [&](int m) { return at(2, m) - 0.25F * (at(0, m) + at(1, m) + at(3, m) + at(4, m)); });
    }

    std::span<float const> x_;
    int begin_;
    int cycle_;
    std::array<float, 5> energy_{};
    float scale_ = 0.0F;  ///< The largest energy of a cycle.
};

}  // namespace

void add_wischer_ends(SignalEstimator const& estimator, AnalogChannel const& channel, PulseTable& pulses) {
    if (!channel.is_current() || !estimator.detects(DetectorFlags::kSelfExtinguishingFault)) return;
    std::size_t const count = pulses.size();
    if (count > kMostPulses) return;

    int const cycle = estimator.cycle_samples();
    // The count is taken before the loop, so the number of passes does not grow with the pulses
    // added here.
    for (std::size_t i = 0; i < count; ++i) {
        int const sample = pulses[i].sample;
        if (pulses[i].kind != PulseKind::kForward || sample < 2 * cycle) continue;
        // Pulses are in ascending order, so once one lacks three cycles behind it, the later ones
        // do too.
        if (sample + 3 * cycle > channel.nb_samples()) break;
        // A neighbouring pulse of either kind inside the five cycles would disturb the comparison.
        // At 20 samples per cycle, the previous one must be at least 40 samples earlier and the
        // next at least 60 later.
        if (i > 0 && sample - pulses[i - 1].sample < 2 * cycle) continue;
        if (i + 1 < count && pulses[i + 1].sample - sample < 3 * cycle) continue;

        QX_TRACE(3, "  Investigating Wischer end condition, assumed begin is sample %d\n", sample + 1);
        FiveCycles const cycles{channel, sample - 2 * cycle, cycle};
        if (auto const variance = cycles.variance_after_burst()) {
            QX_TRACE(3, "    all tests OK -> backward pulse added at sample %d\n", cycles.start(3) + 1);
            new_trigger_pulse(pulses, {PulseKind::kBackward, cycles.start(3), *variance, {}});
        }
    }
    sort_pulses(pulses);
}

}  // namespace qxeva
