/*
 * Compares the phasors of a state with those of the state before and derives from the change what
 * feeds the measuring point. The sequence changes go two ways: each is tested for plausibility and
 * stored as a source impedance, while the stronger of the positive and negative sequence gives the
 * short-circuit power and the loop correction. That second path does not depend on the
 * plausibility test. The phase power at the end is a separate calculation on single phasors.
 */
#include "eva_algorithms/source_impedance.hpp"

#include <cmath>

#include "elements/loop_quantities.hpp"
#include "eva_algorithms/row_support.hpp"

namespace qxeva {
namespace {

/// The superimposed quantities of one sequence, peak.
struct SequenceChange {
    Complex voltage;
    Complex current;

    // No conjugate is needed, because the modulus of the product is the same with or without it.
    double power() const { return (voltage * current).abs(); }

    /// Minus the source impedance.
    Complex ratio() const {
        // Keeps a vanishing current out of the divisor.
        constexpr double kLeastCurrent = 0.01;  // A
        return current.abs() > kLeastCurrent ? voltage / current : kInfiniteImpedance;
    }
};

// Gives the impedance when voltage change, current change and angle all pass, otherwise nothing.
std::optional<Complex> plausible_impedance(EvaFeeder const& feeder, std::size_t sequence,
                                           SequenceChange const& change) {
    constexpr double kLeastVoltageRatio = 0.04;
    constexpr double kLeastCurrentRatio = 0.05;
    constexpr double kLeastAngle = -10, kMostAngle = 100;
    // A source's voltage drops as its current rises: dV = -100 V with dI = 10 A has the ratio -10
    // Ohm and thus the impedance +10 Ohm.
    Complex const impedance = -change.ratio();
    double const angle = cplx_degrees(impedance);
    // The limits scale with the feeder's ratings: a phase voltage of 1000 V asks for a change of
    // more than 40 V.
    bool const enough_voltage = change.voltage.abs() > kLeastVoltageRatio * feeder.phase_voltage();
    bool const enough_current = change.current.abs() > kLeastCurrentRatio * feeder.nominal_current;
    bool const inductive = angle > kLeastAngle && angle < kMostAngle;
    if (enough_voltage && enough_current && inductive) {
        QX_TRACE(kVerdictTrace, " ZS%zu source impedance: %.3f Ohm %.3f\260\n", sequence, impedance.abs(), angle);
        return impedance;
    }
    // Several reasons can appear on the one line, since each is printed by its own condition.
    if (tracing(kDetailTrace)) {
        trace_printf(true, " ZS%zu source impedance cannot be computed", sequence);
        trace_printf(!enough_voltage, " (superimposed voltage is too small: %g)", change.voltage.abs());
        trace_printf(!enough_current, " (superimposed current is too small: %g)", change.current.abs());
        trace_printf(!inductive, " (invalid angle: %g)", angle);
        trace_text(true, "\n");
    }
    return std::nullopt;
}

/// Turns the loop impedances by the angle between the source's voltage, E = V1 + ZS I1, and the busbar's.
LoopCorrection correction_for(Complex minus_source_impedance, CVec3 const& voltages, CVec3 const& currents) {
    Complex const v1 = symmetrical_components(voltages)[kPositiveSequence];
    Complex const i1 = symmetrical_components(currents)[kPositiveSequence];
    // The argument is already -ZS, so subtracting its product with I1 adds the source's voltage
    // drop.
    Complex const source_voltage = v1 - minus_source_impedance * i1;
    // The difference may leave the range of ±180 degrees; cosine and sine give the same factor
    // after a full turn.
    auto const delta = static_cast<float>(cplx_arg(source_voltage) - cplx_arg(v1));
    LoopCorrection const correction{minus_source_impedance, {std::cos(delta), std::sin(delta)}};
    QX_TRACE(kDetailTrace, " Source impedance for directional: %.3f Ohm %.3f\260\n", correction.offset.abs(),
             cplx_degrees(correction.offset));
    QX_TRACE(kDetailTrace, " Delta due to load current: %.3f\260\n", cplx_degrees(correction.factor));
    return correction;
}

}  // namespace

void feeder_source_impedance(FeederCall const& call) {
    constexpr double kLeastPower = 1.0;  // VA
    // Must come before the access to `state - 1`, as the first state has no predecessor.
    if (call.state < 1) return skipped(call.title, "state_nbr<1");
    ComponentList const& prefault = call.element.states[call.state - 1].components;
    auto const voltages_before = component_get_phasors(prefault, ComponentKind::kVoltage);
    auto const currents_before = component_get_phasors(prefault, ComponentKind::kCurrent);
    if (!voltages_before || !currents_before) {
        trace_text(tracing(kVerdictTrace), "FAILED (cannot obtain prefault measurements)\n");
        return;
    }
    Measurements const measured{call.components(), "F ZS alg1"};
    CVec3 const voltages = measured.phase_voltages();
    CVec3 const currents = measured.phase_currents();
    CVec3 const dv = state_sequence_quantities(*voltages_before, voltages);
    CVec3 const di = state_sequence_quantities(*currents_before, currents);

    FeederStateResult& result = call.result();
    // The sequences are judged one by one, and a rejected one overwrites its entry with nothing.
    for (std::size_t const sequence : {kZeroSequence, kPositiveSequence, kNegativeSequence}) {
        result.source_impedances[sequence] = plausible_impedance(call.element, sequence, {dv[sequence], di[sequence]});
    }

    SequenceChange const positive{dv[kPositiveSequence], di[kPositiveSequence]};
    SequenceChange const negative{dv[kNegativeSequence], di[kNegativeSequence]};
    // At equal power the positive sequence is taken.
    SequenceChange const& clearest = negative.power() > positive.power() ? negative : positive;
    // Up to this limit `short_circuit_power` keeps the value it had. Above it, 20000 V and a ratio
    // of 4 Ohm give 1e8 VA.
    if (clearest.power() > kLeastPower) {
        result.short_circuit_power = static_cast<float>(squared(call.element.nominal_voltage) / clearest.ratio().abs());
    }
    result.loop_correction = correction_for(clearest.ratio(), voltages, currents);
}

std::optional<Complex> superimposed_phase_power(EvaFeeder const& feeder, EvaBusbar const& busbar, StateIndex state,
                                                ComponentPhase phase) {
    if (state < 1) return std::nullopt;
    // The element is a parameter because the current comes from the feeder and the voltage from
    // the busbar, both at the same state index.
    auto const change = [&](auto const& element, ComponentKind kind) {
        auto const before = component_get_phasor(element.states[state - 1].components, kind, phase);
        auto const now = component_get_phasor(element.states[state].components, kind, phase);
        return before && now ? std::optional{*now - *before} : std::nullopt;
    };
    auto const current = change(feeder, ComponentKind::kCurrent);
    auto const voltage = change(busbar, ComponentKind::kVoltage);
    // A plain product without a conjugate: its angle is the sum of both angles, so 20 and 30
    // degrees give 50.
    return current && voltage ? std::optional{*current * *voltage} : std::nullopt;
}

}  // namespace qxeva
