// Plausibility of the measurements, checked before anything is concluded from them. Each check notes its verdict in
// the state, posts what it finds at the level of its [VerifyInputs] option, which can also switch it off, and returns
// the measurements that are wrong.
#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

/// VA + VB + VC + VN = 0.
ChannelMask bus_voltage_sum_pe_check(BusbarCall const& call);
ChannelMask feeder_voltage_sum_pe_check(FeederCall const& call);

/// VAB + VBC + VCA = 0.
ChannelMask bus_voltage_sum_pp_check(BusbarCall const& call);
ChannelMask feeder_voltage_sum_pp_check(FeederCall const& call);

/// IA + IB + IC + IN = 0. Recognises a neutral transformer that is connected the wrong way round.
ChannelMask feeder_current_sum_check(FeederCall const& call);

/// Three voltages near nominal are not a negative sequence.
ChannelMask bus_phase_rotation_pe_check(BusbarCall const& call);
ChannelMask bus_phase_rotation_pp_check(BusbarCall const& call);
ChannelMask feeder_voltage_phase_rotation(FeederCall const& call);

/// Three balanced load currents are not a negative sequence.
ChannelMask feeder_current_phase_rotation(FeederCall const& call);

/// One voltage cannot collapse while a balanced load flows on.
ChannelMask feeder_fuse_failure(FeederCall const& call);

}  // namespace qxeva
