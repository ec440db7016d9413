/*
 * Looks up phasors and errors in a component list by kind and phase. Every Measurements reader
 * ends in one of two private lookups, which post a message with the reader's status code and the
 * tag when nothing is found. A phasor then becomes zero so that the calculation can go on, while
 * an error stays empty and leaves the decision to the caller. The two free functions at the end
 * query the list directly and post nothing.
 */
#include "eva_algorithms/measurements.hpp"

#include "elements/loop_quantities.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

using enum ComponentPhase;

Status missing_voltage_code(ComponentPhase phase) {
    switch (phase) {
        case kL1: return kVoltageL1Missing;
        case kL2: return kVoltageL2Missing;
        case kL3: return kVoltageL3Missing;
        case kL1L2: return kVoltageL1L2Missing;
        case kL2L3: return kVoltageL2L3Missing;
        case kL3L1: return kVoltageL3L1Missing;
        default: return kNeutralVoltageMissing;
    }
}

// Everything but the three phases is reported as the neutral current, so a phase-to-phase value
// would get that code too.
Status missing_current_code(ComponentPhase phase) {
    switch (phase) {
        case kL1: return kCurrentL1Missing;
        case kL2: return kCurrentL2Missing;
        case kL3: return kCurrentL3Missing;
        default: return kNeutralCurrentMissing;
    }
}

}  // namespace

Complex Measurements::voltage(ComponentPhase phase) const {
    return phasor(ComponentKind::kVoltage, phase, missing_voltage_code(phase));
}

Complex Measurements::current(ComponentPhase phase) const {
    return phasor(ComponentKind::kCurrent, phase, missing_current_code(phase));
}

// Braces evaluate from left to right, so messages for absent voltages come in the order L1, L2,
// L3.
CVec3 Measurements::phase_voltages() const { return {voltage(kL1), voltage(kL2), voltage(kL3)}; }

CVec3 Measurements::line_voltages() const { return {voltage(kL1L2), voltage(kL2L3), voltage(kL3L1)}; }

CVec3 Measurements::phase_currents() const { return {current(kL1), current(kL2), current(kL3)}; }

// Same lookup as voltage(), but one status code covers whichever phase is absent.
Complex Measurements::row_voltage(ComponentPhase phase) const {
    return phasor(ComponentKind::kVoltage, phase, kPhaseVoltageMissing);
}

Complex Measurements::row_current(ComponentPhase phase) const {
    return phasor(ComponentKind::kCurrent, phase, kPhaseCurrentMissing);
}

// The order is both voltages, then both currents, leading phase first; callers must unpack it that
// way.
std::array<Complex, 4> Measurements::phase_loop_phasors(FaultLoop loop) const {
    ComponentPhase const a = first_phase(loop);
    ComponentPhase const b = next_phase(a);
    return {row_voltage(a), row_voltage(b), row_current(a), row_current(b)};
}

Complex Measurements::residual_current() const {
    return phasor(ComponentKind::kCurrent, kNeutral, kResidualCurrentMissing);
}

std::optional<float> Measurements::voltage_error(ComponentPhase phase) const {
    return error(ComponentKind::kVoltage, phase,
                 phase == kNeutral ? kNeutralVoltageErrorMissing : kPhaseVoltageErrorMissing);
}

std::optional<float> Measurements::current_error(ComponentPhase phase) const {
    return error(ComponentKind::kCurrent, phase,
                 phase == kNeutral ? kNeutralCurrentErrorMissing : kPhaseCurrentErrorMissing);
}

Complex Measurements::phasor(ComponentKind kind, ComponentPhase phase, Status if_missing) const {
    auto const found = component_get_phasor(list_, kind, phase);
    if (!found) msg_number(if_missing, MsgLevel::kUnspecified, tag_);
    // A zero from here may be a measured zero or an absent phasor; only the message tells which.
    return found.value_or(Complex{});
}

std::optional<float> Measurements::error(ComponentKind kind, ComponentPhase phase, Status if_missing) const {
    auto const found = component_get_variance(list_, kind, phase);
    if (!found) msg_number(if_missing, MsgLevel::kUnspecified, tag_);
    // Stays empty rather than zero, which would pass for a perfectly exact measurement.
    return found;
}

// Absence is an ordinary answer here, so it is returned without a message and remains distinct
// from 0 A.
std::optional<double> optional_current_rms(ComponentList const& list, ComponentPhase phase) {
    auto const current = component_get_phasor(list, ComponentKind::kCurrent, phase);
    return current ? std::optional{rms_of(*current)} : std::nullopt;
}

CVec3 rms_sequence_components(CVec3 const& phases, ComponentList const& list, ComponentKind kind) {
    CVec3 sequence = kPeakToRms * symmetrical_components(phases);
    if (auto const neutral = component_get_phasor(list, kind, kNeutral)) {
        // A listed neutral replaces the zero sequence computed from the phases; without one the
        // computed value stands. The constant alone converts it, as the scaling above touched only
        // the computed components.
        sequence[kZeroSequence] = *neutral * kNeutralToZeroSequence;
    }
    return sequence;
}

}  // namespace qxeva
