// Tells from the currents of a located fault which conductors it involves.
#pragma once

#include <optional>

#include "fault_location/fleng_result.hpp"
#include "fault_location/line_model.hpp"

namespace qxeva {

struct FaultedConductors {
    PhaseMask mask = PhaseMask::kNone;  ///< Empty when the currents are too small for a fault.
    // Only a fault between two conductors, of which earth may be one, has a single current and resistance.
    float current = kNotEstimated;     ///< A, RMS.
    float resistance = kNotEstimated;  ///< Ohm, from 0.01 to 10000.

    int count() const { return conductor_count(mask); }
};

// `fault` holds the phase voltages at the fault and the currents into it.

/// There is a fault when its largest current reaches the line's maximum load current.
FaultedConductors sefl_solution_phase_selection(LineState const& fault, LineModel const& line);

/// There is a fault when its largest current is considerable beside those of the two ends in that period.
FaultedConductors tefl_solution_phase_selection(LineState const& fault, LineModel const& line, Period period);

/// Traces the type and the resistance, and warns of a fault that has only one conductor.
void print_fault_type(FaultedConductors const& conductors, bool resistance_is_apparent);

/// Fills in the fault's conductors and its place.
void describe_fault(LineModel const& line, std::size_t section, double x, FaultedConductors const& conductors,
                    FlengResult& result);

/// The end of the line that the described place lies at, within half a metre (half the answer's last digit) or a
/// millionth of the line's length; `kNowhere` within the line.
HeldAt line_end_at(LineModel const& line, FlengResult const& result);

/// Where a location that `reached` an end of the line (line_end_at()) is held: at the end that the reactance distance
/// `apparent` lies beyond, at the end that it reached where there is no reactance distance, and nowhere where the
/// reactance puts the fault within the line, or at the end that it reached, as for a fault at a station.
HeldAt end_beyond(LineModel const& line, HeldAt reached, std::optional<double> apparent);

/// Keeps in `result` the end of the line that its described place lies at (line_end_at()), and there the reactance
/// distance of the faulted loop; returns where it is held (end_beyond()).
HeldAt reach_line_end(LineModel const& line, PhaseMask faulted, FlengResult& result);

/// The distance from the local end, km, that the reactance of the faulted loop at that end gives with the first
/// section's positive-sequence reactance per km: X = Im(V / I) of the loop, earth loops compensated by
/// k0 = (Z0 - Z1) / 3 Z1 on the residual current. Nothing without a measured fault period, a line section first, or a
/// loop current.
std::optional<double> reactance_distance(LineModel const& line, PhaseMask faulted);

}  // namespace qxeva
