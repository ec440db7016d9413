// What the voltages and the shunt-breaker contacts of a busbar show.
#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

/// Writes the state's `sequence_voltages`.
void bus_symmetrical_voltages(BusbarCall const& call);

FaultVerdict bus_fd_undervoltage(BusbarCall const& call);
FaultVerdict bus_fd_overvoltage(BusbarCall const& call);

/// Gives no result, rather than "no fault", so that it never outweighs a phase row.
FaultVerdict bus_fd_neutral_overvoltage(BusbarCall const& call);

/// A shunt breaker earths one phase solidly: that voltage vanishes and the neutral is fully displaced.
ShuntShot bus_shunt_cb_by_voltages(BusbarCall const& call);

ShuntShot bus_shunt_cb_by_contacts(BusbarCall const& call);

}  // namespace qxeva
