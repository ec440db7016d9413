#include "elements/dead_channels.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qxeva {
namespace {

// Shares of the nominal values.
constexpr double kNilRatio = 0.005;
constexpr double kLeastLoadRatio = 0.02;
constexpr double kDisplacedVoltageRatio = 1.3;

/// The largest residual current of plain load, as a share of the smallest phase current.
constexpr double kLoadResidualRatio = 0.25;

double rms_in(FeederState const& state, ComponentKind kind, ComponentPhase phase) {
    return rms_of(component_get_phasor(state.components, kind, phase).value_or(Complex{}));
}

/// Whether a channel that measures the phase carries a signal in a state of its record: one whose RMS and whose swing
/// both reach `least`, so that neither a constant offset nor a lone spike counts. A phasor tells less, as its window
/// may end before the signal begins, and one that a check took out of the state gives nothing at all.
bool signal_in_any_state(EvaFeeder const& feeder, ComponentKind kind, ComponentPhase phase, double least) {
    constexpr double kSwingPerRms = 2.0 * std::numbers::sqrt2;  // of a sinusoid, from its lowest to its highest value
    auto const live = [&](ChannelStateSummary const& summary) {
        return summary.stat_valid && summary.stat_rms >= least &&
               summary.stat_max - summary.stat_min >= kSwingPerRms * least;
    };
    return std::ranges::any_of(feeder.states, [&](FeederState const& state) {
        return std::ranges::any_of(state.components.components, [&](Component const& component) {
            return component.kind == kind && component.phase == phase && component.channel != nullptr &&
                   std::ranges::any_of(component.channel->state_summaries, live);
        });
    });
}

/// Nil in every state in its phasors and in the signal that they were fitted on.
bool is_always_nil(EvaFeeder const& feeder, ComponentKind kind, ComponentPhase phase, double nominal) {
    auto const measured = [&](FeederState const& state) {
        return has_any(state.components.mask, channel_bit(kind, phase));
    };
    auto const nil = [&](FeederState const& state) { return rms_in(state, kind, phase) < kNilRatio * nominal; };
    return std::ranges::any_of(feeder.states, measured) && std::ranges::all_of(feeder.states, nil) &&
           !signal_in_any_state(feeder, kind, phase, kNilRatio * nominal);
}

bool carries_plain_load(EvaFeeder const& feeder, FeederState const& state) {
    auto const currents = component_get_phasors(state.components, ComponentKind::kCurrent);
    if (!currents) return false;
    auto const& [a, b, c] = *currents;
    auto const [least, most] = std::minmax({rms_of(a), rms_of(b), rms_of(c)});
    return least > kLeastLoadRatio * feeder.nominal_current && most <= feeder.max_load_current &&
           rms_of(a + b + c) < kLoadResidualRatio * least;
}

/// A line that is open at its far end draws a charging current, but no active power.
bool passes_active_power(EvaFeeder const& feeder, FeederState const& state, ComponentPhase phase) {
    Complex const v = component_get_phasor(state.components, ComponentKind::kVoltage, phase).value_or(Complex{});
    Complex const i = component_get_phasor(state.components, ComponentKind::kCurrent, phase).value_or(Complex{});
    double const power = (v.re * i.re + v.im * i.im) / 2;
    return std::abs(power) > kLeastLoadRatio * feeder.nominal_current * feeder.phase_voltage();
}

/// With an unearthed neutral, load flows on through an earth fault, which raises the sound phases.
bool has_displaced_neutral(EvaFeeder const& feeder, FeederState const& state) {
    return std::ranges::any_of(kPhases, [&](ComponentPhase phase) {
        return rms_in(state, ComponentKind::kVoltage, phase) > kDisplacedVoltageRatio * feeder.phase_voltage();
    });
}

}  // namespace

bool has_dead_voltage(EvaFeeder const& feeder, ComponentPhase phase) {
    return feeder.states.size() > 1 && is_always_nil(feeder, ComponentKind::kVoltage, phase, feeder.phase_voltage()) &&
           std::ranges::any_of(feeder.states, [&](FeederState const& state) {
               return carries_plain_load(feeder, state) && !has_displaced_neutral(feeder, state);
           });
}

bool has_dead_current(EvaFeeder const& feeder, EvaFeeder const& other_end, ComponentPhase phase) {
    return feeder.topo_loads.empty() && is_always_nil(feeder, ComponentKind::kCurrent, phase, feeder.nominal_current) &&
           std::ranges::any_of(other_end.states, [&](FeederState const& state) {
               return carries_plain_load(other_end, state) && passes_active_power(other_end, state, phase);
           });
}

bool has_flat_current(EvaFeeder const& feeder, ComponentPhase phase) {
    double const nominal = feeder.nominal_current;
    return is_always_nil(feeder, ComponentKind::kCurrent, phase, nominal) &&
           std::ranges::any_of(feeder.states, [&](FeederState const& state) {
               return std::ranges::any_of(kPhases, [&](ComponentPhase other) {
                   return other != phase && rms_in(state, ComponentKind::kCurrent, other) > kLeastLoadRatio * nominal;
               });
           });
}

}  // namespace qxeva
