#pragma once

#include "elements/state_results.hpp"

namespace qxeva {

/// Writes what the results of both locators have in common, for a fault `distance` km down a feeder of `length` km.
inline FlResult& begin_location(FeederStateResult& result, float length, double distance) {
    result.fl_valid = true;
    FlResult& location = result.fl;
    location.distance = static_cast<float>(distance);
    location.percent =
        location.distance >= 0.0F && length > 0.0F ? static_cast<float>(100.0 * distance / length) : kNotAvailable;
    location.tolerance = kNotAvailable;
    location.fault_type = result.ps_fault_type;
    location.estimated = false;
    location.costs_valid = false;
    location.nodes_valid = true;
    return location;
}

}  // namespace qxeva
