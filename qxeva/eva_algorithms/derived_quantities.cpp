/*
 * Turns the measured phasors of one feeder state into symmetrical components, residual quantities,
 * expected residual currents, power and loop impedances, and stores them in the state's result.
 * Later steps read what earlier ones stored: the expected residual currents need the residual
 * voltage, and the power change needs the power of this state and of the one before. Most values
 * carry an uncertainty that grows with each input they are built from. A step that lacks an input
 * traces the reason and leaves its result unwritten.
 */
#include "eva_algorithms/derived_quantities.hpp"

#include <algorithm>
#include <cmath>

#include "elements/loop_quantities.hpp"
#include "eva_algorithms/row_support.hpp"

namespace qxeva {
namespace {

/// The relative error that an angle error of 7.2 degrees causes.
constexpr double kAngleErrorShare = 0.12533;

/// +3 V0 or +3 I0 in RMS from the peak neutral quantity.
UncertainPhasor residual_of(Complex neutral, float error) {
    // The minus reverses the sign of the neutral phasor; the error is a magnitude, so it is only
    // scaled.
    return {neutral * -kPeakToRms, static_cast<float>(error * kPeakToRms)};
}

// A phase without a measured voltage counts as normal, so missing channels do not rule a state
// out. For a phase voltage of 100 kV RMS, the peak must lie within 21.2 kV of 141.4 kV.
bool phase_voltages_normal(ComponentList const& list, double phase_voltage) {
    constexpr double kNormalBand = 0.15;
    double const nominal = phase_voltage * kRmsToPeak;
    return std::ranges::all_of(kPhases, [&](ComponentPhase phase) {
        auto const voltage = component_get_phasor(list, ComponentKind::kVoltage, phase);
        return !voltage || std::abs(voltage->abs() - nominal) <= kNormalBand * nominal;
    });
}

/// The smallest residual voltage of the states that look sound.
std::optional<StandingOffset> find_standing_offset(EvaFeeder const& feeder) {
    constexpr double kLargestOffsetRatio = 0.105;
    std::optional<StandingOffset> best;
    // Starting at the limit makes one comparison do both jobs: it rejects large residuals and
    // finds the smallest. With a phase voltage of 63.5 kV, a 3 V0 of 6.67 kV or more is never
    // taken as an offset.
    double smallest = kLargestOffsetRatio * feeder.phase_voltage();
    for (StateIndex state = 0; state < std::ssize(feeder.states); ++state) {
        ComponentList const& list = feeder.states[state].components;
        Component const* neutral = component_find(list, ComponentKind::kVoltage, ComponentPhase::kNeutral);
        if (!neutral) continue;
        UncertainPhasor const residual = residual_of(neutral->phasor(), neutral->uncertainty);
        // The comparison is strict, so the earliest of equally small states is kept.
        if (residual.value.abs() < smallest && phase_voltages_normal(list, feeder.phase_voltage())) {
            smallest = residual.value.abs();
            best = {residual, state};
        }
    }
    return best;
}

/// The same for every state, so it is looked for again only when components have been added.
std::optional<StandingOffset> const& standing_offset(EvaFeeder& feeder) {
    std::size_t components = 0;
    for (FeederState const& state : feeder.states) components += state.components.components.size();
    // The total over all states serves as the sign of change. It is stored after a search without
    // success too, so a feeder with no usable offset is not searched again for each state.
    if (components != feeder.components_at_offset_search) {
        feeder.standing_offset = find_standing_offset(feeder);
        feeder.components_at_offset_search = components;
    }
    return feeder.standing_offset;
}

/// V0 in kV from 3 V0 in V.
double zero_sequence_kv(Complex residual_voltage) { return residual_voltage.abs() / 3000; }

void store_expected_current(FeederCall const& call, Complex current, double uncertainty) {
    // The share is the sine of 7.2 degrees. A current of 10 A that comes in with 0.5 A of
    // uncertainty is stored with 0.5 + 1.25 = 1.75 A.
    uncertainty += kAngleErrorShare * current.abs();
    call.result().expected_residual_current = {current, static_cast<float>(uncertainty)};
    trace_verdict(call.title, " %4.2f +/- %4.2f A, %3.1f\260\n", current.abs(), uncertainty, cplx_degrees(current));
}

// Returns the first obstacle found, so the order of the checks decides which reason is traced.
char const* load_admittance_status(EvaFeeder const& feeder, FeederState const& state) {
    constexpr double kNegligible = 1e-10;
    if (feeder.kind != FeederKind::kTransmission && feeder.kind != FeederKind::kDistribution) {
        return "SKIPPED (not a transmission or distribution feeder)";
    }
    // The flags are compared as a whole: a fault state that carries a further flag besides
    // kFaulted is not skipped here.
    if (state.state_code == FeederStateCode::kFault && state.state_flags == StateFlags::kFaulted) {
        return "SKIPPED (feeder is faulted)";
    }
    if (!state.result.sequence_voltages) return "FAILED (no symmetrical components of voltages)";
    if (!state.result.sequence_currents) return "FAILED (no symmetrical components of currents)";
    // This must come before the next check, which divides by the length.
    if (feeder.length < kNegligible) return "FAILED (zero length)";
    if (std::min(std::abs(feeder.y1), std::abs(feeder.y0)) / feeder.length < kNegligible) {
        return "FAILED (zero admittance)";
    }
    return "DONE";
}

// A failed calculation leaves the loop's entry as it was. feeder_fd_impedance treats an empty
// entry as a loop that cannot start.
void store_loop_impedance(FeederCall const& call, FaultLoop loop, std::optional<Complex> const& impedance) {
    if (!impedance) return trace_verdict(call.title, " FAILED\n");
    call.result().loop_impedances[loop_index(loop)] = impedance;
    trace_verdict(call.title, " R=%.3f  X=%.3f\n", impedance->re, impedance->im);
}

}  // namespace

void feeder_symmetrical_voltages(FeederCall const& call) {
    CVec3 const voltages = Measurements{call.components(), "F V1"}.phase_voltages();
    call.result().sequence_voltages = rms_sequence_components(voltages, call.components(), ComponentKind::kVoltage);
    trace_verdict(call.title, "DONE\n");
}

void feeder_symmetrical_currents(FeederCall const& call) {
    CVec3 const currents = Measurements{call.components(), "F I1"}.phase_currents();
    call.result().sequence_currents = rms_sequence_components(currents, call.components(), ComponentKind::kCurrent);
    trace_verdict(call.title, "DONE\n");
}

// Has to run before both expected-current steps and the residual overcurrent check, which read the
// stored voltage. Without a known error of the neutral voltage nothing is stored, and those steps
// then go without it.
void feeder_3v0(FeederCall const& call) {
    // Above this the offset no longer matters, and the voltages that caused it have changed.
    constexpr double kLargestCorrectedRatio = 0.6;
    Measurements const measured{call.components(), "F 3V0"};
    Complex const neutral = measured.voltage(ComponentPhase::kNeutral);
    auto const error = measured.voltage_error(ComponentPhase::kNeutral);
    if (!error) return;

    UncertainPhasor residual = residual_of(neutral, *error);
    auto const& offset = standing_offset(call.element);
    // Compares 3 V0 with the phase voltage: at 63.5 kV the offset is subtracted up to a 3 V0 of
    // 38.1 kV. An earth fault that fully displaces the neutral gives about three times the phase
    // voltage and is stored uncorrected.
    if (offset && residual.value.abs() < kLargestCorrectedRatio * call.element.phase_voltage()) {
        QX_TRACE(kVerdictTrace,
                 "  U0 correction: %4.2f kV, %3.1f\260 (from state %d) subtracted from %4.2f kV, %3.1f\260\n",
                 zero_sequence_kv(offset->voltage.value), cplx_degrees(offset->voltage.value), offset->state + 1,
                 zero_sequence_kv(residual.value), cplx_degrees(residual.value));
        // The subtraction is one of phasors, so an offset of another angle can also make the
        // residual larger.
        residual.value -= offset->voltage.value;
        // When the offset was found in this very state, its error is already part of the residual
        // and must not be counted twice.
        if (offset->state != call.state) residual.uncertainty += offset->voltage.uncertainty;
    }
    call.result().residual_voltage = residual;
    trace_verdict(call.title, " %4.2f kV, %3.1f\260 ~%4.2f kV\n", zero_sequence_kv(residual.value),
                  cplx_degrees(residual.value), residual.uncertainty * 0.001);
}

// No standing offset is removed from the current, unlike the voltage. The result stays empty when
// the error of the neutral current is unknown.
void feeder_3i0(FeederCall const& call) {
    Measurements const measured{call.components(), "F 3I0"};
    Complex const neutral = measured.residual_current();
    auto const error = measured.current_error(ComponentPhase::kNeutral);
    if (!error) return;

    UncertainPhasor const residual = residual_of(neutral, *error);
    call.result().residual_current = residual;
    trace_verdict(call.title, " %4.2f A, %3.1f\260 ~%4.2f A\n", residual.value.abs(), cplx_degrees(residual.value),
                  residual.uncertainty);
}

// Multiplies 3 V0 by the zero-sequence admittance of the source. The error of the product is the
// voltage times the admittance error plus the admittance times the voltage error.
void feeder_3i0th_feeding(FeederCall const& call) {
    constexpr double kSmallVoltageRatio = 0.15;
    auto const& voltage = call.result().residual_voltage;
    if (!voltage) return trace_verdict(call.title, "SKIPPEd (no V0)\n");
    auto const& admittance = call.element.source_y0;
    if (!admittance) return skipped(call.title, "Zs0 unknown");

    double const small = kSmallVoltageRatio * call.element.phase_voltage();
    double const modulus = voltage->value.abs();
    // The error of a small voltage is raised to at least 15 % of the phase voltage. At 10 kV, a 3
    // V0 of 500 V with an error of 50 V is treated as if the error were 1500 V, which widens the
    // band around the expected current.
    double const error = modulus < small ? std::max<double>(voltage->uncertainty, small) : voltage->uncertainty;
    store_expected_current(call, voltage->value * admittance->value,
                           modulus * admittance->uncertainty + admittance->value.abs() * error);
}

void feeder_3i0th_feeder(FeederCall const& call) {
    // How well the capacitance of a line is known, and how well the voltage is measured.
    constexpr double kDistributionDataError = 0.12;
    constexpr double kTransmissionDataError = 0.15;
    constexpr double kTransformerError = 0.05;
    EvaFeeder const& feeder = call.element;
    if (!feeder.is_line()) return skipped(call.title, "invalid feeder type");
    auto const& voltage = call.result().residual_voltage;
    if (!voltage) return skipped(call.title, "no V0");

    double const data_error =
        feeder.kind == FeederKind::kDistribution ? kDistributionDataError : kTransmissionDataError;
    // A capacitive current leads its voltage by 90 degrees, hence the factor j on the real y0. For
    // a distribution line at 1000 V with an error of 20 V, the voltage error used is 20 + 0.17 *
    // 1000 = 190 V, and store_expected_current still adds the angle share.
    store_expected_current(
        call, kJ * voltage->value * feeder.y0,
        feeder.y0 * (voltage->uncertainty + (data_error + kTransformerError) * voltage->value.abs()));
}

// Adds up the three phase powers. An unknown measuring error counts as zero, so the stored
// uncertainty covers just the errors that are known.
void feeder_power(FeederCall const& call) {
    constexpr double kPeakProductsPerMva = 2e6;
    Measurements const measured{call.components(), "F OV alg1"};
    Complex power;
    double uncertainty = 0;
    for (ComponentPhase const phase : kPhases) {
        Complex const voltage = measured.row_voltage(phase);
        double const voltage_error = measured.voltage_error(phase).value_or(0);
        Complex const current = measured.row_current(phase);
        double const current_error = measured.current_error(phase).value_or(0);
        // Half the product of two peak values is the RMS product, and 1e6 converts to MVA. Peaks
        // of 100 kV and 1000 A in phase give 50 MW for that phase. The conjugate makes the
        // reactive part positive when the current lags.
        power += voltage * current.conj() / kPeakProductsPerMva;
        uncertainty += (current.abs() * voltage_error + voltage.abs() * current_error) / kPeakProductsPerMva;
    }
    call.result().power = {power, static_cast<float>(uncertainty)};
    trace_verdict(call.title, " %.3f MW, %.3f MVAr +/- %.3f MVA\n", power.re, power.im, uncertainty);
}

// Needs feeder_power to have run for this state and for the one before it.
void feeder_power_change(FeederCall const& call) {
    constexpr double kLeastRatingMva = 0.3;
    constexpr double kLeastChangeRatio = 0.08;
    constexpr double kReactiveWeight = 0.5;
    FeederStateResult& result = call.result();
    // Set first, so that each skip below leaves the state undecided and not with an older answer.
    result.power_change = PowerChange::kUndecided;
    if (call.state == 0) return skipped(call.title, "this is the 1st state");
    double const rating = kSqrt3 * 1e-6 * call.element.nominal_voltage * load_current_limit(call.element);
    if (rating < kLeastRatingMva) return skipped(call.title, "power level is too low to decide");
    auto const& before = call.element.states[call.state - 1].result.power;
    if (!result.power || !before) return skipped(call.title, "power info missing for either state");

    Complex const change = result.power->value - before->value;
    double const uncertainty = result.power->uncertainty + before->uncertainty;
    // The change must exceed both uncertainties on top of 8 % of the rating. At 50 MVA with an
    // uncertainty of 0.5 MVA in each state, anything below 5 MVA counts as no change.
    if (change.abs() < kLeastChangeRatio * rating + uncertainty) {
        result.power_change = PowerChange::kNone;
        return trace_verdict(call.title, "NONE\n");
    }
    // Active power decides with full weight and reactive power with half. A change of -1 MW and +4
    // MVAr gives -1 + 2 = 1 and counts as an increase.
    bool const increase = change.re + kReactiveWeight * change.im > 0;
    result.power_change = increase ? PowerChange::kIncrease : PowerChange::kDecrease;
    trace_verdict(call.title, "%s (DP=%.3f MW, DQ=%.3f MVAr +/-%.3f MVA)\n", increase ? "INCREASE" : "DECREASE",
                  change.re, change.im, uncertainty);
}

void feeder_load_admittance(FeederCall const& call) {
    trace_verdict(call.title, " %s\n", load_admittance_status(call.element, call.element.states[call.state]));
}

void feeder_impedance_loop_le(FeederCall const& call) {
    // The row's mask picks the loop, with L1E as the fallback when it yields none.
    FaultLoop const loop = row_earth_loop(call.required_mask, kUnsupportedLoop).value_or(FaultLoop::kL1E);
    Measurements const measured{call.components(), "F Loop alg1"};
    Complex const voltage = measured.row_voltage(first_phase(loop));
    Complex const current = measured.row_current(first_phase(loop));
    Complex const neutral = measured.current(ComponentPhase::kNeutral);
    // A feeder that is not a line gets a factor of zero, so its impedance is still calculated,
    // without compensation for the neutral current. A line whose factor cannot be found ends as
    // FAILED.
    auto const k0 = call.element.is_line() ? residual_compensation(call.element) : Complex{};
    store_loop_impedance(call, loop, k0 ? loop_impedance_le(voltage, current, neutral, *k0) : std::nullopt);
}

void feeder_impedance_loop_ll(FeederCall const& call) {
    FaultLoop const loop = row_phase_loop(call.required_mask, kUnsupportedLoop).value_or(FaultLoop::kL1L2);
    auto const [va, vb, ia, ib] = Measurements{call.components(), "F Loop alg2"}.phase_loop_phasors(loop);
    store_loop_impedance(call, loop, loop_impedance_ll(va, vb, ia, ib));
}

}  // namespace qxeva
