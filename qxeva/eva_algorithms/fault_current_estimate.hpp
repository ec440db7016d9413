#pragma once

#include "elements/element_model.hpp"

namespace qxeva {

/// Writes the state's `local_current` from the currents of the selected fault type, as far as they are measured.
/// False when the state has no such type.
bool feeder_fault_current_estimate(EvaFeeder& feeder, StateIndex state);

}  // namespace qxeva
