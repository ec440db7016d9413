// The larger blocks of the XML report. Lengths are in km, voltages in kV, currents in A and fault currents in kA.
#pragma once

#include "elements/element_model.hpp"
#include "elements/eva_results.hpp"
#include "reports/measurement.hpp"
#include "reports/report_file.hpp"

namespace qxeva {

/// A MEASUREMENT line for each reported component of one element state.
void xml_component_measurements(TextWriter& out, ComponentList const& list, NominalValues nominal);

/// STATIONS, with the voltages, currents, powers and loop impedances of each busbar and feeder in each state.
void xml_station_measurements(TextWriter& out, EvaElements const& elements);

/// STATIONS, with what the analysis concluded on each busbar and feeder in each state.
void xml_station_conditions(TextWriter& out, EvaElements const& elements);

/// EVENT: the conclusion and the fault statements.
void xml_event(TextWriter& out, EvaResults const& results);

/// IMAGE: a plan of the medium-voltage feeder with the possible places of the fault. Nothing for any other fault.
void xml_fault_drawing(TextWriter& out, FaultRecord const& fault);

}  // namespace qxeva
