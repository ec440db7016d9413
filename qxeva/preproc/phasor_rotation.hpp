#pragma once

#include <span>

#include "preproc/preprocessed.hpp"

/// Each phasor is estimated for the centre of its own window. To compare phasors of different states and records, all
/// are referred to one vector that starts at angle 0 with the first system state and turns at the system frequency.
namespace qxeva {

/// The angle of the reference vector at `time` on the common axis, radians. A time outside the table is posted as
/// fatal.
double PhaseAtTime(std::span<SystemState const> system_states, double time);

/// Refers the sinusoids of one channel in one record state to the reference vector, harmonic n by n times the angle.
void RotateStatePhasors(std::span<SystemState const> system_states, QueuedFile& record, int channel, int state);

void RotateRecordPhasors(std::span<SystemState const> system_states, QueuedFile& record);

/// Adds the record's time offset to the `changes` that its binary channels have so far.
void ShiftBinaryChangeTimes(QueuedFile& record);

}  // namespace qxeva
