/*
 * Resets the conclusions held for a feeder state, either those on phases, direction and location
 * alone or nearly all of them.
 */
#include "elements/state_results.hpp"

#include <utility>

namespace qxeva {

void feeder_state_fl_init(FeederStateResult& result) {
    result.ps_level = QualityLevel::kNone;
    result.ps_fault_type = FaultType::kNone;
    result.dir_level = QualityLevel::kNone;
    result.direction = FaultDirection::kUnset;
    result.fl_valid = false;
    fl_result_init(result.fl);
}

void feeder_state_result_init(FeederStateResult& result) {
    // Starting from a default result clears every field not copied back below, so a new field that
    // must survive needs its own line here.
    FeederStateResult before = std::exchange(result, FeederStateResult{});
    result.currents_by_model = before.currents_by_model;
    result.waveform_blocked = before.waveform_blocked;
    result.residual_fault = before.residual_fault;
    result.overcurrent = before.overcurrent;
    result.overcurrent_phases = before.overcurrent_phases;
    result.monitor = before.monitor;
    result.explanation = std::move(before.explanation);
}

}  // namespace qxeva
