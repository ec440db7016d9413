// The direction of a fault from the angle of the impedance of one loop that has started.
#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

// With the loop's own voltage.
DirectionVerdict feeder_dir_earth_loop(FeederCall const& call);
DirectionVerdict feeder_dir_phase_loop(FeederCall const& call);

// With the voltages of the sound phases, which keep their angle when a close-in fault has collapsed the loop's own.
DirectionVerdict feeder_dir_earth_loop_sound_voltages(FeederCall const& call);
DirectionVerdict feeder_dir_phase_loop_sound_voltages(FeederCall const& call);

}  // namespace qxeva
