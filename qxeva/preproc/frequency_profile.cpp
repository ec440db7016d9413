/*
 * Gives each record state a frequency at its start and at its end. estimate_state averages what
 * the usable voltage channels show and limits the rate of change; where it has nothing to go by,
 * it returns zeros, which mark a hole. Once the states have been estimated, the holes at the ends
 * of the profile are filled, then those in between, and at last the values on both sides of each
 * state boundary are made equal. The steps share the profile vector, whose index is that of the
 * record state.
 */
#include "preproc/frequency_profile.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "frame/messages.hpp"
#include "frame/translation.hpp"
#include "numerics/angles.hpp"
#include "preproc/estimation/phase_profile.hpp"
#include "preproc/estimation/phasor_estimation.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

constexpr float kShortestState = 0.1F;     // s
constexpr double kVoltageTolerance = 0.2;  // of the nominal voltage
constexpr double kLargestScatter = 0.02;   // of the frequency
constexpr double kFastestChange = 5.0;     // Hz/s

/// A state without an estimate.
bool is_hole(StateFrequency const& state) { return state.f_ini == 0.0F; }

/// What the channel shows on a sound network, if it is a voltage from which the frequency is taken.
std::optional<double> nominal_level(AnalogChannel const& channel) {
    auto const* node = measured_station_node(channel);
    if (!channel.is_voltage() || node == nullptr) return std::nullopt;
    // The range test and the division below rely on the order of the enumerators: phase-to-ground
    // values come before phase-to-phase ones. With a nominal voltage of 110, a phase is expected
    // at 63.5 and a pair of phases at 110.
    if (channel.phase < PsdPhase::kL1Ground || channel.phase > PsdPhase::kL3L1) return std::nullopt;
    return node->network->nominal_voltage / (channel.phase < PsdPhase::kL1L2 ? kSqrt3 : 1.0);
}

// An empty span would give 0/0. The minimum duration that estimate_state demands keeps such a
// window from getting here.
double rms_of(std::span<float const> x) {
    double sum = 0.0;
    for (float const value : x) sum += squared(value);
    return std::sqrt(sum / static_cast<double>(x.size()));
}

std::vector<FrequencyRamp> estimates_of_channels(FrequencyInputs const& inputs, int state, SampleWindow steady,
                                                 LsqFilterCache& filters) {
    std::vector<FrequencyRamp> ramps;
    for (int i = 0; i < std::ssize(inputs.channels); ++i) {
        AnalogChannel const& channel = *inputs.channels[i].channel;
        auto const nominal = nominal_level(channel);
        if (!nominal) continue;
        double const level = channel.scale_factor * rms_of(steady.of(channel));
        // The band is relative to the expected level: for 63.5 it reaches from 50.8 to 76.2.
        auto const near = [&](double expected) { return std::abs(level - expected) <= kVoltageTolerance * expected; };
        // Before the fault, a network described with the value of one phase shows sqrt 3 times that on each phase:
        // its signals are as good for the frequency, and the answer's note says what was described.
        if (!near(*nominal) && !(state == 0 && near(*nominal * kSqrt3))) {
            QX_TRACE(4, "  Ach#%d (%s) discarded for frequency estimation: rms=%lg, nominal=%lg\n", i + 1,
                     channel.label.c_str(), level, *nominal);
            continue;
        }
        // The channel number shown counts the estimates obtained so far plus one, not the position
        // in the record, so it stays the same after a channel that gave no estimate.
        msg_progress(transl_sprintf("{|Processing record|}%s\n{|Frequency estimation|}\n{|State %d of %d, channel %d|}",
                                    inputs.record_name.c_str(), state + 1, static_cast<int>(inputs.states.size()),
                                    static_cast<int>(ramps.size()) + 1));
        std::optional<FrequencyRamp> ramp;
        Status const status = pst_phase_profile(steady.of(channel), inputs.dt, inputs.nominal_frequency, filters, ramp);
        // Written as a negated comparison so that NaN is rejected too. A zero must not pass
        // either, because a start frequency of 0 means a hole.
        if (status != kOk || !ramp || !(ramp->initial > 0.0 && ramp->final > 0.0)) continue;
        QX_TRACE(3, "  Ach#%d (%s) -> %.4lf-%.4lf (%.4lf) Hz\n", i + 1, channel.label.c_str(), ramp->initial,
                 ramp->final, (ramp->initial + ramp->final) / 2.0);
        ramps.push_back(*ramp);
    }
    return ramps;
}

struct Scatter {
    double mean = 0.0;
    double deviation = 0.0;

    // The member pointer chooses which end of the ramps is examined. The mean must be complete
    // before the second loop uses it. The division is by the count itself, so a single channel has
    // deviation 0 and is not wide; an empty list is ruled out by the caller.
    Scatter(std::span<FrequencyRamp const> ramps, double FrequencyRamp::*end) {
        auto const count = static_cast<double>(ramps.size());
        for (auto const& ramp : ramps) mean += ramp.*end / count;
        for (auto const& ramp : ramps) deviation += squared(ramp.*end - mean) / count;
        deviation = std::sqrt(deviation);
    }

    [[nodiscard]] bool is_wide() const { return deviation > kLargestScatter * mean; }
};

StateFrequency limit_rate_of_change(double initial, double final, double duration) {
    double const centre = (initial + final) / 2.0;
    double half_change = (final - initial) / 2.0;
    if (double const rate = (final - initial) / duration; std::abs(rate) > kFastestChange) {
        QX_TRACE(3, "  High acceleration (%g Hz/s), frequencies corrected\n", rate);
        half_change *= kFastestChange / std::abs(rate);
    }
    return {static_cast<float>(centre - half_change), static_cast<float>(centre + half_change)};
}

StateFrequency estimate_state(FrequencyInputs const& inputs, int state, LsqFilterCache& filters) {
    auto const& [first, last, spread] = inputs.states[state];
    // The first `spread` samples of the state are left out of the estimate, and the duration
    // checked below is that of the remainder.
    SampleWindow const steady = SampleWindow::from_to(first + spread, last);
    double const duration = steady.length * inputs.dt;
    QX_TRACE(3, "Frequency estimation, record state #%d (%g ms)\n", state + 1, 1000.0 * duration);
    if (duration < kShortestState) {
        QX_TRACE(3, "  Skipped, state is too short\n");
        // The default value has f_ini 0, which is_hole recognises; the filling steps replace it
        // later.
        return {};
    }
    std::vector<FrequencyRamp> const ramps = estimates_of_channels(inputs, state, steady, filters);
    if (ramps.empty()) {
        QX_TRACE(3, "  No estimate\n");
        return {};
    }
    Scatter const initial{ramps, &FrequencyRamp::initial};
    Scatter const final{ramps, &FrequencyRamp::final};
    QX_TRACE(3, "  %zu voltage channels -> f_ini=%.4f Hz, std=%.6f - f_fin=%.4f Hz, std=%.6f\n", ramps.size(),
             initial.mean, initial.deviation, final.mean, final.deviation);
    // A wide scatter only posts a message. The means are used all the same.
    if (initial.is_wide() || final.is_wide()) {
        msg_number_printf(kFrequenciesScatter, MsgLevel::kUnspecified, "State %d, %zu channels", state + 1,
                          ramps.size());
    }
    return limit_rate_of_change(initial.mean, final.mean, duration);
}

/// Holes at either end continue the nearest estimate.
void fill_outer_holes(std::vector<StateFrequency>& profile, float nominal_frequency) {
    auto const first = std::ranges::find_if_not(profile, is_hole);
    if (first != profile.begin()) {
        // When no state has an estimate, `first` is the end of the profile and must not be
        // dereferenced; the whole profile then takes the nominal frequency.
        float const frequency = first == profile.end() ? nominal_frequency : first->f_ini;
        std::fill(profile.begin(), first, StateFrequency{frequency, frequency});
        QX_TRACE(3, "Filling holes, states 1->%td\n", first - profile.begin());
    }
    auto const last = std::find_if_not(profile.rbegin(), profile.rend(), is_hole);
    // Leading holes take the start value of the first estimate, trailing ones the end value of the
    // last. With four states and an estimate only in the second, state 1 gets its f_ini and states
    // 3 and 4 its f_fin.
    if (last != profile.rbegin() && last != profile.rend()) {
        std::fill(profile.rbegin(), last, StateFrequency{last->f_fin, last->f_fin});
        QX_TRACE(3, "Filling holes, states %td->%zu\n", profile.rend() - last + 1, profile.size());
    }
}

/// Holes between estimates lie on the straight line between them.
void fill_inner_holes(std::vector<StateFrequency>& profile, std::span<SampleState const> states) {
    // Needs fill_outer_holes first, so that an estimate exists on either side. Writing the bound
    // as s + 1 < size also keeps an empty profile from wrapping around below zero.
    for (std::size_t s = 1; s + 1 < profile.size(); ++s) {
        if (!is_hole(profile[s])) continue;
        std::size_t next = s + 1;
        while (next + 1 < profile.size() && is_hole(profile[next])) ++next;
        auto const at = [&](int sample) {
            // Going from left to right, state s - 1 is already filled, so consecutive holes
            // continue along the same line. From 50.0 Hz at sample 1000 to 50.4 Hz at sample 1400,
            // a hole covering 1001 to 1399 gets 50.001 and 50.399 Hz.
            return InterpolateLinear(states[s - 1].last_sample, profile[s - 1].f_fin, states[next].first_sample,
                                     profile[next].f_ini, sample);
        };
        QX_TRACE(3, "Filling hole, state %zu\n", s + 1);
        profile[s] = {at(states[s].first_sample), at(states[s].last_sample)};
    }
}

/// Where two states meet, the longer one has the greater say.
void join_states(std::vector<StateFrequency>& profile, std::span<SampleState const> states) {
    constexpr double kSame = 1e-6;
    for (std::size_t s = 0; s + 1 < profile.size(); ++s) {
        float& before = profile[s].f_fin;
        float& after = profile[s + 1].f_ini;
        if (std::abs(before - after) <= kSame) continue;
        double const weight_before = states[s].length();
        double const weight_after = states[s + 1].length();
        // Both sides receive the same value, weighted by length: 50.0 Hz over 100 samples and 50.4
        // Hz over 300 meet at 50.3 Hz. Each boundary touches only its own two values, so the order
        // of the boundaries does not matter.
        before = after =
            static_cast<float>((weight_before * before + weight_after * after) / (weight_before + weight_after));
    }
}

void trace_profile(std::span<StateFrequency const> profile) {
    QX_TRACE(2, "Estimated frequency profile:\n");
    QX_TRACE(2, "State f_ini   f_fin   f_avg    [Hz]\n");
    for (std::size_t s = 0; s < profile.size(); ++s) {
        QX_TRACE(2, "%5zu %7.4f %7.4f %7.4f\n", s + 1, profile[s].f_ini, profile[s].f_fin, profile[s].f_avg());
    }
    QX_TRACE(2, "\n");
}

}  // namespace

// Equal abscissae would divide by zero, hence the test. An `x` outside the two points is
// extrapolated, not clamped.
float InterpolateLinear(double xa, float ya, double xb, float yb, double x) {
    return xb == xa ? ya : ya + static_cast<float>((x - xa) * (yb - ya) / (xb - xa));
}

std::vector<StateFrequency> EstimateFrequencyProfile(FrequencyInputs const& inputs, LsqFilterCache& filters) {
    MessageContext const context{"Frequency"};
    QX_TRACE(1, "Computing a frequency profile using %zu analog channels and considering %zu system states\n",
             inputs.channels.size(), inputs.states.size());
    std::vector<StateFrequency> profile(inputs.states.size());
    // Filling has to wait until this loop is done, since a hole may depend on estimates on both
    // sides of it.
    for (int state = 0; state < std::ssize(profile); ++state) profile[state] = estimate_state(inputs, state, filters);
    fill_outer_holes(profile, inputs.nominal_frequency);
    fill_inner_holes(profile, inputs.states);
    join_states(profile, inputs.states);
    trace_profile(profile);
    return profile;
}

}  // namespace qxeva
