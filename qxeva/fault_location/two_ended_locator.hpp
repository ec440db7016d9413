#pragma once

#include <optional>

#include "fault_location/fleng_result.hpp"
#include "fault_location/line_model.hpp"
#include "fault_location/synchronisation.hpp"
#include "frame/options.hpp"

namespace qxeva {

/// Finds the point at which the voltages computed from both ends agree; this needs nothing of the fault or of the
/// sources. Unless `sync` has been found, its angle is fitted together with the position. Of the two points that a
/// balanced fault can then fit, the one at which the fault is a resistance is taken. A bolted one has no voltage to fit
/// the angle to: its position holds, but its currents are summed at an arbitrary angle and may seem to cancel.
///
/// `result`, all but its quality, is set when there is an acceptable solution.
Status zep_two_ended_fault_location(ZepOptions const& options, LineModel& line, Synchronisation const& sync,
                                    std::optional<FlengResult>& result);

}  // namespace qxeva
