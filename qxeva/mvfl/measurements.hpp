// What the locators read from the element model.
#pragma once

#include <array>
#include <optional>

#include "elements/element_model.hpp"
#include "mvfl/uniform_line.hpp"

namespace qxeva {

/// The detector flags, as a whole, of a phasor that is not to be trusted.
inline constexpr DetectorFlags kDoubtfulPhasor = DetectorFlags::kAdcSaturation;

/// The three phase voltages and currents of a state; nothing unless all six are there.
inline std::optional<LinePoint> measured_phasors(ComponentList const& list) {
    auto const voltages = component_get_phasors(list, ComponentKind::kVoltage);
    auto const currents = component_get_phasors(list, ComponentKind::kCurrent);
    if (!voltages || !currents) return std::nullopt;
    return LinePoint{*voltages, *currents};
}

/// The main phasors of L1, L2 and L3 with their origins and errors; nothing unless all three are there.
inline std::optional<std::array<Component, 3>> phase_components(ComponentList const& list, ComponentKind kind) {
    std::array<Component, 3> components;
    for (ComponentPhase const phase : kPhases) {
        Component const* const found = component_find(list, kind, phase);
        if (!found) return std::nullopt;
        components[phase_index(phase)] = *found;
    }
    return components;
}

/// The measurements of the state before a fault state; none when it has no such state.
inline ComponentList const& prefault_components(EvaFeeder const& feeder, StateIndex fault_state) {
    static ComponentList const kNoMeasurements;
    StateIndex const prefault = feeder.states[fault_state].result.prefault_state;
    return prefault >= 0 ? feeder.states[prefault].components : kNoMeasurements;
}

}  // namespace qxeva
