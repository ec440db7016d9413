#pragma once

#include "elements/element_model.hpp"

namespace qxeva {

/// Traces the source behind a feeding feeder, as the step from a sound state to this one reveals it. It is an aid for
/// whoever sets up the description and changes no result. Other feeders and other steps are passed over.
void trace_thevenin_check(EvaFeeder const& feeder, StateIndex state);

}  // namespace qxeva
