#pragma once

#include "elements/element_model.hpp"

namespace qxeva {

/// Copies missing voltages along the closed connections of one state, between busbars and from and to feeders, and
/// associates each feeder with a busbar. `busbar_association` then says how surely: 3 by a closed connection, 2 by the
/// only possible one or by a choice among closed ones, 1 by a choice among unknown ones, 0 not at all.
void inherit_measurements(EvaSubstation& substation, StateIndex state);

/// True when L1, L2 and L3 are all measured and none of them stands out from its error.
bool all_phases_vanish(ComponentList const& list, ComponentKind kind);

}  // namespace qxeva
