/*
 * Turns the voltage and current phasors of one fault loop into a distance with resistance,
 * tolerance and quality. Both public functions take the loop from the row's mask, fill a Loop and
 * pass it to locate_and_rate. There locate solves with the mean impedance of the whole line and
 * then prefers the answer found section by section, if there is one. The tolerance adds a phasor
 * error and an infeed error, both worked out from the same Loop. The quality comes last because it
 * rates the finished distance and tolerance.
 */
#include "eva_algorithms/basic_location.hpp"

#include <algorithm>
#include <cmath>

#include "eva_algorithms/location_quality.hpp"
#include "eva_algorithms/location_transcript.hpp"
#include "eva_algorithms/path_sections.hpp"
#include "eva_algorithms/row_support.hpp"

namespace qxeva {
namespace {

/// The series impedances of a line in Ohm/km.
struct LineImpedances {
    Complex z1;
    Complex z0;

    // With z0 = j1.2 and z1 = j0.4 Ohm/km this is j0.267 Ohm/km.
    Complex mutual() const { return (z0 - z1) / 3; }
};

// The feeder holds totals for the whole line, hence the division. A length of 0 yields infinite or
// undefined values here, which solve rejects later on.
LineImpedances equivalent_line(EvaFeeder const& feeder) {
    float const km = feeder.length;
    return {{feeder.r1 / km, feeder.x1 / km}, {feeder.r0 / km, feeder.x0 / km}};
}

/// The peak phasors of a loop. A phase loop has no neutral current.
struct Loop {
    FaultLoop id;
    Complex voltage;
    Complex current;
    // Runs opposite to the phase currents, so the fault current derived from it is its negative.
    Complex neutral_current;
    Complex fault_current;

    // The neutral current has the opposite sign, so subtracting its share adds to the drop. With
    // z1 = j0.4, a mutual part of j0.267 Ohm/km, 1000 A in the phase and -1000 A in the neutral,
    // the drop is j667 V/km. In a phase loop the second term vanishes.
    Complex drop_per_km(LineImpedances const& line) const {
        return line.z1 * current - line.mutual() * neutral_current;
    }
};

// Distance in km from the start of the line, or of the section just solved, and resistance in Ohm.
// A negative distance means a fault behind the measuring point.
struct Solution {
    float distance;
    float resistance;
};

// Zero when both phasors lie on one line. Crossing the loop equation with one of its phasors
// therefore removes that unknown.
constexpr double cross(Complex a, Complex b) { return a.re * b.im - a.im * b.re; }

/// Solves V = d A + Rf If; nothing when A and If are parallel.
std::optional<Solution> solve(Complex voltage, Complex drop_per_km, Complex fault_current) {
    // Crossing with If leaves d, crossing with A leaves Rf. For V = 5000 + j4000 V, A = j400 V/km
    // and If = 1000 A the determinant is -400000, which gives d = -4000000 / -400000 = 10 km and
    // Rf = -2000000 / -400000 = 5 Ohm.
    auto const determinant = static_cast<float>(cross(drop_per_km, fault_current));
    Solution const solution{static_cast<float>(cross(voltage, fault_current) / determinant),
                            static_cast<float>(cross(drop_per_km, voltage) / determinant)};
    // A zero determinant shows up here as infinity or NaN, so missing current and missing line
    // data need no test of their own.
    if (!std::isfinite(solution.distance) || !std::isfinite(solution.resistance)) return std::nullopt;
    return solution;
}

/// Carries the voltage along the sections until one holds the fault, or the last is reached.
std::optional<Solution> solve_by_sections(FeederCall const& call, Loop const& loop) {
    // With a single branch the equivalent line already describes the path, and the caller keeps
    // its first answer.
    std::size_t const branch_count = call.element.path_branches.size();
    if (branch_count <= 1) return std::nullopt;
    // The sections store inductances, so their reactances follow the frequency measured in this
    // state.
    double const omega = angular_frequency(call.system_state().mean_frequency());
    Complex voltage = loop.voltage;
    float offset = 0;
    for (auto const& [section, number] : path_sections(call.context.psd, call.element)) {
        LineImpedances const line{{section->r1, omega * section->l1}, {section->r0, omega * section->l0}};
        Complex const drop = loop.drop_per_km(line);
        trace_printf(is_earth_loop(loop.id) && tracing(kFineTrace),
                     "    Branch %zu: length=%g km, z1=%g Ohm/km, z0=%g Ohm/km, U_initial=%g kV\n", number,
                     section->length, line.z1.abs(), line.z0.abs(), voltage.abs() / 1000);
        auto const local = solve(voltage, drop, loop.fault_current);
        // There is no lower bound: a negative distance in the first section is accepted as a fault
        // behind the measuring point.
        bool const inside = local && local->distance < section->length;
        // The last section may answer beyond its own end, so a fault past the line still gets an
        // estimate.
        if (local && (inside || number == branch_count)) {
            Solution const found{offset + local->distance, local->resistance};
            QX_TRACE(kDetailTrace, "  Multiple-section %s section %zu: d=%g km, Rf'=%g Ohm\n",
                     inside ? "FL solution found on" : "BFL estimation found beyond the end of (last)", number,
                     found.distance, found.resistance);
            return found;
        }
        // Moves the measuring point to the end of this section. With sections of 10 km and 5 km, a
        // first answer of 12 km is rejected; if the second section has twice the impedance per km,
        // the remaining voltage gives 1 km there, and 11 km is returned.
        voltage -= section->length * drop;
        offset += section->length;
    }
    return std::nullopt;
}

/// Distance, resistance and current, as yet without tolerance and quality.
std::optional<BasicLocation> locate(FeederCall const& call, Loop const& loop) {
    // Must succeed before the sections are tried, since its answer is the fallback when they give
    // none.
    auto const first = solve(loop.voltage, loop.drop_per_km(equivalent_line(call.element)), loop.fault_current);
    if (!first) return conclude(call.title, "SKIPPED (no loop current or no line data)", std::nullopt);
    auto const current = static_cast<float>(rms_of(loop.fault_current));
    QX_TRACE(kDetailTrace,
             "  BFL estimation using equivalent (single-section) line parameters: d=%.3f Rf'=%g Ohm, If'=%.3f kA\n",
             first->distance, first->resistance, current / 1000.0);
    Solution const solution = solve_by_sections(call, loop).value_or(*first);
    return BasicLocation{.loop = loop.id,
                         .distance = solution.distance,
                         .estimated = true,
                         .fault_resistance = solution.resistance,
                         .fault_current = current};
}

// ---- The error that the far end's infeed may cause ----

/// The mean of the positive- and negative-sequence source impedances, or the one that is known.
std::optional<Complex> phase_source_impedance(FeederStateResult const& result) {
    // Either sequence will do alone; the result is empty when both are missing.
    auto const& positive = result.source_impedances[kPositiveSequence];
    auto const& negative = result.source_impedances[kNegativeSequence];
    if (positive && negative) return (*positive + *negative) / 2;
    return positive ? positive : negative;
}

/// The true fault current over the local one, when the far end is a strong source at an unfavourable angle; nothing
/// when the local source impedances are not known.
std::optional<Complex> infeed_multiplier(FeederCall const& call, FaultLoop loop, double distance) {
    static Complex const kRemoteOverLocal1 = Complex::polar(0.1, to_radians(-10));
    static Complex const kRemoteOverLocal0 = Complex::polar(0.05, to_radians(-30));
    constexpr double kLeastAngle = 0.349;  // rad
    bool const earth = is_earth_loop(loop);
    auto const source1 = phase_source_impedance(call.result());
    // A phase loop does not involve the zero sequence. The plain zero value stands for "known"
    // here, so that the next test does not give up on it.
    auto const source0 = earth ? call.result().source_impedances[kZeroSequence] : Complex{};
    if (!source1 || !source0) return std::nullopt;

    LineImpedances const line = equivalent_line(call.element);
    // An estimate outside the line is moved to its nearer end, which keeps both line parts from
    // becoming negative.
    double const near = std::clamp<double>(distance, 0, call.element.length);
    double const far = call.element.length - near;
    Complex local = *source1 + near * line.z1;
    Complex remote = kRemoteOverLocal1 * *source1 + far * line.z1;
    if (earth) {
        // An earth fault puts the positive, negative and zero sequence in series. The first two
        // are taken as equal, hence the factor 2.
        local = 2 * local + (*source0 + near * line.z0);
        remote = 2 * remote + (kRemoteOverLocal0 * *source0 + far * line.z0);
    }
    // Both ends feed the same fault point, so their currents divide inversely to the impedances:
    // local over remote impedance is remote over local current.
    Complex const ratio = local / remote;
    // The angle is raised to at least 0.349 rad, about 20 degrees, with its sign kept. For a
    // source of j10 Ohm and a fault 10 km along a 20 km line of j0.4 Ohm/km, local is j14 and
    // remote about 4.99 Ohm at 88 degrees. The ratio 2.81 at 2 degrees is turned to 20 degrees,
    // and the multiplier becomes 3.76 at 14.8 degrees.
    double const angle = std::max(std::abs(cplx_arg(ratio)), kLeastAngle);
    Complex const multiplier = kComplexOne + Complex::polar(ratio.abs(), cplx_arg(ratio) < 0 ? -angle : angle);

    if (tracing(kDetailTrace)) {
        Complex const whole = call.element.z1();
        trace_printf(true, "    infeed estimator: ZAs1=%g Ohm (%3.1f\260), ", source1->abs(), cplx_degrees(*source1));
        trace_printf(earth, "ZAs0=%g Ohm (%3.1f\260), Zl1=%g Ohm, ", source0->abs(), cplx_degrees(*source0),
                     whole.abs());
        trace_printf(!earth, "Zl1=%g Ohm (%3.1f\260), ", whole.abs(), cplx_degrees(whole));
        trace_printf(true, "ZA=%g Ohm (%3.1f\260), ZB=%g Ohm (%3.1f\260) => If multiplier = %g (%3.1f\260)\n",
                     local.abs(), cplx_degrees(local), remote.abs(), cplx_degrees(remote), multiplier.abs(),
                     cplx_degrees(multiplier));
    }
    return multiplier;
}

// Solves the loop again with a turned fault current and takes the shift in distance as the error.
// Turning If by 10 degrees in the example of V = 5000 + j4000 V, A = j400 V/km and If = 1000 A
// moves d from 10 to 7.8 km, an error of 2.2 km.
double infeed_error(FeederCall const& call, Loop const& loop, double distance) {
    constexpr double kEarthLoopOutphasing = 10, kPhaseLoopOutphasing = 4;  // degrees
    bool const earth = is_earth_loop(loop.id);
    double const outphasing = earth ? kEarthLoopOutphasing : kPhaseLoopOutphasing;
    auto const estimated = infeed_multiplier(call, loop.id, distance);
    // The magnitude of the multiplier cancels out of the distance and scales the resistance alone;
    // the angle is what counts. Without source impedances a fixed angle is used.
    auto const shifted = solve(loop.voltage, loop.drop_per_km(equivalent_line(call.element)),
                               loop.fault_current * estimated.value_or(Complex::polar(1, to_radians(outphasing))));
    if (!shifted) return 0;
    double const error = std::abs(shifted->distance - distance);
    if (earth && estimated) {
        QX_TRACE(kFineTrace, "  ..d_err due to estimated infeed (using source impedances): %.3f km\n", error);
    } else if (earth) {
        QX_TRACE(
            kFineTrace,
            "  ..d_err due to estimated infeed (assuming %g\260 outphasing and twice the fault current): %.3f km\n",
            outphasing, error);
    }
    return error;
}

// ---- The error that the phasors may cause ----

double amplitude_error(FeederCall const& call, ComponentKind kind, ComponentPhase phase) {
    // An unknown error counts as 0 and so adds nothing to the tolerance.
    return component_get_variance(call.components(), kind, phase).value_or(0);
}

// Expresses each phasor error as volts along the loop and divides by the drop per km. The parts
// are added without regard to sign, as if they all pushed the distance the same way.
double earth_loop_phasor_error(FeederCall const& call, Loop const& loop, double distance) {
    LineImpedances const line = equivalent_line(call.element);
    double const drop = loop.drop_per_km(line).abs();
    auto const part = [drop](char const* cause, double volts) {
        QX_TRACE(kFineTrace, "  ..d_err due to %s phasor error: %.3f km\n", cause, volts / drop);
        return volts / drop;
    };
    ComponentPhase const phase = first_phase(loop.id);
    // The distance can be negative, while an error must not be.
    double const km = std::abs(distance);
    double error = part("line-ground voltage", amplitude_error(call, ComponentKind::kVoltage, phase));
    // A wrong current matters in proportion to the distance: 50 A too much over 10 km at 0.4
    // Ohm/km is 200 V, or 0.3 km at a drop of 667 V/km.
    error += part("phase current", km * line.z1.abs() * amplitude_error(call, ComponentKind::kCurrent, phase));
    error += part("residual current",
                  km * line.mutual().abs() * amplitude_error(call, ComponentKind::kCurrent, ComponentPhase::kNeutral));
    return error;
}

double phase_loop_phasor_error(FeederCall const& call, Loop const& loop, double distance) {
    LineImpedances const line = equivalent_line(call.element);
    auto const both = [&](ComponentKind kind) {
        return amplitude_error(call, kind, first_phase(loop.id)) +
               amplitude_error(call, kind, next_phase(first_phase(loop.id)));
    };
    double const volts =
        both(ComponentKind::kVoltage) + line.z1.abs() * std::abs(distance) * both(ComponentKind::kCurrent);
    // The distance is cross(V, If) / cross(A, If), and an error in V changes the numerator by at
    // most its size times |If|. The result grows without limit as A and If become parallel.
    return volts * loop.fault_current.abs() / std::abs(cross(loop.drop_per_km(line), loop.fault_current));
}

// The steps depend on each other: the errors need the distance, and the quality needs the final
// tolerance. An empty location is returned when the loop cannot be solved or its error is not
// finite.
BasicLocation locate_and_rate(FeederCall const& call, Loop const& loop) {
    auto found = locate(call, loop);
    if (!found) return {};
    BasicLocation& location = *found;
    double const phasor_error = is_earth_loop(loop.id) ? earth_loop_phasor_error(call, loop, location.distance)
                                                       : phase_loop_phasor_error(call, loop, location.distance);
    location.tolerance = static_cast<float>(phasor_error + infeed_error(call, loop, location.distance));
    // Must precede the next comparison, which is false for NaN and would let such a tolerance
    // through.
    if (!std::isfinite(location.tolerance)) return skipped<BasicLocation>(call.title, "unbounded error");
    // The whole range lies behind the measuring point. It is widened until it touches 0: -3 km +/-
    // 1 km becomes -3 km +/- 3 km.
    if (location.distance + location.tolerance < 0) {
        QX_TRACE(kVerdictTrace, "  ++total err increased from %.3fkm to %.3f km because the fault is in the back\n",
                 location.tolerance, -location.distance);
        location.tolerance = -location.distance;
    }
    location.quality = basic_location_quality(location, call.element, call.system_state().duration());
    trace_verdict(call.title, "d=%.3f +/- %.3f km, Rf'=%g Ohm, If'=%.3f kA, qual=%3.1f%%\n", location.distance,
                  location.tolerance, location.fault_resistance, location.fault_current / 1000.0,
                  location.quality * 100.0);
    return location;
}

/// The residual current is free of load, unless hardly any of it returns through this end.
Complex earth_fault_current(EvaFeeder const& feeder, Complex current, Complex neutral_current) {
    constexpr double kDominantFactor = 4;
    // A phase current of 2000 A beside a neutral current of 400 A exceeds 4 * 400 = 1600 A, so it
    // is used if it is also above the weak overcurrent limit.
    bool const phase_dominates =
        rms_of(current) > feeder.weak_overcurrent && current.abs() > kDominantFactor * neutral_current.abs();
    QX_TRACE(kFineTrace, "  fault current estimate: %s current\n", phase_dominates ? "phase" : "earth");
    return phase_dominates ? current : -neutral_current;
}

}  // namespace

BasicLocation eva_fault_location_LG_loop(FeederCall const& call) {
    auto const loop = row_earth_loop(call.required_mask, kUnsupportedLoop);
    if (!loop) return {};
    Measurements const measured{call.components(), "F FL alg2"};
    Complex const voltage = measured.row_voltage(first_phase(*loop));
    Complex const current = measured.row_current(first_phase(*loop));
    Complex const neutral = measured.current(ComponentPhase::kNeutral);
    if (tracing(kFineTrace)) trace_earth_loop_transcript(call, voltage, current, neutral);
    return locate_and_rate(call,
                           {*loop, voltage, current, neutral, earth_fault_current(call.element, current, neutral)});
}

BasicLocation eva_fault_location_LL_loop(FeederCall const& call) {
    auto const loop = row_phase_loop(call.required_mask, kUnsupportedLoop);
    if (!loop) return {};
    auto const [va, vb, ia, ib] = Measurements{call.components(), "F FL alg3"}.phase_loop_phasors(*loop);
    if (tracing(kFineTrace)) trace_phase_loop_transcript(call, va, vb, ia, ib);
    // With Ib = -Ia the difference is twice the fault current, hence the half. It leaves the
    // distance alone but makes the resistance that of the whole path between the two phases.
    return locate_and_rate(call, {*loop, va - vb, ia - ib, {}, (ia - ib) / 2});
}

}  // namespace qxeva
