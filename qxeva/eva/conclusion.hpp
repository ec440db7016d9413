// What a person reads first: which kind of event the records show, and where.
#pragma once

#include <string>

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "elements/eva_results.hpp"
#include "records/record_queue.hpp"

namespace qxeva {

/// Flags the event for each protection signal of a feeder that became active.
void flag_protection_operations(EvaElements const& elements, FaultKind& flags);

/// Takes the conclusion and the focus from the sequence around the main fault or, when no fault can be reported, from
/// the best sequence of all substations.
void conclude_by_sequences(AnalysisContext const& context, EvaElements& elements, EvaResults& results);

struct FlagsConclusion {
    std::string text;              ///< translated
    bool focus_discarded = false;  ///< the event is not about any one element
};

/// The simplified conclusion.
FlagsConclusion eva_flags_conclusion(FaultKind flags);

/// Stores the simplified conclusion, which also takes the place of a "Nothing special" conclusion where the records
/// show a change that no state holds. From here on the results are valid.
void conclude_by_flags(AnalysisContext const& context, EvaResults& results);

/// Words the focus. Without a focus element, the bay or station that all recorded channels share becomes it.
void find_focus(AnalysisContext const& context, EvaResults& results);

/// Marks the records whose currents show an overload, an overcurrent or a located fault.
void flag_records(EvaElements const& elements, EvaResults const& results, RecordQueue& queue);

}  // namespace qxeva
