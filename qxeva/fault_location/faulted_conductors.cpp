/*
 * Decides from fault currents which phases take part and whether earth does, and where a location
 * near a line end belongs. Both phase selections first test the largest current, against the load
 * current or the currents of the two ends, and leave the rest to conductors_of_fault(); an empty
 * mask means that this test failed. describe_fault() has to run before reach_line_end(), which
 * reads the distance from the result and weighs it against the reactance of the faulted loop. No
 * state is kept between calls.
 */
#include "fault_location/faulted_conductors.hpp"

#include <algorithm>
#include <vector>

#include "elements/components.hpp"
#include "fault_location/status_codes.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

constexpr double kFaultedShareOfLargest = 0.2;

// Each phase is compared with the largest of the three, so peak and RMS values serve alike: with
// 1000, 950 and 150 A the limit is 200 A and the third phase is left out. Three zero currents
// would all pass, as 0 >= 0, so the callers test the largest current first.
PhaseMask faulted_phases(CVec3 const& currents) {
    double const largest = CVec3MaxModulus(currents);
    PhaseMask mask = PhaseMask::kNone;
    for (std::size_t k = 0; k < 3; ++k) {
        bool const faulted = currents[k].abs() >= kFaultedShareOfLargest * largest;
        if (faulted) mask |= phase_bit(k);
        QX_TRACE(3, "PS phase %c: Iph/Imax=%lg ", "RST"[k], currents[k].abs() / largest);
        QX_TRACE(3, faulted ? " >= %lg -> FAULTED\n" : " < %lg -> unfaulted\n", kFaultedShareOfLargest);
    }
    return mask;
}

// Either limit suffices. With a largest current of 3000 A and a nominal current of 400 A, a sum of
// 250 A misses the first limit of 300 A but reaches the second of 200 A, so earth is involved.
// Balanced phase currents add up to zero.
bool involves_earth(CVec3 const& currents, double largest, double nominal_current) {
    constexpr double kShareOfLargest = 0.1;
    constexpr double kShareOfNominal = 0.5;
    double const earth_current = CVec3Sum(currents).abs();
    bool const large_for_the_fault = earth_current >= kShareOfLargest * largest;
    bool const large_for_the_feeder = earth_current >= kShareOfNominal * nominal_current;
    bool const earth = large_for_the_fault || large_for_the_feeder;
    QX_TRACE(3, "PS: Ie/Imax=%lg %s %lg, Ie/In=%lg %s %lg -> %s\n", earth_current / largest,
             large_for_the_fault ? ">=" : "<", kShareOfLargest, earth_current / nominal_current,
             large_for_the_feeder ? ">=" : "<", kShareOfNominal, earth ? "EARTH fault" : "not an earth fault");
    return earth;
}

// For a mask of two conductors one p matches: the phase beside earth, or the first of the pairs
// 0-1, 1-2 and 2-0. Other masks match nothing and leave both values not estimated.
void estimate_current_and_resistance(LineState const& fault, FaultedConductors& conductors) {
    constexpr double kLowestResistance = 0.01;
    constexpr double kHighestResistance = 10000.0;

    bool const to_earth = has_any(conductors.mask, PhaseMask::kEarth);
    for (std::size_t p = 0; p < 3; ++p) {
        std::size_t const q = (p + 1) % 3;
        if (conductors.mask != (phase_bit(p) | (to_earth ? PhaseMask::kEarth : phase_bit(q)))) continue;

        double const voltage = (to_earth ? fault.v[p] : fault.v[p] - fault.v[q]).abs();
        // Between two faulted phases the current enters through one and returns through the other,
        // so half the difference averages the two: 800 and -780 A give 790 A.
        double const current = (to_earth ? fault.i[p] : 0.5 * (fault.i[p] - fault.i[q])).abs();
        double const resistance = current > 0.0 ? voltage / current : kHighestResistance;
        conductors.current = static_cast<float>(current * kPeakToRms);
        conductors.resistance = static_cast<float>(std::clamp(resistance, kLowestResistance, kHighestResistance));
    }
}

/// The earth current, a peak value, is measured against `largest_current`.
FaultedConductors conductors_of_fault(LineState const& fault, double largest_current, double nominal_current) {
    FaultedConductors conductors{.mask = faulted_phases(fault.i)};
    if (involves_earth(fault.i, largest_current, nominal_current)) conductors.mask |= PhaseMask::kEarth;
    if (conductors.count() == 2) {
        estimate_current_and_resistance(fault, conductors);
    } else {
        QX_TRACE(3, "PS: %d faulted phases, no estimate of fault current and fault impedance\n", conductors.count());
    }
    return conductors;
}

}  // namespace

FaultedConductors sefl_solution_phase_selection(LineState const& fault, LineModel const& line) {
    constexpr double kShareOfLoad = 1.0;
    double const largest = CVec3MaxModulus(fault.i);
    double const ratio = largest / line.max_load_current;
    if (largest < kShareOfLoad * line.max_load_current) {
        QX_TRACE(3, "PS: Iph_max/Imax_load=%lg < %lg -> unknown fault type, maybe no fault\n", ratio, kShareOfLoad);
        return {};
    }
    QX_TRACE(3, "PS: Iph_max/Imax_load=%lg/%lg=%lg >= %lg -> there is a fault\n", largest, line.max_load_current, ratio,
             kShareOfLoad);
    return conductors_of_fault(fault, largest, line.nominal_current);
}

FaultedConductors tefl_solution_phase_selection(LineState const& fault, LineModel const& line, Period period) {
    constexpr double kSmallestFaultCurrent = 100.0;
    constexpr double kShareOfRestraint = 0.2;
    constexpr double kKeepsRatioFinite = 1e-12;

    // The largest sum, over the phases, of the two ends' current magnitudes. Magnitudes add up
    // even for a load that flows through the line, while its phasors nearly cancel in the fault
    // current, so load alone stays below the limit. Ends of 1500 and 600 A RMS ask for a fault
    // current of 420 A.
    double restraint = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        double const sum =
            line.phasors(kSendingEnd, period).i[k].abs() + line.phasors(kReceivingEnd, period).i[k].abs();
        restraint = std::max(restraint, (sum + kKeepsRatioFinite) * kPeakToRms);
    }
    double const largest = CVec3MaxModulus(fault.i) * kPeakToRms;
    if (largest <= kSmallestFaultCurrent || largest < kShareOfRestraint * restraint) {
        QX_TRACE(3, "PS: Idiff/Isum < %lg for all three phases -> unknown fault type, maybe no fault\n",
                 kShareOfRestraint);
        return {};
    }
    for (std::size_t k = 0; k < 3; ++k) {
        if (double const current = rms_of(fault.i[k]); current >= kShareOfRestraint * restraint) {
            QX_TRACE(3, "PS: Idiff%zu/Isum=%lg/%lg=%lg >= %lg -> there is a fault\n", k + 1, current, restraint,
                     current / restraint, kShareOfRestraint);
        }
    }
    return conductors_of_fault(fault, largest, line.nominal_current);
}

void print_fault_type(FaultedConductors const& conductors, bool resistance_is_apparent) {
    if (conductors.count() == 1) msg_number(kSingleFaultedConductor, MsgLevel::kWarning);
    trace_printf(true, "FaultType=%s\n", zep_fault_type_name(fault_type_of_mask(conductors.mask)));
    if (conductors.count() != 2) return;
    if (resistance_is_apparent) trace_text(true, "Apparent");
    trace_printf(true, "Rf=%4.2f Ohm\n", conductors.resistance);
}

HeldAt line_end_at(LineModel const& line, FlengResult const& result) {
    constexpr double kShareOfLength = 1e-6;
    constexpr double kLeastMargin = 0.0005;  // km, half the answer's last digit
    double const length = line.total_length();
    // The fixed margin rules up to 500 km; a line of 800 km gets 0.0008 km.
    double const margin = std::max(kLeastMargin, kShareOfLength * length);
    if (result.distance <= margin) return HeldAt::kLocalEnd;
    if (result.distance >= length - margin) return HeldAt::kRemoteEnd;
    return HeldAt::kNowhere;
}

std::optional<double> reactance_distance(LineModel const& line, PhaseMask faulted) {
    constexpr double kLeastLoopCurrent = 1;  // A
    if (line.sections.empty() || !line.sections.front().is_line() || !line.has(kSendingEnd, kFaultPeriod))
        return std::nullopt;
    FlengSection const& first = line.sections.front();
    Complex const z1 = first.z_modal[1][1];  // Ohm/km; the modes are zero, positive, negative sequence
    Complex const z0 = first.z_modal[0][0];
    // Written as a negation so that NaN is turned away too, along with the zero by which the
    // result would be divided.
    if (!(z1.im > 0)) return std::nullopt;
    std::vector<std::size_t> phases;
    for (std::size_t phase = 0; phase < 3; ++phase) {
        if (has_any(faulted, phase_bit(phase))) phases.push_back(phase);
    }
    LineState const& at = line.phasors(kSendingEnd, kFaultPeriod);
    Complex voltage;
    Complex current;
    if (phases.size() == 1) {
        // The voltage of an earth loop is Z1 (I + k0 Ires), with Ires the sum of the phase
        // currents, so dividing by this current leaves the distance times Z1. Z0 = 4 Z1 gives k0 =
        // 1: a phase current that is also the whole residual counts double.
        Complex const k0 = (z0 - z1) / (3.0 * z1);
        voltage = at.v[phases[0]];
        current = at.i[phases[0]] + k0 * CVec3Sum(at.i);
    } else if (phases.size() >= 2) {
        // Earth plays no part in a loop between phases; of three faulted phases the first two
        // serve.
        voltage = at.v[phases[0]] - at.v[phases[1]];
        current = at.i[phases[0]] - at.i[phases[1]];
    } else {
        return std::nullopt;
    }
    if (current.abs() < kLeastLoopCurrent) return std::nullopt;
    // A fault resistance adds mainly to the real part, which is left out. The distance is not
    // limited to the line, because end_beyond() looks for negative values and values beyond the
    // length.
    return (voltage / current).im / z1.im;
}

// For a 50 km line whose remote end was reached, 30 km gives nowhere, 50.3 km also nowhere as it
// is within 0.5 km of that end, 51 km the remote end, and -0.2 km the local end, since the
// tolerance applies only at the end that was reached.
HeldAt end_beyond(LineModel const& line, HeldAt reached, std::optional<double> apparent) {
    // A loop's reactance is known no better than the line's reactance per km and the transformers' ratios, about 1 %
    // each: a reactance distance this close to the end that was reached puts the fault at that end, as a bolted fault
    // at the station does, and not beyond it.
    constexpr double kAtEndShare = 0.01;
    if (reached == HeldAt::kNowhere) return reached;
    if (!apparent) return reached;
    double const length = line.total_length();
    QX_TRACE(2, "The location lies at an end of the line; the loop's reactance gives %g km of %g km\n", *apparent,
             length);
    HeldAt const beyond = *apparent > length ? HeldAt::kRemoteEnd
                          : *apparent < 0    ? HeldAt::kLocalEnd
                                             : HeldAt::kNowhere;
    // Has no meaning while `beyond` is kNowhere, but is not used then: `reached` is an end here,
    // so the two differ.
    double const off_end = beyond == HeldAt::kRemoteEnd ? *apparent - length : -*apparent;
    if (beyond == reached && off_end <= kAtEndShare * length) return HeldAt::kNowhere;
    return beyond;
}

// The end that was reached stays in the result even when the reactance moves the hold to the other
// end or lifts it.
HeldAt reach_line_end(LineModel const& line, PhaseMask faulted, FlengResult& result) {
    result.line_end = line_end_at(line, result);
    if (result.line_end == HeldAt::kNowhere) return HeldAt::kNowhere;
    auto const apparent = reactance_distance(line, faulted);
    if (apparent) result.end_reactance_km = static_cast<float>(*apparent);
    return end_beyond(line, result.line_end, apparent);
}

// The count includes earth, and is zero when the phase selection found no fault.
void describe_fault(LineModel const& line, std::size_t section, double x, FaultedConductors const& conductors,
                    FlengResult& result) {
    result.fault_section = static_cast<int>(section);
    result.section_position = static_cast<float>(x);
    result.distance = static_cast<float>(line.distance_to(section, x));
    result.tolerance = kNotEstimated;
    result.phase_mask = conductors.mask;
    result.faulted_count = conductors.count();
    result.fault_current_rms = conductors.current;
    result.fault_resistance_est = conductors.resistance;
}

}  // namespace qxeva
