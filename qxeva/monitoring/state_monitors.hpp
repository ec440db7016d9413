#pragma once

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "monitoring/monitor_events.hpp"

namespace qxeva {

/// Follows the shunt breakers, the circuit breakers and the faults of one substation into `state`: fills the
/// `monitor` block of each feeder's result, appends the operations that it sees to `events`, notes series and shunt
/// switching in `flags`, and posts the messages about unusual faults. The states must be run in ascending order.
void run_monitors(AnalysisContext const& context, StateIndex state, EvaSubstation& substation, FaultKind& flags,
                  MonitorEventList& events);

}  // namespace qxeva
