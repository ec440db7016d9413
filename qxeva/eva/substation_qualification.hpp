// What only a look across the feeders of a substation can tell about one system state.
#pragma once

#include "elements/element_model.hpp"

namespace qxeva {

/// Switching and load steps leave transients that look like short earth faults. When any feeder shows one, or saw a
/// forward fault just before, this blocks the waveform-based detection on all feeders. Needs the feeders' basics.
void block_waveform_detection_after_switching(EvaSubstation& substation, StateIndex state);

/// Finds the feeder of a transient earth fault ("Wischer"), tells the feeders of a shunt shot on their busbar, and
/// passes the one good phase selection on to the neighbours. Needs the fault detection of all elements.
void eva_wischer_direction(EvaSubstation& substation, StateIndex state);

}  // namespace qxeva
