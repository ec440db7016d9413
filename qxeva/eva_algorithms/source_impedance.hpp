#pragma once

#include <optional>

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

/// Estimates the network behind the measuring point from the change of voltages and currents since the previous
/// state: ZS = -dV / dI in each sequence. Writes the state's `source_impedances`, `short_circuit_power` and
/// `loop_correction`. A fault behind the measuring point gives no plausible impedance, but still a usable correction.
void feeder_source_impedance(FeederCall const& call);

/// The change of the feeder's current times the change of its busbar's voltage in one phase since the previous state,
/// from peak phasors; nothing when one of the four is missing.
std::optional<Complex> superimposed_phase_power(EvaFeeder const& feeder, EvaBusbar const& busbar, StateIndex state,
                                                ComponentPhase phase);

}  // namespace qxeva
