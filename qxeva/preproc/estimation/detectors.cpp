/*
 * Checks one state of one channel for a few kinds of disturbance and reports the first that it
 * finds. pst_run_detectors tries the detectors in a fixed order, from a plain range check to a
 * study of the waveform's crests. The cheaper ones judge the precomputed statistics, the others go
 * through the samples of the window. The setup is shared between calls, since it keeps the model
 * signal after the first reading.
 */
#include "preproc/estimation/detectors.hpp"

#include <algorithm>
#include <cmath>

#include "frame/messages.hpp"
#include "numerics/angles.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

/// Neither a state nor a model of this many samples or fewer has a shape to speak of.
constexpr int kTooFewSamples = 10;

/// The values between two limits, without these.
struct OpenRange {
    double above;
    double below;

    // NaN fails both comparisons, so no range holds it.
    [[nodiscard]] bool holds(double value) const { return value > above && value < below; }
};

float peak_of(SignalStatistics const& statistics) {
    return std::max(std::abs(statistics.maximum), std::abs(statistics.minimum));
}

/// The first sample at the limit of the range decides.
DetectorFlags detect_adc_range(DetectorInput const& input) {
    auto const& channel = input.channel;
    float const limit = channel.saturation_level();
    // A valid peak below the limit spares the scan; without valid statistics the samples
    // themselves must be searched.
    if (input.statistics.valid && peak_of(input.statistics) < limit) return DetectorFlags::kNone;

    auto const x = input.window.of(channel);
    auto const beyond = std::ranges::find_if(x, [&](float value) { return std::abs(value) > limit; });
    if (beyond == x.end()) return DetectorFlags::kNone;
    // Only the first sample beyond the limit is classified: if it is merely saturated, the answer
    // is saturation, even when an impossible value follows.
    bool const impossible = std::abs(*beyond) >= channel.impossible_level();
    QX_TRACE(3, " %s detected, channel %s, state %d, sample %d, %s\n", impossible ? "ADC_BAD" : "ADC_SAT",
             channel.label.c_str(), input.state + 1, input.window.start + 1 + static_cast<int>(beyond - x.begin()),
             *beyond < 0.0F ? "negative" : "positive");
    return impossible ? DetectorFlags::kAdcBadValue : DetectorFlags::kAdcSaturation;
}

/// The current of a high-resistance fault is a few amperes.
bool is_low_current(SignalStatistics const& statistics) {
    constexpr OpenRange kRms{1.0, 40.0};    // A
    constexpr OpenRange kPeak{5.0, 200.0};  // A
    // One of the two is enough: an rms of 0.5 A with a peak of 6 A passes by its peak alone.
    return kRms.holds(statistics.rms) || kPeak.holds(peak_of(statistics));
}

// Reads the model at most once with success. A file that cannot be opened also fills the optional,
// so it is not tried again for the next state; after any other failure the optional stays empty
// and the next call reads anew.
Status load_inception_model(DetectorSetup& setup) {
    constexpr int kMostModelSamples = 150;
    if (setup.inception_model) return kOk;
    ModelSignal model;
    Status const status = pst_read_model_signal(
        setup.model_signal_path, "HighResistanceFaultInception_IresFaultedFeeder", kMostModelSamples, model);
    if (status != kOk && status != kModelSignalNotOpened) return status;
    setup.inception_model = std::move(model);  // without samples when there is no file
    return kOk;
}

DetectorFlags detect_inception(ModelSignal const& model, DetectorInput const& input) {
    auto const x = input.window.of(input.channel);
    // The longer of the two is cut: a model of 150 samples is compared by its first 60 in a window
    // of 60. An empty model ends at the check below.
    auto const shape = std::span{model.samples}.first(std::min(model.samples.size(), x.size()));
    if (std::ssize(shape) <= kTooFewSamples) return DetectorFlags::kNone;

    char const* const label = input.channel.label.c_str();
    QX_TRACE(3, "Running high-res fault detection, channel %s, state %d: %zu samples, %zu model samples\n", label,
             input.state + 1, x.size(), shape.size());
    ModelMatch const match = pst_best_match(shape, x);
    int const sample = input.window.start + match.offset;
    // The root of the square is never negative, so a waveform of opposite sign matches as well as
    // the model itself.
    float const cosine = std::sqrt(match.squared_cosine);
    QX_TRACE(3, "  Best match at k=%d (sample #%d: toffset=%.3f s): |cos|=%.4f\n", match.offset + 1, sample + 1,
             sample * input.dt, cosine);
    if (!(cosine > model.projection_threshold)) return DetectorFlags::kNone;
    QX_TRACE(2, "  High-resistance fault detected (waveform recognition), channel %s, state %d, sample %d\n", label,
             input.state + 1, sample + 1);
    return DetectorFlags::kHighResistanceFault;
}

/// A short swing to both sides at the very start of the state, far above what follows.
DetectorFlags detect_self_extinguishing(DetectorInput const& input) {
    constexpr OpenRange kPeak{1.5, 750.0};  // A
    constexpr float kLeastCrestFactor = 5.0F;
    constexpr OpenRange kEarly{1e-4F, 0.01F};  // s into the state
    constexpr float kLongestSwing = 0.004F;    // s from one extreme to the other
    constexpr double kLeastBackswing = 0.03;   // of the peak

    auto const& statistics = input.statistics;
    float const peak = peak_of(statistics);
    bool const is_spike = kPeak.holds(peak) && peak > kLeastCrestFactor * statistics.rms;
    // The product is negative only if the extremes lie on both sides of zero. With a maximum of
    // 100 A the bound is -300, so a minimum of -2 A is too small a backswing and one of -4 A is
    // enough.
    bool const swings = std::abs(statistics.maximum_time - statistics.minimum_time) < kLongestSwing &&
                        statistics.maximum * statistics.minimum < -kLeastBackswing * squared(peak);
    if (!(is_spike && swings && kEarly.holds(statistics.maximum_time) && kEarly.holds(statistics.minimum_time))) {
        return DetectorFlags::kNone;
    }
    QX_TRACE(2, "  Self-extinguishing fault detected (simple rules), channel %s, state %d\n",
             input.channel.label.c_str(), input.state + 1);
    return DetectorFlags::kSelfExtinguishingFault;
}

/// How the crests on one side of a waveform follow each other.
struct Crests {
    int count = 0;
    int invalid = 0;  ///< Not about one period after the one before.
    int decreases = 0;
    int increases = 0;

    [[nodiscard]] bool are_periodic() const {
        constexpr int kFewestCrests = 4;
        constexpr double kLeastValidShare = 0.65;
        // Of 10 crests at least 7 must be valid, since 6.5 is the bound. The first crest has no
        // predecessor and is never counted as invalid.
        return count >= kFewestCrests && count - invalid > kLeastValidShare * count;
    }
};

/// `sign` is 1 for the maxima and -1 for the minima.
Crests follow_crests(std::span<float const> x, float sign, double samples_per_cycle) {
    constexpr int kReach = 10;  // a crest is the extreme of this many samples on either side
    constexpr double kChange = 0.02;
    constexpr double kShortestPeriod = 0.7;  // cycles
    constexpr double kLongestPeriod = 1.3;
    auto const height = [&](int k) { return sign * x[k]; };
    auto const is_crest = [&](int k) {
        // The direct neighbours must be strictly lower, so a top of two equal samples is no crest;
        // farther samples may be as high.
        if (!(height(k) > height(k - 1) && height(k) > height(k + 1))) return false;
        for (int j = 2; j <= kReach; ++j) {
            if (height(k - j) > height(k) || height(k + j) > height(k)) return false;
        }
        return true;
    };
    int const shortest = nearest_count(kShortestPeriod * samples_per_cycle);
    int const longest = nearest_count(kLongestPeriod * samples_per_cycle);

    Crests crests;
    int previous = -1;
    // The loop keeps kReach samples free at both ends, because is_crest reads that far without
    // checking the bounds.
    for (int k = kReach; k + kReach < std::ssize(x); ++k) {
        if (!is_crest(k)) continue;
        if (crests.count++ > 0) {
            // At 20 samples a cycle, distances from 14 to 26 are valid. Heights are compared only
            // at a valid distance.
            if (k - previous < shortest || k - previous > longest) {
                ++crests.invalid;
            } else if (height(previous) > 0.0F) {
                // After a crest of 100, one of 97 is a decrease, one of 103 an increase, and one
                // of 99 neither. A crest that is not above zero is not counted as a decrease.
                if (height(k) > 0.0F && height(k) < (1.0 - kChange) * height(previous)) ++crests.decreases;
                if (height(k) > (1.0 + kChange) * height(previous)) ++crests.increases;
            }
        }
        // An invalid crest becomes the reference too, so one stray crest can spoil both the
        // distance before it and the one after it.
        previous = k;
    }
    return crests;
}

/// Nearly every crest is lower than the one before.
bool is_fading(int crests, int decreases, int increases) {
    constexpr int kFewestDecreases = 8;
    constexpr int kMostIncreases = 2;
    constexpr double kLeastShare = 0.8;
    // Of 20 crests, 16 must be decreases; with 10 or fewer, the fixed minimum of 8 decides.
    return decreases >= kFewestDecreases && decreases >= kLeastShare * crests && increases <= kMostIncreases;
}

/// A good part of the crests differ from the one before, some upward and some downward.
bool is_swinging(int crests, int decreases, int increases) {
    constexpr int kFewestEachWay = 6;
    constexpr double kLeastShare = 0.35;
    // Of 40 crests, 14 must differ, with at least 6 each way.
    return std::min(decreases, increases) >= kFewestEachWay && decreases + increases >= kLeastShare * crests;
}

DetectorFlags detect_modulation(DetectorInput const& input) {
    QX_TRACE(2, "  Analyzing the modulation\n");
    double const samples_per_cycle = 1.0 / (input.frequency * input.dt);
    Crests const maxima = follow_crests(input.window.of(input.channel), 1.0F, samples_per_cycle);
    Crests const minima = follow_crests(input.window.of(input.channel), -1.0F, samples_per_cycle);
    int const total = maxima.count + minima.count;
    int const decreases = maxima.decreases + minima.decreases;
    int const increases = maxima.increases + minima.increases;
    QX_TRACE(
        3, "    Maxima: count=%d, invalid=%d; Minima: count=%d, invalid=%d; Observation: decreases=%d, increases=%d\n",
        maxima.count, maxima.invalid, minima.count, minima.invalid, decreases, increases);
    // Both sides must repeat at about the fundamental period, or their changes in height say
    // nothing about modulation.
    if (!maxima.are_periodic() || !minima.are_periodic()) return DetectorFlags::kNone;

    // The two patterns exclude each other: fading allows 2 increases at most, swinging needs at
    // least 6.
    bool const fades = is_fading(total, decreases, increases);
    if (!fades && !is_swinging(total, decreases, increases)) return DetectorFlags::kNone;
    QX_TRACE(2, "    Modulation %s detected, channel %s, state %d\n", fades ? "decrease" : "swing",
             input.channel.label.c_str(), input.state + 1);
    return fades ? DetectorFlags::kModulationDecrease : DetectorFlags::kModulationSwing;
}

}  // namespace

SignalStatistics pst_signal_statistics(double dt, std::span<float const> x) {
    if (x.size() <= 2) return {};
    std::size_t highest = 1;
    std::size_t lowest = 1;
    double sum_of_squares = 0.0;
    // Both ends are skipped, hence the divisor of size - 2 below. Of equal extremes the earliest
    // is kept, and the times count from x[0].
    for (std::size_t k = 1; k + 1 < x.size(); ++k) {
        if (x[k] > x[highest]) highest = k;
        if (x[k] < x[lowest]) lowest = k;
        sum_of_squares += squared(x[k]);
    }
    return {.valid = true,
            .maximum = x[highest],
            .maximum_time = static_cast<double>(highest) * dt,
            .minimum = x[lowest],
            .minimum_time = static_cast<double>(lowest) * dt,
            .rms = static_cast<float>(std::sqrt(sum_of_squares / static_cast<double>(x.size() - 2)))};
}

Status pst_run_detectors(DetectorSetup& setup, DetectorInput const& input, DetectorFlags& flags) {
    QX_TRACE(4, "Running detectors, channel %s, state %d\n", input.channel.label.c_str(), input.state + 1);
    flags = DetectorFlags::kNone;
    // Reads flags by reference, so the first detection switches off all the detectors after it.
    auto const is_wanted = [&](DetectorFlags detection) {
        return flags == DetectorFlags::kNone && has_any(setup.enabled, detection);
    };
    if (is_wanted(DetectorFlags::kAdcRange)) flags = detect_adc_range(input);
    // The ADC check above needs no shape and so runs for the shortest states too.
    if (input.window.length <= kTooFewSamples) return kOk;

    if (input.channel.is_current() && !setup.model_signal_path.empty()) {
        if (is_wanted(DetectorFlags::kHighResistanceFault) && is_low_current(input.statistics)) {
            // When this fails, flags is still kNone, because is_wanted has just required it.
            if (Status const status = load_inception_model(setup); status != kOk) return status;
            if (setup.inception_model) flags = detect_inception(*setup.inception_model, input);
        }
        if (is_wanted(DetectorFlags::kSelfExtinguishingFault)) flags = detect_self_extinguishing(input);
    }
    if (is_wanted(DetectorFlags::kModulation)) flags = detect_modulation(input);
    return kOk;
}

}  // namespace qxeva
