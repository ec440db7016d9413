// Whether two states of an element tell the same story, so that a sequence may merge them.
#pragma once

#include <cstddef>
#include <vector>

#include "elements/element_model.hpp"

namespace qxeva {

/// Compares breaker position, shunt shot, fault detection, phases, direction and location, in this order. The
/// comparison ends, as equivalent, at the first result other than the shunt shot that neither state has.
bool feeder_states_equivalent(StateIndex first, StateIndex second, EvaFeeder const& feeder);

/// Compares shunt shot, fault detection and phases.
bool busbar_states_equivalent(StateIndex first, StateIndex second, EvaBusbar const& busbar);

inline void state_seq_remove(std::vector<EffectiveState>& sequence, std::size_t index) {
    sequence.erase(sequence.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace qxeva
