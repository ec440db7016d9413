// Evidence on whether two elements of a substation are connected: their voltages, and the switches between them.
#pragma once

#include <optional>

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"

namespace qxeva {

/// The main phasor of a quantity if the element measures it on a channel of its own, else null.
Component const* own_measurement(ComponentList const& list, ComponentKind kind, ComponentPhase phase);

/// True when two measured phasors agree within their uncertainties and the timing errors of their recorders.
bool phasors_similar(AnalysisContext const& context, StateIndex state, Component const& first, Component const& second);

/// `phasors_similar` of the two elements' own measurements; false when either has none.
bool voltages_similar(AnalysisContext const& context, StateIndex state, ComponentList const& first,
                      ComponentList const& second, ComponentKind kind, ComponentPhase phase);

/// Stands for earth in `eva_find_connection`, opposite a busbar.
inline constexpr ElementHead kGroundNode{PsdObjectType::kNode, 0};
/// Stands for the far end of the line in `eva_find_connection`, opposite a feeder.
inline constexpr ElementHead kFarEndNode{PsdObjectType::kNode, static_cast<std::uint32_t>(-2)};

struct Connection {
    ConnectionStatus status = ConnectionStatus::kUnknown;  ///< in normal operation, as far as the description tells
    int switchgear_index = -1;  ///< of the one breaker in between, in the substation's `switchgear`; -1: none measured
};

/// The connection through the first group that holds both objects; nothing when no group does. It is the same in
/// every system state.
std::optional<Connection> eva_find_connection(EvaSubstation const& substation, ElementHead first, ElementHead second);

/// The index in the substation's `switchgear`, or -1.
int substation_switchgear_index(EvaSubstation const& substation, ElementHead head);

}  // namespace qxeva
