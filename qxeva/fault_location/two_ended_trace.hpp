// The longer trace passages of the two-ended locator. They write without looking at the debug level.
#pragma once

#include "fault_location/faulted_conductors.hpp"
#include "fault_location/synchronisation.hpp"
#include "fault_location/two_ended_model.hpp"

namespace qxeva {

/// The phasors of both ends and the sources behind them.
void trace_tefl_input(LineModel const& line, Synchronisation const& sync, bool superimposed);

/// The polarities and section states under test, after "<key>=#<number>".
void trace_tefl_case(char const* key, int number, LineModel const& line);

void trace_tefl_section(LineModel const& line, FaultPosition position);

void trace_tefl_best(LineModel const& line, TeflSolution const& best, bool delta_was_fitted,
                     FaultedConductors const& conductors);

}  // namespace qxeva
