// How far a location can be trusted, from 0 to 1: a sum of terms whose maxima add up to 1.
#pragma once

#include <optional>

#include "fault_location/fleng_result.hpp"
#include "frame/options.hpp"

namespace qxeva {

/// Durations are in s. `prefault_duration` is given when the ends were synchronised on the prefault state.
float two_ended_quality(FlengResult const& result, ZepOptions const& options, std::optional<double> prefault_duration,
                        double fault_duration);

/// `line_length` and the locator's `reach` are in km.
float single_ended_quality(FlengResult const& result, ZepOptions const& options, double fault_duration,
                           double line_length, double reach);

}  // namespace qxeva
