#pragma once

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "frame/status.hpp"

namespace qxeva {

/// Builds the element model from the description and the pre-processed records: the measured elements, their
/// measurements in every system state, their connections, and the voltages that they inherit from one another.
/// The model borrows from the description and the records, and must not be used once either is gone.
Status register_usable_data(AnalysisContext const& context, EvaElements& elements);

/// Empties the model, however far its registration came.
inline void release_global_data(EvaElements& elements) { elements = {}; }

}  // namespace qxeva
