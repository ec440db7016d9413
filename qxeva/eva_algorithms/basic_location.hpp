// Single-ended fault location by the reactance method, one loop at a time. With A the loop's voltage drop per km and
// If the local estimate of the fault current, V = d A + Rf' If is solved for a real d and a real Rf'. The method is
// exact when the true fault current is in phase with If; the tolerance allows for a far end that feeds at another
// angle.
#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

/// No result for a loop without current or a feeder without line data.
BasicLocation eva_fault_location_LG_loop(FeederCall const& call);
BasicLocation eva_fault_location_LL_loop(FeederCall const& call);

}  // namespace qxeva
