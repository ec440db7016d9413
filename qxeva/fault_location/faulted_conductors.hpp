// Tells from the currents of a located fault which conductors it involves.
#pragma once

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

}  // namespace qxeva
