// The walkers for switchgear and busbars, and the first one for feeders.
#include "eva/walkers.hpp"

#include <algorithm>
#include <span>

#include "elements/loop_quantities.hpp"
#include "eva/breaker_poles.hpp"
#include "eva/verdict_traces.hpp"
#include "eva_algorithms/algorithm_tables.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

/// The overcurrent threshold of a substation rests on at least this load, in A.
constexpr float kSmallestReferenceLoad = 100;

/// Runs the measurement checks. What they reject stays out of use until the end of the records.
template <typename Table, typename Element, typename Profile>
void check_measurements(Table table, AnalysisContext const& context, Element& element, StateIndex state,
                        Profile profile) {
    // Traced once before the checks and again at the end, so a trace shows which channels the
    // checks took away.
    trace_activation_key(profile.key);
    MessageContext const step{"MeasurementCheck", tracing(2)};
    ChannelMask invalid = ChannelMask::kNone;
    // The rows are not ranked here: each reported mask is added to the others. The channels are
    // cleared only after the whole table has run, so a channel that one row rejects can still be
    // used by the rows after it.
    run_rows(table, context, element, state, profile, [&](ChannelMask wrong) { invalid |= wrong; });
    // A row may name channels that are not in use. Dropping them keeps the trace and the clearing
    // to channels the element had.
    invalid &= profile.key;
    if (invalid != ChannelMask::kNone) {
        QX_TRACE(2, "Invalidated measurements (for all next states): %s\n", channel_mask_text(invalid).c_str());
        // The span starts at the current state, and earlier states keep their channels. With five
        // states and `state` 2, the masks of states 2, 3 and 4 are cleared.
        for (auto& later : std::span{element.states}.subspan(state)) component_mask_clear(later.components, invalid);
    }
    trace_activation_key(element.states[state].components.mask);
}

void detect_busbar_fault(AnalysisContext const& context, StateIndex state, EvaBusbar& busbar) {
    MessageContext const step{"FaultDetection"};
    BusbarStateResult& result = busbar.states[state].result;
    run_rows(busbar_rows::fault_detection(), context, busbar, state, busbar_profile(busbar, state),
             [&](FaultVerdict row) {
                 // The verdict follows the level alone. A better row that reports no fault
                 // replaces an earlier, weaker row that reported one, and a row no better than the
                 // starting level counts for nothing.
                 if (row.level <= result.fault_detection_quality) return;
                 result.fault_detection_quality = row.level;
                 result.fault_detected = row.fault;
             });
}

void detect_shunt_shot(AnalysisContext const& context, StateIndex state, EvaBusbar& busbar) {
    MessageContext const step{"ShuntCBShotDetection"};
    BusbarStateResult& result = busbar.states[state].result;
    run_rows(busbar_rows::shunt_shot_detection(), context, busbar, state, busbar_profile(busbar, state),
             [&](ShuntShot row) {
                 // Phases and level are replaced together. The phases of two rows are never
                 // united, unlike the open poles in `eva_switchgear_position`.
                 if (row.level <= result.shunt_shot_quality) return;
                 result.shunt_shot_quality = row.level;
                 result.shunt_shot_phases = row.phases;
             });
    trace_poles(result.shunt_shot_phases, result.shunt_shot_quality);
}

void select_busbar_phases(AnalysisContext const& context, StateIndex state, EvaBusbar& busbar) {
    MessageContext const step{"PhaseSelection"};
    BusbarStateResult& result = busbar.states[state].result;
    run_rows(busbar_rows::phase_selection(), context, busbar, state, busbar_profile(busbar, state),
             [&](PhaseSelectionResult row) {
                 if (row.level <= result.phase_selection_quality) return;
                 result.phase_selection_quality = row.level;
                 result.phase_selection_type = row.fault_type;
             });
    trace_verdict(fault_type_letters(result.phase_selection_type), result.phase_selection_quality);
}

// Gives one reference for the whole substation, in A. Feeders that are neither lines nor
// transformers do not count, and with none left the result is 100.
float largest_load_current(EvaSubstation const& substation) {
    float largest = kSmallestReferenceLoad;
    for (EvaFeeder const* feeder : substation.feeders) {
        if (!has_any(feeder->kind, FeederKind::kLineOrTransformer)) continue;
        // The nominal current is considered only when the feeder's maximum load does not beat the
        // largest value so far. From 100, a feeder with maximum load 80 and nominal current 400
        // gives 400; a next one with 450 and 600 gives 450.
        largest =
            feeder->max_load_current > largest ? feeder->max_load_current : std::max(largest, feeder->nominal_current);
    }
    return largest;
}

// Here the best row does not simply win: `BreakerPoles` collects every reported position and
// concludes once, with the auto-reclosing data and the duration of the state.
void find_breaker_position(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder) {
    MessageContext const step{"BreakerPosition", tracing(2)};
    BreakerPoles poles;
    run_rows(feeder_rows::breaker_position(), context, feeder, state, feeder_profile(feeder, state),
             [&](BreakerPosition const& row) { poles.take(row); });
    BreakerPosition const position = poles.conclude(feeder.auto_reclosing, context.system_state(state).duration());

    FeederStateResult& result = feeder.states[state].result;
    result.breaker_level = position.level;
    result.breaker_open = position.open;
    trace_poles(position.open, position.level);
    // With all three poles open, and at least average certainty, the state is left without a power
    // value. This has to come after the pre-processing, which includes the power row. One or two
    // open poles leave the power as it is.
    if (position.level >= QualityLevel::kAverage && position.open == ChannelMask::kAllPhases) {
        result.power = UncertainPhasor{};
    }
}

}  // namespace

void eva_switchgear_position(AnalysisContext const& context, StateIndex state, EvaSwitchgear& switchgear) {
    MessageContext const step{"Switchgear_position", tracing(2)};
    SwitchgearState& result = switchgear.states[state];
    result.position_quality = QualityLevel::kNone;
    result.open_phases = ChannelMask::kNone;
    run_switchgear_rows(context, switchgear, state, [&](ChannelMask phase, PolePosition row) {
        // Rows of equal level must pass, because each speaks for one phase. If L1 and L2 are both
        // reported open at the same level, both bits end up in `open_phases`; with the `<=` of the
        // busbar detectors the second would be lost.
        if (row.level < result.position_quality) return;
        result.position_quality = row.level;
        if (row.open) result.open_phases |= phase;
    });
    QX_TRACE(2, "Final Switchgear Position solution: %u\n", to_underlying(result.open_phases));
}

void eva_busbar_analysis(AnalysisContext const& context, StateIndex state, EvaBusbar& busbar) {
    BusbarStateResult& result = busbar.states[state].result;
    // The detectors compare each row with the level already stored, so a level left from an
    // earlier run would suppress new verdicts.
    result = {};
    result.detector_flags = component_detector_flags(busbar.states[state].components);
    // The profile is built anew for each table rather than kept, since this check can clear
    // channels that the next tables would otherwise still count on.
    check_measurements(busbar_rows::measurement_check(), context, busbar, state, busbar_profile(busbar, state));
    {
        MessageContext const step{"PreProcessing", tracing(2)};
        run_rows(busbar_rows::pre_processing(), context, busbar, state, busbar_profile(busbar, state));
    }
    detect_busbar_fault(context, state, busbar);
    detect_shunt_shot(context, state, busbar);
    // Without a detected fault, the phase selection fields keep their reset values.
    if (result.fault_detected) select_busbar_phases(context, state, busbar);
}

void eva_feeder_basics(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder,
                       EvaSubstation const& substation) {
    FeederState& qualified = feeder.states[state];
    qualified.dynamic_feeder = {};
    feeder_state_result_init(qualified.result);
    // The reference load covers all feeders of the substation, so each of them gets the same
    // threshold. For a ratio of 1.5 and no load above the minimum it is 150 A.
    qualified.result.overcurrent_threshold =
        context.options.eva.WeakOvercurrentRatio * largest_load_current(substation);
    qualified.result.detector_flags = component_detector_flags(qualified.components);
    check_measurements(feeder_rows::measurement_check(), context, feeder, state, feeder_profile(feeder, state));
    {
        MessageContext const step{"PreProcessing", tracing(2)};
        run_rows(feeder_rows::pre_processing(), context, feeder, state, feeder_profile(feeder, state));
    }
    find_breaker_position(context, state, feeder);
}

// Only the current bits of `open_phases` are looked at, and with none set the key comes back
// unchanged. With L1 and L2 open, the key loses both phase currents, both phase voltages, `kIN`
// and `kVN`, but keeps the line voltages and the channels of L3.
ChannelMask eva_clear_activation_bits(ChannelMask open_phases, ChannelMask key) {
    // With two poles open the phase-to-phase voltages stay in use.
    bool const with_line_voltages = is_single_phase(open_phases) || open_phases == ChannelMask::kAllPhases;
    for (ComponentPhase const phase : kPhases) {
        if (!has_any(open_phases, current_bit(phase))) continue;
        // A single open pole is enough to drop the neutral quantities.
        key &= ~(current_bit(phase) | ChannelMask::kIN | ChannelMask::kVN);
        key &= ~(with_line_voltages ? voltages_involving(phase) : voltage_bit(phase));
    }
    return key;
}

}  // namespace qxeva
