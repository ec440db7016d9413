// Which phases a detected fault involves, by one criterion each.
#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

/// The phases that carry more than any load.
PhaseSelectionResult feeder_ps_currents(FeederCall const& call);

/// The loops with about the smallest impedance, thinned out by `phasesel_select_loops`.
PhaseSelectionResult feeder_ps_dynamic_circle(FeederCall const& call);

/// The angles between the sequence currents that the fault has added to the previous state.
PhaseSelectionResult feeder_ps_superimposed_currents(FeederCall const& call);

/// A single earth fault: the neutral voltage points along the faulted phase.
PhaseSelectionResult feeder_ps_lg_voltages(FeederCall const& call);
PhaseSelectionResult bus_phase_selection_by_voltages(BusbarCall const& call);

/// A fault between two phases: their voltage is clearly the lowest.
PhaseSelectionResult feeder_ps_ll_voltages(FeederCall const& call);

/// A resistive earth fault: the residual current is in phase with the faulted phase's driving voltage, which is at
/// right angles to the voltage between the two sound phases.
PhaseSelectionResult feeder_lg_fault_recognition(FeederCall const& call);

}  // namespace qxeva
