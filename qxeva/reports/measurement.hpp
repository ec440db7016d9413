// A voltage or current of an element state as the XML report and the Matlab script describe it.
#pragma once

#include <string>

#include "elements/components.hpp"

namespace qxeva {

/// What the percentages of an element refer to.
struct NominalValues {
    double kilovolts;  ///< phase to phase
    double amperes;
};

/// True for the RMS value and the fundamental phasor of a phase, a pair of phases or the neutral.
bool is_reported(Component const& component);

/// The RMS phasor in kV or A.
Complex reported_phasor(Component const& component);

/// `MEASUREMENT Type="Phasor" ... Attributes="Private"` of a component that `is_reported`: an XML element without its
/// brackets. What it labels "3U0" and "3I0" are the neutral quantities, which have the opposite sign.
std::string measurement_text(Component const& component, NominalValues nominal);

}  // namespace qxeva
