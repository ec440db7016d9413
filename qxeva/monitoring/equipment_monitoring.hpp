#pragma once

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "frame/status.hpp"
#include "monitoring/message_list.hpp"

namespace qxeva {

/// Finds the operations of every circuit breaker in its commands, contacts and currents, checks them against the
/// limits in the description, and appends the findings to `facts`. Runs after the registration, and advances the
/// counter of fact groups in `configuration`. kOk, or kMonitoringOutOfMemory when memory runs out on the way, which
/// ends the run: the facts appended so far go unreported.
Status run_monitoring(AnalysisContext const& context, Configuration& configuration, EvaElements const& elements,
                      MessageList& facts);

}  // namespace qxeva
