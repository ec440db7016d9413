/*
 * Builds the states of a feeder and its busbar directly from phasors. `add_state` passes RMS
 * values through `add_three_phase` to `add_phasor`, which stores peak values, and it extends the
 * system, busbar and feeder lists together so that one index fits all three. States must exist
 * before `add_contact`, which ends the contact with the last of them.
 */
#include "support/element_bench.hpp"

namespace qxeva::test {

Complex phasor(double modulus, double degrees) { return Complex::polar(modulus, to_radians(degrees)); }

CVec3 balanced(double modulus, double degrees) { return to_phases({Complex{}, phasor(modulus, degrees), Complex{}}); }

void add_phasor(ComponentList& list, ComponentKind kind, ComponentPhase phase, Complex rms) {
    constexpr double kRelativeError = 0.005;
    Component component{.origin = ComponentOrigin::kPrivate, .kind = kind, .phase = phase};
    component.set_phasor(kSqrt2 * rms);
    // Relative to the stored peak value: 100 A RMS is kept as 141.4 A with an uncertainty of 0.71
    // A.
    component.uncertainty = static_cast<float>(kRelativeError * component.phasor().abs());
    add_one_component(list, component);
    component_mask_update(list);
}

void add_three_phase(ComponentList& list, ComponentKind kind, CVec3 const& rms) {
    for (std::size_t i = 0; i < 3; ++i) {
        add_phasor(list, kind, kPhases[i], rms[i]);
        // The index wraps, which gives L1-L2, L2-L3 and L3-L1.
        if (kind == ComponentKind::kVoltage) add_phasor(list, kind, kPhasePairs[i], rms[i] - rms[(i + 1) % 3]);
    }
    add_phasor(list, kind, ComponentPhase::kNeutral, -CVec3Sum(rms));
}

ElementBench::ElementBench(PsdFeederType type, float nominal_voltage, GroundingMode grounding) {
    feeder.name = "Line";
    busbar.name = "Busbar";
    feeder.head = {PsdObjectType::kFeeder, 1};
    busbar.head = {PsdObjectType::kBusbar, 2};
    feeder.nominal_frequency = busbar.nominal_frequency = 50;
    feeder.nominal_voltage = busbar.nominal_voltage = nominal_voltage;
    feeder.grounding_mode = busbar.grounding_mode = grounding;
    feeder.role = classify_feeder(type).role;
    feeder.kind = classify_feeder(type).kind;
    feeder.nominal_current = feeder.max_load_current = 1000;
    // Computed once, from the default options: changing a ratio or the nominal current later
    // leaves both thresholds as they are.
    feeder.weak_overcurrent = options.eva.WeakOvercurrentRatio * feeder.nominal_current;
    feeder.strong_overcurrent = options.eva.StrongOvercurrentRatio * feeder.nominal_current;
    if (!feeder.is_line()) return;
    feeder.length = 100;
    feeder.fault_location_range = 120;
    feeder.r1 = 3;
    feeder.x1 = 30;
    feeder.r0 = 30;
    feeder.x0 = 100;
}

StateIndex ElementBench::add_state(Terminal const& terminal, double duration) {
    auto& states = preprocessed.system_states;
    // States follow each other without a gap, the first from 0.
    double const start = states.empty() ? 0 : states.back().t2;
    states.push_back({start, start + duration, feeder.nominal_frequency, feeder.nominal_frequency});
    ComponentList& voltages = busbar.states.emplace_back().components;
    add_three_phase(voltages, ComponentKind::kVoltage, terminal.voltages);
    // Copied before the currents are added, so the busbar holds voltages only.
    feeder.states.emplace_back().components = voltages;
    add_three_phase(feeder.states.back().components, ComponentKind::kCurrent, terminal.currents);
    return context.state_count() - 1;
}

BinaryChannel& ElementBench::add_contact(PsdBinarySignal signal, PsdPhase phase, bool initial,
                                         std::vector<double> edges) {
    std::vector<double> ends = std::move(edges);
    ends.push_back(preprocessed.system_states.back().t2);
    std::vector<BinaryChange> changes;
    double start = 0;
    for (double const end : ends) {
        // The value flips with each interval. With `initial` false, an edge at 0.03 s and the end
        // at 0.1 s, this gives 0 for 0.03 s, then 1 for 0.07 s.
        changes.push_back({start, end - start, static_cast<std::uint8_t>(initial == (changes.size() % 2 == 0))});
        start = end;
    }
    // A growing deque leaves its elements in place, so the pointers in feeder and busbar stay
    // valid.
    BinaryChannel& contact = contacts.emplace_back();
    contact.information_code = signal;
    contact.phase = phase;
    contact.changes = std::move(changes);
    feeder.binary_channels.push_back(&contact);
    busbar.binary_channels.push_back(&contact);
    return contact;
}

}  // namespace qxeva::test
