// Tell the user, through messages at the levels of [FaultAnalysis], what a faulted feeder went through.
#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

bool feeder_detect_voltage_drop(FeederCall const& call);
bool feeder_detect_high_current(FeederCall const& call);

}  // namespace qxeva
