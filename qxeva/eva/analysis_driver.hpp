#pragma once

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "elements/eva_results.hpp"
#include "frame/status.hpp"
#include "monitoring/monitor_events.hpp"
#include "records/record_queue.hpp"

namespace qxeva {

/// The event analysis of one session, on a registered model: qualifies every element state, locates the faults,
/// recognises the sequences of states and draws the conclusion. It adds to what `results` holds already, fills the
/// model's states for the reports, and flags the queued records that show the fault. The first error ends it.
Status eva_run_diagnostic(AnalysisContext const& context, RecordQueue& queue, EvaElements& elements,
                          EvaResults& results, MonitorEventList& monitor_events);

}  // namespace qxeva
