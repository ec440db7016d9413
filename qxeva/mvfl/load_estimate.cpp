/*
 * Estimates the load current from the currents during a fault and stores it in the feeder's first
 * cleared, sound state, which then serves as the prefault state. Healthy phases keep their own
 * phasor, and faulted ones are derived from healthy ones as if the load were balanced. Nothing is
 * written until the fault currents, the fault shape and the target state have been found.
 */
#include <algorithm>
#include <array>

#include "frame/messages.hpp"
#include "mvfl/fault_shape.hpp"
#include "mvfl/measurements.hpp"
#include "mvfl/mvfl.hpp"

namespace qxeva {
namespace {

using PhaseCurrents = std::array<Component, 3>;

struct LoadCurrent {
    Complex phasor{};
    float uncertainty = 0.0F;
    DetectorFlags detector_flags{};
};

std::optional<PhaseCurrents> currents_or_traced(FeederState const& state) {
    auto const currents = phase_components(state.components, ComponentKind::kCurrent);
    if (!currents) trace_printf(true, "impossible to get the component of the fault current\n");
    return currents;
}

/// What `phase` carries in a balanced load of which the phase `known` is measured.
LoadCurrent as_seen_from(PhaseCurrents const& currents, std::size_t known, std::size_t phase) {
    // In a balanced load L2 is a² times L1, and L3 is a times L1. For L1 seen from L3 the index is
    // (2 + 3 - 0) % 3 = 2, and a times a² gives L1 back. Adding 3 keeps the unsigned difference
    // from wrapping below zero.
    constexpr CVec3 kTurns{kComplexOne, kOperatorA, kOperatorA2};
    Component const& source = currents[known];
    return {source.phasor() * kTurns[(known + 3 - phase) % 3], source.uncertainty, source.detector_flags};
}

LoadCurrent mean_of(LoadCurrent const& a, LoadCurrent const& b) {
    // One flagged source is enough to make the mean doubtful; its own flags are not passed on.
    bool const clean = a.detector_flags == DetectorFlags{} && b.detector_flags == DetectorFlags{};
    return {0.5 * (a.phasor + b.phasor), 0.5F * (a.uncertainty + b.uncertainty),
            clean ? DetectorFlags{} : kDoubtfulPhasor};
}

LoadCurrent estimate_phase(PhaseCurrents const& currents, FaultShape const& shape, std::size_t phase,
                           float nominal_current) {
    if (!shape.is_faulted(phase)) return as_seen_from(currents, phase, phase);
    // No healthy phase is left to derive from, so the estimate is zero, with the whole nominal
    // current as its uncertainty.
    if (shape.family == FaultFamily::kThreePhase) return {{}, nominal_current, {}};

    // The third phase is healthy in all families that get here. The second is healthy only with
    // one phase to earth, where both views are averaged.
    LoadCurrent const from_third = as_seen_from(currents, shape.third(), phase);
    if (shape.family != FaultFamily::kPhaseToEarth) return from_third;
    return mean_of(from_third, as_seen_from(currents, shape.second(), phase));
}

}  // namespace

bool mvfl_estimate_load_current(EvaFeeder& feeder, StateIndex state) {
    FeederState& fault_state = feeder.states[state];
    auto const currents = currents_or_traced(fault_state);
    if (!currents) return false;
    if (std::ranges::any_of(*currents, [](Component const& current) {
            return has_any(current.origin, ComponentOrigin::kByModel | ComponentOrigin::kGuess);
        })) {
        trace_printf(true,
                     "Too dangerous to estimate the load current from the current during the fault when neither direct "
                     "measurements nor prefault data are available !");
    }

    FaultShape const* const shape = fault_shape_of(fault_state.result.ps_fault_type);
    auto const cleared = std::ranges::find(feeder.states, FeederStateCode::kClearedSound, &FeederState::state_code);
    // The target state must already hold its three currents, as the loop below overwrites
    // components and creates none.
    if (!shape || cleared == feeder.states.end() || !currents_or_traced(*cleared)) return false;

    for (ComponentPhase const phase : kPhases) {
        LoadCurrent const estimate = estimate_phase(*currents, *shape, phase_index(phase), feeder.nominal_current);
        Component& component = *component_find(cleared->components, ComponentKind::kCurrent, phase);
        component.origin = ComponentOrigin::kGuess;
        component.set_phasor(estimate.phasor);
        component.uncertainty = estimate.uncertainty;
        component.detector_flags = estimate.detector_flags;
    }
    fault_state.result.prefault_valid = true;
    fault_state.result.prefault_state = static_cast<StateIndex>(cleared - feeder.states.begin());
    return true;
}

}  // namespace qxeva
