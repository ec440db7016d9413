#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

/// Rates a basic location by its current, the state's `duration` (s), its tolerance, its position on the feeder and
/// its fault resistance. An earth loop reaches 0.8 at most, a phase loop 0.9.
float basic_location_quality(BasicLocation const& location, EvaFeeder const& feeder, double duration);

}  // namespace qxeva
