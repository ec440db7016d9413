/*
 * Decides whether a fault lies forward or backward from the angle of a loop impedance. The two
 * functions for the loop's own voltage take the impedance stored in the state's result; the two
 * for sound voltages compute one from the phasors of the row. Each then applies the stored loop
 * correction and looks up the angle's distance from a reference direction in a table of sectors.
 * The loop must be marked in `loop_started` beforehand, otherwise the verdict stays empty.
 */
#include "eva_algorithms/loop_direction.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "elements/loop_quantities.hpp"
#include "eva_algorithms/row_support.hpp"

namespace qxeva {
namespace {

using enum QualityLevel;

/// The verdict for angles up to `limit` degrees.
struct Sector {
    // In degrees, and inclusive. The first sector that fits is taken, so a table has to list its
    // limits in ascending order.
    double limit;
    DirectionVerdict verdict;
    char const* text;
};

/// The middle of the quadrant in which the impedance of a forward fault lies.
constexpr double kForwardAngle = 45;

/// By the distance from `kForwardAngle`.
constexpr Sector kFaultVoltageSectors[] = {
    {45, forward_fault(kGood), "FORWARD (sure)"},     {65, forward_fault(kAverage), "FORWARD (likely)"},
    {115, backward_fault(kPoor), "BACKWARD (maybe)"}, {135, backward_fault(kAverage), "BACKWARD (likely)"},
    {180, backward_fault(kGood), "BACKWARD (sure)"},
};

/// By the distance from the opposite of `kForwardAngle`. The border must stay clear of 90 degrees, where faults lie.
constexpr Sector kSoundVoltageSectors[] = {
    {45, backward_fault(kGood), "BACKWARD (sure)"},
    {90, backward_fault(kAverage), "BACKWARD (likely)"},
    {135, forward_fault(kAverage), "FORWARD (likely)"},
    {180, forward_fault(kGood), "FORWARD (sure)"},
};

DirectionVerdict classify(char const* title, std::span<Sector const> sectors, double angle) {
    auto const sector = std::ranges::find_if(sectors, [angle](Sector const& s) { return angle <= s.limit; });
    // The tables end at 180, the largest distance between two directions. An angle that is not a
    // number fits no sector and gives an empty verdict without a trace.
    return sector == sectors.end() ? DirectionVerdict{} : conclude(title, sector->text, sector->verdict);
}

bool has_started(FeederCall const& call, FaultLoop loop) {
    if (call.result().loop_started[loop_index(loop)]) return true;
    skipped(call.title, is_earth_loop(loop) ? "no LE start" : "no LL start");
    return false;
}

Complex corrected(FeederCall const& call, Complex impedance) {
    // Without a stored correction, a default-constructed one is applied.
    return call.result().loop_correction.value_or(LoopCorrection{}).apply(impedance);
}

bool voltage_has_an_angle(FeederCall const& call, FaultLoop loop, char const* tag) {
    constexpr double kLeastVoltageRatio = 0.05;
    // An earth loop is checked by its phase's voltage, a phase loop by the voltage between its two
    // phases.
    ComponentPhase const phase = is_earth_loop(loop) ? first_phase(loop) : kPhasePairs[phase_index(first_phase(loop))];
    Measurements const measured{call.components(), tag};
    double const voltage = rms_of(measured.row_voltage(phase));
    auto const error = measured.voltage_error(phase);
    // Without a known measurement error the voltage cannot be judged, and the algorithm ends
    // without a verdict.
    if (!error) return false;
    // The voltage has to pass both limits. The second refers to the phase voltage for phase loops
    // too: at 10 kV nominal it is 500 V.
    if (voltage >= *error && voltage >= kLeastVoltageRatio * call.element.phase_voltage()) return true;
    trace_verdict(call.title, "SKIPPED (low voltage with respect to %s, cannot compute the voltage angle)\n",
                  voltage < *error ? "measurement tolerance" : "nominal voltage");
    return false;
}

DirectionVerdict direction_by_fault_voltage(FeederCall const& call, std::optional<FaultLoop> loop, char const* tag) {
    if (!loop || !has_started(call, *loop)) return {};
    auto const& measured_impedance = call.result().loop_impedances[loop_index(*loop)];
    // A loop that has started is expected to have an impedance. A missing one is reported and read
    // as zero further down.
    if (!measured_impedance) msg_text(MsgLevel::kError, "Internal error, Z not available", tag);
    if (!voltage_has_an_angle(call, *loop, tag)) return {};

    trace_text(call.result().loop_correction && tracing(kDetailTrace), "  correcting loop impedance\n");
    Complex const impedance = corrected(call, measured_impedance.value_or(Complex{}));
    double const angle = cplx_degrees(impedance);
    QX_TRACE(kDetailTrace, "  loop impedance after correction %.3f Ohm %.3f\260\n", impedance.abs(), angle);
    // An impedance at 80 degrees is 35 from the reference and gives FORWARD (sure); one at -60
    // degrees is 105 away and gives BACKWARD (maybe).
    return classify(call.title, kFaultVoltageSectors, std::abs(wrap_degrees(angle - kForwardAngle)));
}

/// In [0, 360).
double full_circle_degrees(Complex impedance) {
    // Used for the trace alone; the sectors work on the angle as `cplx_degrees` returns it.
    double const angle = cplx_degrees(impedance);
    return angle < 0 ? angle + 360 : angle;
}

DirectionVerdict direction_by_sound_voltages(char const* title, Complex impedance) {
    // The reference is turned by 180 degrees, so the table starts with backward. An impedance at
    // 80 degrees is 145 away from it and still gives FORWARD (sure).
    return classify(title, kSoundVoltageSectors, std::abs(wrap_degrees(cplx_degrees(impedance) - kForwardAngle - 180)));
}

}  // namespace

DirectionVerdict feeder_dir_earth_loop(FeederCall const& call) {
    constexpr char const* kTag = "F DIR alg2";
    return direction_by_fault_voltage(call, row_earth_loop(call.required_mask, kUnsupportedRow, kTag), kTag);
}

DirectionVerdict feeder_dir_phase_loop(FeederCall const& call) {
    constexpr char const* kTag = "F DIR alg2bis";
    return direction_by_fault_voltage(call, row_phase_loop(call.required_mask, kUnsupportedRow, kTag), kTag);
}

DirectionVerdict feeder_dir_earth_loop_sound_voltages(FeederCall const& call) {
    constexpr char const* kTag = "F DIR alg3";
    auto const loop = row_earth_loop(call.required_mask, kUnsupportedRow, kTag);
    if (!loop || !has_started(call, *loop)) return {};
    ComponentPhase const faulted = first_phase(*loop);
    // This is the loop between the other two phases, L2-L3 for a fault on L1. If it has started,
    // their voltages cannot pass as sound ones.
    if (call.result().loop_started[loop_index(phase_loop(next_phase(faulted)))]) {
        return skipped<DirectionVerdict>(call.title, "LL start");
    }
    Measurements const measured{call.components(), kTag};
    Complex const lagging = measured.voltage(next_phase(faulted));
    Complex const leading = measured.voltage(previous_phase(faulted));
    Complex const current = measured.current(faulted);
    Complex const neutral = measured.current(ComponentPhase::kNeutral);
    // The neutral current enters the earth loop through this factor, so without it no impedance
    // can be formed.
    auto const k0 = residual_compensation(call.element);
    if (!k0) return skipped<DirectionVerdict>(call.title, "no line data");

    // The loop's own voltage is left out: the two other phase voltages stand in for it. Without a
    // result the infinite impedance is classified.
    Complex const impedance =
        corrected(call, loop_quantities_le(lagging, leading, current, neutral, *k0).value_or(kInfiniteImpedance));
    QX_TRACE(kDetailTrace, "  loop impedance after correction: %.3f Ohm %.3f\260\n", impedance.abs(),
             full_circle_degrees(impedance));
    return direction_by_sound_voltages(call.title, impedance);
}

DirectionVerdict feeder_dir_phase_loop_sound_voltages(FeederCall const& call) {
    constexpr char const* kTag = "F DIR alg4";
    auto const loop = row_phase_loop(call.required_mask, kUnsupportedRow, kTag);
    if (!loop || !has_started(call, *loop)) return {};
    ComponentPhase const a = first_phase(*loop);
    ComponentPhase const b = next_phase(a);
    Measurements const measured{call.components(), kTag};
    CVec3 const v = measured.phase_voltages();
    Complex const ia = measured.current(a);
    Complex const ib = measured.current(b);

    // The third voltage is that of the phase outside the loop, L3 for loop L1-L2. The order of the
    // arguments matters, as both phases and currents are given from `a` to `b`.
    Complex const impedance =
        corrected(call, loop_quantities_ll(v[phase_index(a)], v[phase_index(b)], v[phase_index(next_phase(b))], ia, ib)
                            .value_or(kInfiniteImpedance));
    QX_TRACE(kVerdictTrace, " loop impedance after correction %.3f Ohm %.3f\260\n", impedance.abs(),
             full_circle_degrees(impedance));
    return direction_by_sound_voltages(call.title, impedance);
}

}  // namespace qxeva
