// Condenses the verdicts of the algorithms into one code and a set of flags for each element state, and words them.
#pragma once

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "elements/eva_results.hpp"
#include "frame/options.hpp"

namespace qxeva {

/// Sets the code and the flags.
void eva_busbar_state_code(StateIndex state, EvaBusbar& busbar);

/// Sets the code, the flags and the explanation.
void eva_feeder_state_text(StateIndex state, EvaFeeder& feeder);

/// How well founded the state's code is: from the levels of its verdicts and the measurements behind them.
float feeder_state_quality(FeederState const& state);
float busbar_state_quality(BusbarState const& state);

/// Sets the importance, the quality figure, the state string and the details from the code.
void eva_busbar_state_string(StateIndex state, EvaBusbar& busbar);
void eva_feeder_state_string(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder);

/// Words again the details of each fault statement's state whose statement weighs too little for its location to be
/// reported, so that they show no distance. A location that only repeats a reported one keeps its distance.
void eva_word_withheld_locations(SessionOptions const& options, EvaElements& elements, EvaResults const& results);

/// True when the breaker is closed, the fault lies on the feeder itself, and no other flag qualifies that.
inline bool is_faulted(FeederState const& state) {
    return state.state_code == FeederStateCode::kFault && state.state_flags == StateFlags::kFaulted;
}

/// True for a fault state, whatever the position of the breaker.
inline bool shows_fault(FeederStateCode code) {
    return code == FeederStateCode::kFault || code == FeederStateCode::kClearedFault;
}

/// False when a plausibility check has rejected a measurement of the state.
bool has_valid_measurements(FeederStateResult const& result);

/// The phases in which the detection whose first slot is `slot_of_l1` has found a fault.
ChannelMask phases_detected(FeederStateResult const& result, DetectionSlot slot_of_l1);

}  // namespace qxeva
