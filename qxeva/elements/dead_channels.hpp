// Channels that record nothing although the line is in service. Their zeros look like a measurement, and every fault
// locator would turn them into a distance.
#pragma once

#include "elements/element_model.hpp"

namespace qxeva {

/// The phase's voltage stays nil, in its phasors and in its signal, through every change of state, even while the
/// feeder carries plain load.
bool has_dead_voltage(EvaFeeder const& feeder, ComponentPhase phase);

/// The phase's current is nil in all states, in its phasors and in its signal, although the other end of the line
/// carries a load that can only pass here.
bool has_dead_current(EvaFeeder const& feeder, EvaFeeder const& other_end, ComponentPhase phase);

/// The phase's current is nil in all states, in its phasors and in its signal, while another phase of the feeder
/// carries current in one of them: a dead channel, or a pole that stayed open through the whole record.
bool has_flat_current(EvaFeeder const& feeder, ComponentPhase phase);

}  // namespace qxeva
