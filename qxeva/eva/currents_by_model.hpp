#pragma once

#include "elements/element_model.hpp"

namespace qxeva {

/// Gives the one faulted feeder of a radial substation the phase currents that it does not measure. By Kirchhoff's law
/// the measured feeders give the sum of all others; what belongs to their load is taken from a state without fault.
/// Also notes, for the locators, which state before or after the fault shows the load.
void subst_missing_currents(EvaSubstation& substation);

}  // namespace qxeva
