// The weighted statements about the faults that the feeder states show, and the event flags that follow from them.
#pragma once

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "elements/eva_results.hpp"

namespace qxeva {

/// Adds a statement for a fault state that has a location or an overcurrent, and notes overload and overcurrent.
void add_fault_statement(AnalysisContext const& context, StateIndex state, EvaFeeder const& feeder,
                         EvaResults& results);

/// Computes how much a filled statement matters (`importance`), and that discounted by its quality (`weight`).
void eva_fault_statement(FaultRecord& fault);

/// A quarter for each conductor involved; all three phases give 1.
float eva_fault_type_weight(FaultType type);

/// Puts the weightiest statement first and makes it the main one.
void eva_sort_fault_statements(EvaResults& results);

/// Decides which locations and overcurrents are good enough to be reported and repeat no weightier one.
void mark_reportable_statements(SessionOptions const& options, EvaResults& results);

/// The important part of the event begins where the first statement does, until a sequence of states says otherwise.
void start_at_main_statement(EvaResults& results);

/// Flags the event by its main statement, the first one, once the conclusion has chosen it: the simplified conclusion
/// then tells of the fault whose location the answer and the reports give.
void flag_main_statement(EvaResults& results);

}  // namespace qxeva
