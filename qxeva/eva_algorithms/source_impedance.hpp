#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

/// Estimates the network behind the measuring point from the change of voltages and currents since the previous
/// state: ZS = -dV / dI in each sequence. Writes the state's `source_impedances`, `short_circuit_power` and
/// `loop_correction`. A fault behind the measuring point gives no plausible impedance, but still a usable correction.
void feeder_source_impedance(FeederCall const& call);

}  // namespace qxeva
