#pragma once

#include "elements/element_model.hpp"

namespace qxeva {

/// Looks across the feeders and states of a medium-voltage substation for the patterns in which the verdicts of single
/// states mislead, and corrects them: a dead supply, a fault on the high-voltage side, inrush on closing, a load step
/// taken for a three-phase fault, and a fault that one feeder clears while others only saw it.
void requalify_states(EvaSubstation& substation);

/// The most feeders that are faulted in any one state.
int count_faulted_feeders(EvaSubstation const& substation);

}  // namespace qxeva
