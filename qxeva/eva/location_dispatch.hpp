#pragma once

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "frame/status.hpp"

namespace qxeva {

/// Keeps the locators from using a current channel that the other end of the line shows to be dead.
void discard_dead_currents(EvaElements& elements);

/// Runs every locator that a qualified feeder state and the options allow, from the simplest to the most exact; each
/// one that succeeds replaces the location before it. Then it drops a location beyond the feeder's reach, recognises a
/// directional overcurrent and estimates the fault current at this end.
Status eva_fault_location(AnalysisContext const& context, EvaElements const& elements, StateIndex state,
                          EvaFeeder& feeder);

}  // namespace qxeva
