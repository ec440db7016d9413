#pragma once

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"

namespace qxeva {

/// Fills `elements.global_channels` with one copy of each recorded channel for each element that it concerns. A
/// feeder and its only circuit breaker share their currents, trip signals and position contacts that way.
void register_global_channels(AnalysisContext const& context, EvaElements& elements);

}  // namespace qxeva
