/*
 * Estimates the voltage and impedance of the source behind a feeding feeder from the change
 * between two consecutive states and writes them to the trace only. The phasors of both states are
 * turned into sequence quantities, each sequence forms one step, and the step's quotient of
 * voltage and current change gives the impedance. The described source admittances and the nominal
 * values follow in the trace for comparison. The feeder is read and not modified.
 */
#include "eva/thevenin_check.hpp"

#include "elements/loop_quantities.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

constexpr char const* kTitle = "Thevenin check for feeding feeder";

constexpr double kSmallestCurrentStep = 0.01;  // A
constexpr double kNegligiblePowerRatio = 1e-4;
constexpr double kPracticallyInfinite = 1e9;
constexpr double kCloseAgreement = 0.15;

// The state before must be free of faults and both states free of open poles, so that the change
// does not stem from a pole operation. The masks are intersected because a channel missing in
// either state leaves no difference to form. The state test comes first, as state 0 has no
// predecessor to read.
bool applies(EvaFeeder const& feeder, StateIndex state) {
    if (state == 0 || !feeder.is_feeding()) return false;
    FeederState const& before = feeder.states[state - 1];
    FeederState const& now = feeder.states[state];
    return !before.result.has_open_poles() && !now.result.has_open_poles() && !before.result.has_fault() &&
           has_all(before.components.mask & now.components.mask, ChannelMask::kThreePhaseSet);
}

double nominal_impedance(EvaFeeder const& feeder) { return feeder.phase_voltage() / feeder.nominal_current; }

// Takes a peak phasor and prints its rms value. The octal escape is the degree sign in Latin-1.
void trace_voltage(EvaFeeder const& feeder, char const* name, Complex voltage) {
    QX_TRACE(0, "%s=%4.2f kV (%4.2f %%) %3.1f\260, ", name, rms_of(voltage) / 1000,
             100 * rms_of(voltage) / feeder.phase_voltage(), to_degrees(cplx_arg(voltage)));
}

/// The peak phasors of one sequence before the step, and what they lost in it.
struct Step {
    Complex voltage;
    Complex current;
    Complex delta_voltage;
    Complex delta_current;

    // A current change of 0.01 A or less would make the quotient meaningless or divide by zero, so
    // it yields the infinite impedance instead. The sign convention of the changes cancels out as
    // long as voltage and current share it.
    [[nodiscard]] Complex impedance() const {
        return delta_current.abs() <= kSmallestCurrentStep ? kInfiniteImpedance : delta_voltage / delta_current;
    }
};

void trace_mode(EvaFeeder const& feeder, std::size_t mode, Step const& step) {
    double const nominal_power = kSqrt3 * feeder.nominal_voltage * feeder.nominal_current;
    // The factor 0.5 turns the product of two peak values into one of rms values. No conjugate is
    // needed, since only the magnitude is used.
    double const power = (0.5 * step.delta_voltage * step.delta_current).abs();
    QX_TRACE(0, "  mode %zu: ", mode);
    trace_voltage(feeder, "Ubefore", step.voltage);
    QX_TRACE(0, "DeltaU=%5.3f%% %3.1f\260, DeltaI=%5.3f%%, Ssup=%5.3f%%, ",
             100 * rms_of(step.delta_voltage) / feeder.phase_voltage(), to_degrees(cplx_arg(step.delta_voltage)),
             100 * rms_of(step.delta_current) / feeder.nominal_current, 100 * power / nominal_power);
    // For 20 kV and 1 kA the nominal power is about 34.6 MVA, so changes below about 3.5 kVA are
    // passed over. Their quotient would consist mostly of measuring noise.
    if (power < kNegligiblePowerRatio * nominal_power) {
        QX_TRACE(0, "negligible superimposed power\n");
        return;
    }

    Complex const impedance = step.impedance();
    // Follows from voltage = source + impedance * current. With 100 V and 10 A before the step and
    // changes of 20 V and 40 A, the impedance is 0.5 Ohm and the source 95 V.
    Complex const source = step.voltage - impedance * step.current;
    if (source.abs() >= kPracticallyInfinite) {
        QX_TRACE(0, "Uth=INF, ");
    } else {
        trace_voltage(feeder, "Uth", source);
    }
    if (impedance.abs() >= kPracticallyInfinite) {
        QX_TRACE(0, "Zth=INF\n");
    } else {
        QX_TRACE(0, "Zth=%5.3f Ohm (%4.2f pu) %3.1f\260\n", impedance.abs(),
                 impedance.abs() / nominal_impedance(feeder), to_degrees(cplx_arg(impedance)));
    }
}

void trace_admittance(char const* sequence, std::optional<UncertainPhasor> const& admittance) {
    if (!admittance) return;
    Complex const y = admittance->value;
    QX_TRACE(0, "  Described %s-sequence source admittance: G=%g S, B=%g S, %3.1f\260\n", sequence, y.re, y.im,
             to_degrees(cplx_arg(y)));
}

}  // namespace

void trace_thevenin_check(EvaFeeder const& feeder, StateIndex state) {
    if (!applies(feeder, state)) return;
    ComponentList const& before = feeder.states[state - 1].components;
    ComponentList const& now = feeder.states[state].components;
    auto const voltages_before = component_get_phasors(before, ComponentKind::kVoltage);
    auto const currents_before = component_get_phasors(before, ComponentKind::kCurrent);
    auto const voltages_now = component_get_phasors(now, ComponentKind::kVoltage);
    auto const currents_now = component_get_phasors(now, ComponentKind::kCurrent);
    // The channel masks have been checked already, but the phasors are optional in their own right
    // and must be present before they are dereferenced below.
    if (!voltages_before || !currents_before || !voltages_now || !currents_now) {
        QX_TRACE(0, "%s %s FAILED (measurements not available)\n", kTitle, feeder.name.c_str());
        return;
    }

    CVec3 const voltages = symmetrical_components(*voltages_before);
    CVec3 const currents = symmetrical_components(*currents_before);
    CVec3 const delta_voltages = state_sequence_quantities(*voltages_before, *voltages_now);
    CVec3 const delta_currents = state_sequence_quantities(*currents_before, *currents_now);
    CVec3 impedances;
    QX_TRACE(0, "%s %s:\n", kTitle, feeder.name.c_str());
    for (std::size_t mode = 0; mode < impedances.size(); ++mode) {
        Step const step{voltages[mode], currents[mode], delta_voltages[mode], delta_currents[mode]};
        // Stored for each sequence, even if the trace then dismisses it as negligible, because the
        // comparison after the loop reads two of them.
        impedances[mode] = step.impedance();
        trace_mode(feeder, mode, step);
    }
    Complex const z1 = impedances[kPositiveSequence];
    // The tolerance is relative to the positive sequence and includes the angle, as the difference
    // is complex. With 10 Ohm against 11 Ohm at the same angle, 1 is below 1.5 and they agree.
    if ((z1 - impedances[kNegativeSequence]).abs() < kCloseAgreement * z1.abs()) {
        QX_TRACE(0, "  Close agreement between positive- and negative-sequence impedances");
    }
    trace_admittance("zero", feeder.source_y0);
    trace_admittance("positive", feeder.source_y1);
    QX_TRACE(0, "  Nominal voltage: U_LL=%4.2f kV, U_LG=%4.2f kV\n", feeder.nominal_voltage / 1000,
             feeder.phase_voltage() / 1000);
    QX_TRACE(0, "  Nominal current: %4.2f kA, nominal impedance: %4.2f Ohm\n", feeder.nominal_current / 1000,
             nominal_impedance(feeder));
}

}  // namespace qxeva
