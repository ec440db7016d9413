// The quantities with which the later feeder algorithms reason. Each is written into the state's result.
#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

void feeder_symmetrical_voltages(FeederCall const& call);
void feeder_symmetrical_currents(FeederCall const& call);

/// 3 V0, less the offset that the voltage transformers show while the network is sound.
void feeder_3v0(FeederCall const& call);
void feeder_3i0(FeederCall const& call);

/// The residual current that the earthing of a sound source draws under the present 3 V0.
void feeder_3i0th_feeding(FeederCall const& call);
/// The residual current that the capacitance of a sound radial line draws under the present 3 V0.
void feeder_3i0th_feeder(FeederCall const& call);

void feeder_power(FeederCall const& call);
void feeder_power_change(FeederCall const& call);

/// Only traces whether the state has all that a load admittance needs.
void feeder_load_admittance(FeederCall const& call);

void feeder_impedance_loop_le(FeederCall const& call);
void feeder_impedance_loop_ll(FeederCall const& call);

}  // namespace qxeva
