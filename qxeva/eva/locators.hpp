// The three stages of `eva_fault_location`, each for a feeder state with a forward fault.
#pragma once

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "fault_location/fleng_result.hpp"
#include "frame/status.hpp"

namespace qxeva {

/// Locates from the impedance of the faulted loop. Returns the voltages that say nothing about the distance, because
/// a surge arrester or a shunt breaker holds them down.
ChannelMask run_basic_location(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder);

/// Locates on a radial distribution feeder: on its topology if that is described, else with a global load model.
void run_medium_voltage_location(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder);

/// Locates on a transmission line with two ends, without the voltages in `unusable` and the feeders that `left_out`
/// (if given) measures.
Status run_line_location(AnalysisContext const& context, EvaElements const& elements, StateIndex state,
                         EvaFeeder& feeder, ChannelMask unusable, QueuedFile const* left_out = nullptr);

/// Takes what the line locators found into a state's results. They know better than the phase selection and, when
/// they have both ends, better than the fault detection.
void take_line_location(FlengResult const& found, float line_length, FeederStateResult& result);

/// Sets the distance, in km, and its share of the line.
inline void set_distance(FlResult& fl, float distance, float line_length) {
    fl.distance = distance;
    fl.line_length = line_length;
    fl.percent = line_length > 0 ? distance * 100 / line_length : kNotAvailable;
}

inline void drop_location(FeederStateResult& result) {
    result.fl_valid = false;
    fl_result_init(result.fl);
}

/// True for a feeder that is supplied from this substation alone.
inline bool is_radial(EvaFeeder const& feeder) {
    return feeder.role == FeederRole::kRadial || feeder.role == FeederRole::kLoop;
}

}  // namespace qxeva
