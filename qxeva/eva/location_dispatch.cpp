#include "eva/location_dispatch.hpp"

#include <algorithm>
#include <cmath>

#include "elements/dead_channels.hpp"
#include "eva/locators.hpp"
#include "eva/state_codes.hpp"
#include "eva/status_codes.hpp"
#include "eva/verdict_traces.hpp"
#include "eva_algorithms/fault_current_estimate.hpp"
#include "fault_location/line_model_builder.hpp"
#include "frame/messages.hpp"
#include "platform/paths.hpp"
#include "preproc/system_states.hpp"

namespace qxeva {
namespace {

/// A reach up to this, in km, counts as not given.
constexpr float kNoReach = 1e-6F;

/// The feeder's own criteria see a fault, its direction is known, and all poles are closed.
bool carries_fault_current(FeederStateResult const& result) {
    return result.has_fault() && result.fd_specific && has_result(result.dir_level) && !result.has_open_poles();
}

void check_reach(EvaFeeder const& feeder, FeederStateResult& result) {
    float const reach = feeder.fault_location_range;
    if (!result.fl_valid || reach <= kNoReach || std::abs(result.fl.distance) <= reach) return;
    QX_TRACE(1,
             "Fault locator result is INVALID because the distance (%g km) exceeds the fault locator reach (%g km)\n",
             result.fl.distance, reach);
    drop_location(result);
}

/// Behind the feeder's end a distance names no place: the model did not fit. Beyond the line a fault may lie within
/// the reach, but not beyond a length that was only assumed, which no reach bounds.
void check_within_line(EvaFeeder const& feeder, FeederStateResult& result) {
    FlResult const& fl = result.fl;
    bool const beyond_assumed_length = feeder.length_assumed && fl.distance > fl.line_length;
    if (!result.fl_valid || (fl.distance >= 0 && !beyond_assumed_length)) return;
    QX_TRACE(1, "Fault locator result is INVALID because the distance (%g km) lies outside the line (0 to %g km)\n",
             fl.distance, fl.line_length);
    drop_location(result);
}

bool description_cut(Psd const& psd) {
    bool cut = false;
    for_each_table(psd, [&cut](auto const& table, PsdTableFacts const&) { cut = cut || table.refused() > 0; });
    return cut;
}

/// A tolerance is the locator's own error for the line as described. Where the length was assumed or the
/// description cut short, the error of that is unknown, so no tolerance is given.
void withhold_tolerance(AnalysisContext const& context, EvaFeeder const& feeder, FeederStateResult& result) {
    if (!result.fl_valid || result.fl.tolerance < 0 || (!feeder.length_assumed && !description_cut(context.psd)))
        return;
    QX_TRACE(2, "The tolerance of the fault location (%g km) is withheld: the line data are not all described\n",
             result.fl.tolerance);
    result.fl.tolerance = kNotAvailable;
}

/// The fewest cycles of a fault state that a record must hold for phasors good enough to locate on.
constexpr double kLeastCyclesToLocate = 1.4;

/// The part of the state that the record holds, where that is too short for its phasors to locate on: less than a
/// cycle after the change that began it before the record ends, or fewer than `kLeastCyclesToLocate` cycles. Neither
/// the record's first cycle, where no change can be seen, nor what follows a change in its last cycle, which no state
/// of its own could hold, counts: either may hold another state than this one.
std::optional<ShortRecordPart> too_short_part(AnalysisContext const& context, QueuedFile const& record,
                                              StateIndex state) {
    SystemState const& system = context.system_state(state);
    double const dt = record.times.sample_interval;
    double const origin = common_origin(record);
    double const end = common_time(record, record.analysed_sample_count);
    double const start = std::max(system.t1, origin);
    double const held = std::min(system.t2, end) - start;
    if (!(held > 0.0)) return std::nullopt;  // the record does not cover the state

    double const cycle = system.mean_frequency() > 0 ? 1.0 / system.mean_frequency() : 0.0;
    auto const change = change_before_end(record);
    bool const after_late_change = change && system.t1 >= *change - dt;
    double usable = held;
    if (system.t1 <= origin + dt) usable -= cycle;
    if (change && !after_late_change) usable -= std::max(0.0, std::min(system.t2, end) - *change);
    if (!after_late_change && usable >= kLeastCyclesToLocate * cycle) return std::nullopt;
    QX_TRACE(1, "Record %s holds %.1f ms of state %d, too little to locate on\n", record.path.c_str(), held * 1000,
             state + 1);
    return ShortRecordPart{.record = platform::file_name(record.path), .from = system.t1, .length = held};
}

/// The first record that measures the feeder and holds too little of the state to locate on.
std::optional<ShortRecordPart> too_short_part(AnalysisContext const& context, EvaFeeder const& feeder,
                                              StateIndex state) {
    for (QueuedFile const* record : context.preprocessed.usable_records) {
        if (!draws_on(feeder, *record)) continue;
        if (auto part = too_short_part(context, *record, state)) return part;
    }
    return std::nullopt;
}

/// The record of the line's other end, when it holds too little of the state to locate on and the feeder's own
/// records do not measure that end too.
QueuedFile const* short_remote_record(AnalysisContext const& context, EvaElements const& elements,
                                      EvaFeeder const& feeder, StateIndex state, std::optional<ShortRecordPart>& part) {
    EvaFeeder const* const remote = find_measured_feeder(elements.feeders, feeder.remote_feeder);
    if (remote == nullptr) return nullptr;
    for (QueuedFile const* record : context.preprocessed.usable_records) {
        if (!draws_on(*remote, *record) || draws_on(feeder, *record)) continue;
        part = too_short_part(context, *record, state);
        if (part) {
            part->other_end = true;
            return record;
        }
    }
    return nullptr;
}

void find_directional_overcurrent(FeederStateResult& result, bool direction_agrees) {
    MessageContext const step{"OVC"};
    ChannelMask const phases = phases_detected(result, DetectionSlot::kStrongOvercurrentL1);
    bool const strong = phases != ChannelMask::kNone;
    if (strong && direction_agrees) {
        result.overcurrent = true;
        result.overcurrent_phases = phases;
        QX_TRACE(2, "Directional overcurrent found, phase(s)=%s\n", phase_letters(phases).c_str());
    } else {
        QX_TRACE(3, "Directional overcurrent analysis:\n  Strong phase overcurrent: %sOK.\n  Direction: %sOK.\n",
                 strong ? "" : "not ", direction_agrees ? "" : "not ");
    }
}

void examine_fault_current(EvaFeeder& feeder, StateIndex state) {
    FeederStateResult& result = feeder.states[state].result;
    bool const into_feeder = has_any(feeder.kind, FeederKind::kLineOrTransformer) && result.is_forward();
    bool const from_source = feeder.is_feeding() && result.is_backward();
    find_directional_overcurrent(result, feeder.is_feeding() ? from_source : into_feeder);
    if (into_feeder || from_source) {
        MessageContext const step{"LocalEndFaultCurrent"};
        if (!feeder_fault_current_estimate(feeder, state)) QX_TRACE(2, "Icc not computed\n");
    }
}

}  // namespace

void discard_dead_currents(EvaElements& elements) {
    for (EvaFeeder& feeder : elements.feeders) {
        EvaFeeder const* const other_end = find_measured_feeder(elements.feeders, feeder.remote_feeder);
        if (feeder.kind != FeederKind::kTransmission || other_end == nullptr) continue;
        for (ComponentPhase const phase : kPhases) {
            if (!has_dead_current(feeder, *other_end, phase)) continue;
            msg_number_printf(kCurrentChannelDead, MsgLevel::kUnspecified, "{|Feeder|} %s, L%zu", feeder.name.c_str(),
                              phase_index(phase) + 1);
            for (FeederState& state : feeder.states) component_mask_clear(state.components, current_bit(phase));
            feeder.dead_currents.push_back(static_cast<int>(phase_index(phase)) + 1);
        }
    }
}

Status eva_fault_location(AnalysisContext const& context, EvaElements const& elements, StateIndex state,
                          EvaFeeder& feeder) {
    FeederStateResult& result = feeder.states[state].result;
    if (result.has_fault() && result.is_forward()) result.short_part = too_short_part(context, feeder, state);
    if (result.has_fault() && result.is_forward() && !result.short_part) {
        QueuedFile const* const left_out = short_remote_record(context, elements, feeder, state, result.short_part);
        ChannelMask const unusable = run_basic_location(context, state, feeder);
        if (carries_fault_current(result)) {
            run_medium_voltage_location(context, state, feeder);
            trace_flush();
            if (Status const status = run_line_location(context, elements, state, feeder, unusable, left_out);
                status != kOk)
                return status;
            trace_flush();
        }
    }
    check_reach(feeder, result);
    check_within_line(feeder, result);
    withhold_tolerance(context, feeder, result);
    if (carries_fault_current(result)) examine_fault_current(feeder, state);
    return kOk;
}

}  // namespace qxeva
