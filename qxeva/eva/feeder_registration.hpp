#pragma once

#include <vector>

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "frame/status.hpp"

namespace qxeva {

/// Completes a feeder whose `EvaElement` part and `psd_feeder` are set: its ratings, what it reaches, the route and
/// the impedances of its line and the admittance of its source. Notes the nominal 3I0 in the description where that
/// gives none.
Status register_feeder(AnalysisContext const& context, EvaFeeder& feeder);

/// The node ids of the other feeders that the feeder's line leads to.
std::vector<std::uint32_t> far_end_feeder_ids(Psd const& psd, EvaFeeder const& feeder);

}  // namespace qxeva
