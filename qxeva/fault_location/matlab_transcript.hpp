#pragma once

#include "fault_location/line_model_builder.hpp"

namespace qxeva {

/// Traces the line and the phasors of both ends as a MATLAB script, so that a two-ended location can be studied.
void trace_two_ended_transcript(LocatedLine const& located, LineModel const& line, double delta);

}  // namespace qxeva
