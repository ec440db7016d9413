/*
 * Carries out the steps of a fault search that goes from one section of the feeder to the next.
 * The start values written by the load compensation are what the faulted test and the distance
 * estimate read afterwards, so it has to run before them on each section reached from another.
 * Both of those carry the start values to the far end, subtract the load where compensation still
 * applies, and judge the reactance of the fault loop. The steps share the flag
 * `kNoLoadCompensation`: once a section has it, each section entered from there gets it too.
 */
#include "mvfl/section_steps.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "frame/messages.hpp"

namespace qxeva {
namespace {

using ThreeLoops = std::array<LoopValues, 3>;

LinePoint start_values(DynamicBranch const& branch) { return {branch.start_voltages, branch.start_currents}; }

bool compensates_load(DynamicBranch const& section) {
    return !has_any(section.flags, SectionFlags::kNoLoadCompensation);
}

/// Takes the current of `load` out of `point`. False without a reference voltage.
bool subtract_load(LinePoint& point, DynamicBranch const& section, LumpedLoad const& load) {
    // The load is modelled as an admittance, so its current depends on the voltages at the point.
    // Only the currents of `point` change, and on failure nothing does.
    auto const matrix = mvfl_load_admittance_matrix(point.voltages, section.reference_voltage, load);
    if (matrix) point.currents -= matrix->currents_at(point.voltages);
    return matrix.has_value();
}

bool turns_a_current_too_far(CVec3 const& before, CVec3 const& after) {
    constexpr double kLargestTurn = kPi / 4.0;
    for (std::size_t phase = 0; phase < before.size(); ++phase) {
        // The difference is wrapped before it is compared: angles of 170 and -170 degrees are 20
        // degrees apart, not 340. A turn of exactly 45 degrees is still accepted.
        if (std::abs(wrap_radians(cplx_arg(before[phase]) - cplx_arg(after[phase]))) > kLargestTurn) {
            trace_printf(true,
                         "large modification on the phase of the current on phase %zu due to load compensation \n",
                         phase + 1);
            return true;
        }
    }
    return false;
}

// Works on its own copy of the currents. With only phase 0 faulted, (5, 1, 1) becomes (5, 0, 0).
CVec3 of_faulted_phases(CVec3 currents, FaultShape const& shape) {
    for (std::size_t phase = 0; phase < currents.size(); ++phase) {
        if (!shape.is_faulted(phase)) currents[phase] = {};
    }
    return currents;
}

ThreeLoops three_loops(LinePoint const& point, LoopValues (*loop_of)(LinePoint const&, std::size_t)) {
    return {loop_of(point, 0), loop_of(point, 1), loop_of(point, 2)};
}

/// The loop whose reactance `beats` the others. A reactance of exactly zero yields to the next loop.
template <typename Comparison>
LoopValues loop_of_extreme_reactance(ThreeLoops const& loops, Comparison beats) {
    LoopValues chosen;
    // Zero also means that nothing has been chosen yet. With `std::greater` the reactances 0, -2,
    // 3 choose each loop in turn and end at 3; with `std::less` they end at -2. If all are zero,
    // the last loop is returned.
    double extreme = 0.0;
    for (LoopValues const& loop : loops) {
        double const reactance = loop.impedance().im;
        if (extreme == 0.0 || beats(reactance, extreme)) {
            chosen = loop;
            extreme = reactance;
        }
    }
    return chosen;
}

/// The impedance of one km of the fault loop.
Complex loop_impedance_per_km(DynamicBranch const& section, FaultShape const& shape, double frequency) {
    Complex const z0{section.r0, angular_frequency(frequency) * section.l0};
    Complex const z1{section.r1, angular_frequency(frequency) * section.l1};
    // Reactances per km of 1.5 ohm (zero sequence) and 0.3 ohm (positive sequence) give (1.5 +
    // 0.6) / 3 = 0.7 ohm for a phase-to-earth loop, and 0.6 ohm for the other families, where the
    // current goes out and back through phase conductors.
    return shape.family == FaultFamily::kPhaseToEarth ? (z0 + 2.0 * z1) / 3.0 : 2.0 * z1;
}

/// The values from which the remaining distance counts, without load current.
std::optional<LinePoint> values_facing_the_fault(SearchSetting const& setting, DynamicBranch const& section,
                                                 std::uint32_t far_node, bool inside) {
    LinePoint point = inside ? start_values(section) : mvfl_network_calc(section, setting.frequency);
    // Counted from the start, the load includes all that hangs behind the section; counted from
    // the far end, only the section's own load.
    LumpedLoad const load = inside ? setting.load_at_far_end(section, far_node) : LumpedLoad{section.load_admittance};
    if (compensates_load(section) && !subtract_load(point, section, load)) return std::nullopt;
    return point;
}

}  // namespace

bool mvfl_compensate_load_current(SearchSetting const& setting, DynamicBranch const& previous, DynamicBranch& section) {
    auto const junction = mvfl_sections_common_node(previous, section);
    if (!junction) {
        trace_printf(true, "two sections not connected !\n");
        return false;
    }

    // Only a line section changes the values along its length, so the start values of another kind
    // of element serve as its end values too.
    LinePoint const arriving =
        is_line_section(previous) ? mvfl_network_calc(previous, setting.frequency) : start_values(previous);
    LinePoint entering = arriving;
    LumpedLoad const off_the_path = LumpedLoad{previous.load_admittance} + setting.tree.beside(*junction, section);
    // This runs even when compensation was already given up, so a missing reference voltage ends
    // the step either way, with `section` still untouched.
    if (!subtract_load(entering, section, off_the_path)) {
        trace_printf(true, "problem to compute Yload !\n");
        return false;
    }

    // The flag is read from `previous` and written to `section`, which is how giving up the
    // compensation lasts along the path.
    if (compensates_load(previous) && !turns_a_current_too_far(arriving.currents, entering.currents)) {
        trace_printf(true, "load current still considered, after section %u \n", section.id);
    } else {
        trace_printf(true, "load current not considered anymore, after section %u \n", section.id);
        section.flags |= SectionFlags::kNoLoadCompensation;
        // The fallback needs healthy phases whose currents it can drop. A three-phase fault has
        // none and an unknown type does not name them, so the step fails before the start values
        // are written.
        if (!setting.shape || setting.shape->family == FaultFamily::kThreePhase) {
            trace_printf(true, "impossible that the load current has a so large influence...\n");
            return false;
        }
        // Starts again from the currents before the subtraction, so the distrusted load has no
        // influence. The voltages are the same in `arriving` and `entering`.
        entering.currents = of_faulted_phases(arriving.currents, *setting.shape);
    }
    section.start_voltages = entering.voltages;
    section.start_currents = entering.currents;
    return true;
}

std::optional<FaultWhereabouts> mvfl_section_is_faulted(SearchSetting const& setting, DynamicBranch const& section,
                                                        std::uint32_t far_node) {
    char const* const name = section.name.c_str();
    if (!setting.shape) {
        trace_printf(true, "fault type not recognised on section %s to determine if the section is faulted \n", name);
        return std::nullopt;
    }

    LinePoint start = start_values(section);
    LinePoint end = mvfl_network_calc(section, setting.frequency);
    if (compensates_load(section)) {
        LumpedLoad const load = setting.load_at_far_end(section, far_node);
        // The same lumped load is taken from both ends, each time at the voltages of that end.
        if (!subtract_load(start, section, load) || !subtract_load(end, section, load)) return std::nullopt;
    }

    // Of a three-phase fault, one phase that speaks for the section at each end is enough.
    bool const three_phase = setting.shape->family == FaultFamily::kThreePhase;
    // At the start the largest reactance is taken, so one positive phase is enough to rule out
    // `kBefore`. At the end the smallest is taken, so one negative phase is enough for `kInside`.
    LoopValues const at_start = three_phase
                                    ? loop_of_extreme_reactance(three_loops(start, earth_loop_values), std::greater{})
                                    : setting.shape->loop_values(start);
    LoopValues const at_end = three_phase ? loop_of_extreme_reactance(three_loops(end, earth_loop_values), std::less{})
                                          : setting.shape->loop_values(end);
    if (!at_start.carries_current() || !at_end.carries_current()) {
        trace_printf(
            true,
            "impossible to determine if section (%u) %s is faulted or not ! Problem in fault current estimation. \n",
            section.id, name);
        return std::nullopt;
    }

    // The start is tested first, since a fault already passed makes both ends negative. Reactances
    // of 1.2 at the start and -0.5 at the end mean inside; 1.2 and 0.4 mean beyond. Zero does not
    // count as negative, so a fault exactly at the far end is reported as beyond.
    if (at_start.impedance().im < 0.0) {
        trace_printf(true, "fault should have been found before section (%u) %s \n", section.id, name);
        return FaultWhereabouts::kBefore;
    }
    if (at_end.impedance().im < 0.0) {
        trace_printf(true, "fault should be found in section (%u) %s \n", section.id, name);
        return FaultWhereabouts::kInside;
    }
    return FaultWhereabouts::kBeyond;
}

DistanceEstimate mvfl_estimate_remaining_distance(SearchSetting const& setting, DynamicBranch& section,
                                                  DynamicBranch const& previous, std::uint32_t far_node, bool inside) {
    char const* const name = section.name.c_str();
    auto const point = values_facing_the_fault(setting, section, far_node, inside);
    if (!point) return DistanceEstimate::kFailed;
    if (!setting.shape) {
        trace_printf(true, "fault not recognised on section %s to estimate the remaining distance to the fault \n",
                     name);
        return DistanceEstimate::kFailed;
    }

    bool const three_phase = setting.shape->family == FaultFamily::kThreePhase;
    LoopValues loop = setting.shape->loop_values(*point);
    if (three_phase) {
        ThreeLoops const loops = three_loops(*point, phase_loop_values);
        // All three phase-to-phase loops must carry current here, although only the one with the
        // largest reactance is used.
        if (!std::ranges::all_of(loops, &LoopValues::carries_current)) return DistanceEstimate::kFailed;
        loop = loop_of_extreme_reactance(loops, std::greater{});
    }
    if (!loop.carries_current()) {
        trace_printf(true, "error in fault current estimation %s to compute the remaining distance to the fault \n",
                     name);
        return DistanceEstimate::kFailed;
    }

    Complex const impedance = loop.impedance();
    if (impedance.im < 0.0) {
        trace_printf(true, "problem in fault location, locator went too far away: %s \n", name);
        return DistanceEstimate::kBehind;
    }
    Complex const per_km = loop_impedance_per_km(section, *setting.shape, setting.frequency);
    // Only reactances are compared, because a purely resistive fault adds nothing to the imaginary
    // part. A loop of 0.9 + 1.4j ohm on a line of 0.2 + 0.7j ohm per km gives 2 km, and the
    // resistance left over is 0.9 - 2 * 0.2 = 0.5 ohm.
    double const distance = impedance.im / per_km.im;
    if (!std::isfinite(distance)) return DistanceEstimate::kFailed;  // a section without inductance measures nothing

    section.fault_distance = distance;
    section.fault_resistance = impedance.re - distance * per_km.re;
    // The three-phase estimate used a loop between two phases, so its current is scaled to that of
    // one phase.
    section.fault_current = three_phase ? kLoopToPhaseCurrent * loop.current : loop.current;
    section.root_distance = previous.root_distance + (inside ? 0.0 : section.length + distance);
    return DistanceEstimate::kWritten;
}

}  // namespace qxeva
