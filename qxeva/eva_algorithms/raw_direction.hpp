// Whether a detected fault lies in front of the measuring point or behind it, before its phases are known.
#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

/// A sound feeder carries the residual current that its own admittance draws; a faulted one carries another.
DirectionVerdict feeder_dir_3i0(FeederCall const& call);

/// The power that flows towards a fault is large and nearly reactive.
DirectionVerdict feeder_dir_positive_sequence_power(FeederCall const& call);

// With S0 = V0 conj(I0), the faulted feeder sees the rest of the network as its load, with the sign reversed: the
// capacitance of an isolated network gives Q0 > 0, the losses of a compensated one P0 < 0.
DirectionVerdict feeder_dir_residual_reactive_power(FeederCall const& call);
DirectionVerdict feeder_dir_residual_active_power(FeederCall const& call);

/// More current than can come in through the line's own impedance.
DirectionVerdict feeder_dir_max_current_meshed(FeederCall const& call);
/// A radial feeder has no source that could feed a fault behind it.
DirectionVerdict feeder_dir_max_current_radial(FeederCall const& call);
/// A source feeds faults on the busbar's side.
DirectionVerdict feeder_dir_max_current_feeding(FeederCall const& call);

/// Directional starts and trips of the feeder's protection.
DirectionVerdict feeder_dir_binaries(FeederCall const& call);

}  // namespace qxeva
