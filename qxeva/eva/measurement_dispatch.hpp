// Hands each element the channels that are registered on it.
#pragma once

#include "elements/element_model.hpp"

namespace qxeva {

/// Fills every element's list of binary channels and the components of all its states.
void dispatch_measurements(EvaElements& elements);

/// Leaves one component for each quantity, at the place of its first occurrence. An unsaturated channel goes before a
/// saturated one, then the better fit before the worse, then the later entry before the earlier.
void remove_duplicate_components(ComponentList& list);

/// Appends the main phasors that follow from the others by Kirchhoff's laws, and updates the mask. What it derives
/// does not serve it as an operand.
void derive_components(ComponentList& list);

}  // namespace qxeva
