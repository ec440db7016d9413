// Whether a feeder shows a fault, by one criterion each. Besides returning its verdict, each algorithm notes it in its
// `DetectionSlot` of the state.
#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

// Generic criteria: there is a fault somewhere.

/// A low voltage counts only while current flows; otherwise the line is just dead.
FaultVerdict feeder_fd_undervoltage(FeederCall const& call);
FaultVerdict feeder_fd_overvoltage(FeederCall const& call);
FaultVerdict feeder_fd_neutral_overvoltage(FeederCall const& call);
FaultVerdict feeder_fd_waveform_earth_fault(FeederCall const& call);
FaultVerdict feeder_fd_start_binaries(FeederCall const& call);
/// A supply transformer's current rises by more than any one feeder's load could explain.
FaultVerdict feeder_fd_current_variation(FeederCall const& call);

// Specific criteria: fault current flows through this feeder.

FaultVerdict feeder_fd_residual_overcurrent(FeederCall const& call);
FaultVerdict feeder_fd_phase_overcurrent(FeederCall const& call);
/// Also writes the state's `loop_started`.
FaultVerdict feeder_fd_impedance(FeederCall const& call);
FaultVerdict feeder_fd_trip_binaries(FeederCall const& call);

}  // namespace qxeva
