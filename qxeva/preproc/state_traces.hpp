#pragma once

#include <string>

#include "preproc/preprocessed.hpp"

/// The tables of states that pre-processing writes to the trace. Each function tests the debug level itself.
namespace qxeva {

/// "Uf=1,Ub=0,Uw=0,If=2,Ib=0,Iw=0"
std::string counts_text(TransitionCounts const& counts);

/// For each system state the number of the record state that covers it, or dashes; with a line end.
std::string state_map_text(QueuedFile const& record);

void trace_states_before_synchronisation(Preprocessed const& data);
void trace_states_after_synchronisation(Preprocessed const& data);
void trace_states_after_split(QueuedFile const& record);

/// The system states, and under each the span of the record state that covers it.
void trace_summary(Preprocessed const& data);

}  // namespace qxeva
