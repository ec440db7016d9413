// The walkers run the algorithm tables over one element in one system state and merge what the rows report.
// Unless told otherwise, the row with the best quality level decides, and the first of equally good ones.
#pragma once

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"

namespace qxeva {

/// Which poles of a breaker are open.
void eva_switchgear_position(AnalysisContext const& context, StateIndex state, EvaSwitchgear& switchgear);

/// Measurement checks, fault detection, shunt shots and faulted phases of a busbar.
void eva_busbar_analysis(AnalysisContext const& context, StateIndex state, EvaBusbar& busbar);

/// Measurement checks, derived quantities and the breaker position of a feeder. Starts the state's results afresh.
void eva_feeder_basics(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder,
                       EvaSubstation const& substation);

/// Fault detection, direction and faulted phases of a feeder. Needs the basics of this state and all of the one before.
void eva_feeder_fault_detection(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder);

/// Selects the faulted phases again, for a state that has been given currents by model since its fault detection.
void eva_feeder_second_phase_selection(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder);

/// The key without the quantities that open poles make meaningless.
[[nodiscard]] ChannelMask eva_clear_activation_bits(ChannelMask open_phases, ChannelMask key);

/// The key with all voltages but only the currents of the fault, which selects the loops that are worth evaluating.
[[nodiscard]] constexpr ChannelMask narrowed_to_fault(ChannelMask key, FaultType type) {
    return key & (conductors_of(type) | ChannelMask::kVoltages);
}

}  // namespace qxeva
