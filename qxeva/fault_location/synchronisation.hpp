#pragma once

#include "fault_location/fleng_result.hpp"
#include "fault_location/line_model.hpp"
#include "frame/options.hpp"

namespace qxeva {

/// The angle by which the remote end's phasors must be turned to share the local end's time frame.
struct Synchronisation {
    bool found = false;
    double delta = 0;           ///< rad
    double delta_variance = 0;  ///< rad²; negative when it is not known.
    float cost_db = kNoCost;
};

/// Carries the phasors of a period without fault from both ends to the middle of the line, and turns the remote ones
/// until the two agree best. When they are not `asynchronous`, the angle in `sync` is only judged. A high cost does not
/// reject the angle; it lowers the quality of the location.
Status zep_nofl_synchronization(ZepOptions const& options, LineModel& line, Period period, bool asynchronous,
                                Synchronisation& sync);

}  // namespace qxeva
