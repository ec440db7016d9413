// Which poles of a circuit breaker are open, each from one kind of evidence.
#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

/// A pole without measurable current is open at no level, so it follows the other poles: an unloaded line carries
/// nothing either.
BreakerPosition feeder_breaker_position_by_current(FeederCall const& call);

/// Under a neutral displacement a closed feeder draws residual current, even when it is sound.
BreakerPosition feeder_breaker_position_by_3i0(FeederCall const& call);

/// No voltage and no current.
BreakerPosition feeder_dead_line(FeederCall const& call);

BreakerPosition feeder_series_cb_contacts(FeederCall const& call);

PolePosition breaker_position_by_phase_current(SwitchgearCall const& call);

}  // namespace qxeva
