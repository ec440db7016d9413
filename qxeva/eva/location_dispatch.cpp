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

/// Below this many cycles of a fault state in a record, the phasors rest on a window shorter than usual, and a
/// location on them is trusted only where they fit the signal.
constexpr double kLeastUsualCycles = 1.4;

/// Whether the phasors of a short window explain the signal they were fitted on, leaving at most 3 % of a signal's RMS
/// over the window: a window that mixes the fault with what came before it, or a transient that the signal model
/// misses, leaves more. A location on phasors that do not is withheld from one end and said to be uncertain from both,
/// and a short end that does not beside a longer one leaves the location to that one.
bool fits_its_signal(float unexplained) {
    constexpr float kMostUnexplained = 0.03F;
    return unexplained <= kMostUnexplained;
}

/// Below this share of the strongest signal of its kind in a feeder, a channel's fit does not count: a small signal
/// carries little of the location.
constexpr double kLeastCountedSignal = 0.2;

/// The part of the state that the record holds, where that is short: the part after a change in the record's last
/// cycle, which the location leaves out, or fewer than `kLeastUsualCycles` cycles that the phasors fit. Neither the
/// record's first cycle, where no change can be seen, nor what follows a change in its last cycle counts: either may
/// hold another state than this one.
std::optional<ShortRecordPart> short_part(AnalysisContext const& context, QueuedFile const& record, StateIndex state) {
    SystemState const& system = context.system_state(state);
    double const dt = record.times.sample_interval;
    double const origin = common_origin(record);
    double const end = common_time(record, record.analysed_sample_count);
    double const start = std::max(system.t1, origin);
    double const held = std::min(system.t2, end) - start;
    if (!(held > 0.0)) return std::nullopt;  // the record does not cover the state

    ShortRecordPart part{.record = record.path, .from = start, .length = held};
    part.length_noted = record.changes_seen_from >= 0;
    // The part begins at a change only where the record can show one there: one too short for a change near its
    // start or end shows none there, wherever another record puts it, and is told by its own length.
    bool const begins_within = system.t1 > origin + dt;
    double const at = (system.t1 - origin) / dt;
    bool const seen = record.changes_seen_from < 0 || (at >= record.changes_seen_from && at <= record.changes_seen_to);
    part.change_found = begins_within && seen;
    if (!part.change_found) {
        part.from = origin;
        part.length = end - origin;
    }
    auto const change = change_before_end(record);
    if (ends_early_in(record, system)) {
        // The record's own change, which may lie a little after the system's: the part that it holds of the fault.
        part.from = std::max(start, change.value_or(start));
        part.length = std::max(0.0, end - part.from);
        part.change_found = begins_within;
        part.left_out = true;
        part.after_end_change = change.has_value();
        QX_TRACE(1, "Record %s ends %.1f ms into state %d, too little for its phasors\n", record.path.c_str(),
                 part.length * 1000, state + 1);
        return part;
    }
    double const cycle = system.mean_frequency() > 0 ? 1.0 / system.mean_frequency() : 0.0;
    double usable = held;
    if (!begins_within) usable -= cycle;
    if (change) usable -= std::max(0.0, std::min(system.t2, end) - *change);
    if (usable >= kLeastUsualCycles * cycle) return std::nullopt;
    QX_TRACE(1, "Record %s holds %.1f ms of state %d, a short window for its phasors\n", record.path.c_str(),
             held * 1000, state + 1);
    return part;
}

/// The first record that measures the feeder and holds a short part of the state.
std::optional<ShortRecordPart> short_part(AnalysisContext const& context, EvaFeeder const& feeder, StateIndex state) {
    for (QueuedFile const* record : context.preprocessed.usable_records) {
        if (!draws_on(feeder, *record)) continue;
        if (auto part = short_part(context, *record, state)) return part;
    }
    return std::nullopt;
}

/// The first record of the line's other end that holds a short part of the state, where the feeder's own records do
/// not measure that end too; `record` names it.
std::optional<ShortRecordPart> short_remote_part(AnalysisContext const& context, EvaFeeder const* remote,
                                                 EvaFeeder const& feeder, StateIndex state, QueuedFile const*& record) {
    record = nullptr;
    if (remote == nullptr) return std::nullopt;
    for (QueuedFile const* candidate : context.preprocessed.usable_records) {
        if (!draws_on(*remote, *candidate) || draws_on(feeder, *candidate)) continue;
        auto part = short_part(context, *candidate, state);
        if (!part) continue;
        record = candidate;
        return part;
    }
    return std::nullopt;
}

/// The largest share of a signal's RMS over its window that the main phasors of the feeder's own measurements in the
/// state leave unexplained, among the signals of at least `kLeastCountedSignal` of the strongest of their kind.
float unexplained_share(EvaFeeder const& feeder, StateIndex state) {
    auto const& components = feeder.states[state].components.components;
    auto const counts = [](Component const& c) { return c.is_main_phasor() && c.is_own_measurement(); };
    double strongest_current = 0.0;
    double strongest_voltage = 0.0;
    for (Component const& c : components) {
        if (!counts(c)) continue;
        double& strongest = c.kind == ComponentKind::kCurrent ? strongest_current : strongest_voltage;
        strongest = std::max(strongest, c.phasor().abs());
    }
    float worst = 0.0F;
    for (Component const& c : components) {
        if (!counts(c)) continue;
        double const strongest = c.kind == ComponentKind::kCurrent ? strongest_current : strongest_voltage;
        if (c.phasor().abs() < kLeastCountedSignal * strongest) continue;
        ChannelStateSummary const& summary = c.channel->state_summaries[c.record_state];
        if (summary.rms > 0.0F) worst = std::max(worst, summary.residual_rms / summary.rms);
    }
    return worst;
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

/// The longest part of the state that a record measuring the feeder holds, s. A record that shows no change where the
/// state begins and ends in the first cycle after a change of its own within it holds none of it for certain: what
/// lies before that change may be another state, such as the load before the fault.
double longest_part(AnalysisContext const& context, EvaFeeder const& feeder, StateIndex state) {
    SystemState const& system = context.system_state(state);
    double longest = 0.0;
    for (QueuedFile const* record : context.preprocessed.usable_records) {
        if (!draws_on(feeder, *record)) continue;
        auto const change = change_before_end(*record);
        bool const begins_within = system.t1 > common_origin(*record) + record->times.sample_interval;
        if (change && !begins_within && *change < system.t2 - kSameTransition) continue;
        double const end = change.value_or(common_time(*record, record->analysed_sample_count));
        longest = std::max(longest, std::min(system.t2, end) - std::max(system.t1, common_origin(*record)));
    }
    return longest;
}

/// By this many cycles of the fault state the other end's record must be the longer for a short end beside it to be
/// judged alone; records cut alike at both ends are located on together, as their phasors mix alike.
constexpr double kLongerByCycles = 0.5;

/// Where one end's record is short and fits poorly while the other end's holds clearly more of the state, the
/// location rests on that other end alone: phasors that mix the fault with what came before it at one end alone do
/// not meet the other end's at the fault, and pull a right answer of the longer end away.
void leave_short_end_out(AnalysisContext const& context, EvaFeeder const& short_end, EvaFeeder const& other_end,
                         StateIndex state, ShortRecordPart& part) {
    SystemState const& system = context.system_state(state);
    double const cycle = system.mean_frequency() > 0 ? 1.0 / system.mean_frequency() : 0.0;
    if (longest_part(context, other_end, state) < longest_part(context, short_end, state) + kLongerByCycles * cycle)
        return;
    float const unexplained = unexplained_share(short_end, state);
    if (fits_its_signal(unexplained)) return;
    QX_TRACE(1, "The short record %s leaves %.1f%% of a signal unexplained; the longer end locates alone\n",
             part.record.c_str(), unexplained * 100);
    part.unexplained = unexplained;
    part.left_out = true;
    part.beside_longer_end = true;
}

Status eva_fault_location(AnalysisContext const& context, EvaElements const& elements, StateIndex state,
                          EvaFeeder& feeder) {
    FeederStateResult& result = feeder.states[state].result;
    bool const ahead = result.has_fault() && result.is_forward();
    std::optional<ShortRecordPart> own;
    if (ahead) own = short_part(context, feeder, state);
    EvaFeeder const* const remote = find_measured_feeder(elements.feeders, feeder.remote_feeder);
    QueuedFile const* far_record = nullptr;
    std::optional<ShortRecordPart> far;
    if (ahead && !(own && own->left_out)) far = short_remote_part(context, remote, feeder, state, far_record);
    // Each end is judged on its own record: a short end beside a longer one that fits leaves the location to it.
    auto const fits = [&](EvaFeeder const& end, std::optional<ShortRecordPart> const& part) {
        return !part || fits_its_signal(unexplained_share(end, state));
    };
    if (own && !own->left_out && remote != nullptr && (!far || (!far->left_out && fits(*remote, far))))
        leave_short_end_out(context, feeder, *remote, state, *own);
    if (far && !far->left_out && (!own || (!own->left_out && fits(feeder, own))))
        leave_short_end_out(context, *remote, feeder, state, *far);
    if (own && own->left_out) result.short_part = own;
    if (ahead && !result.short_part) {
        QueuedFile const* const left_out = far && far->left_out ? far_record : nullptr;
        ChannelMask const unusable = run_basic_location(context, state, feeder);
        if (carries_fault_current(result)) {
            run_medium_voltage_location(context, state, feeder);
            trace_flush();
            if (Status const status = run_line_location(context, elements, state, feeder, unusable, left_out);
                status != kOk)
                return status;
            trace_flush();
        }
        // A location from one end must fit the record that it rests on; from both ends, phasors that mix the fault
        // with what came before it still meet at the fault, as the equations of the line are linear and both ends
        // see the same mixture, so there it is only said to be uncertain. Beside the other end left out, a short
        // record of this end keeps its location: withheld there, it lost more right answers than wrong ones.
        bool const one_ended = remote == nullptr;
        auto& part = own ? own : far;
        if (left_out == nullptr && part && result.fl_valid) {
            part->unexplained = unexplained_share(feeder, state);
            if (!one_ended) part->unexplained = std::max(part->unexplained, unexplained_share(*remote, state));
            QX_TRACE(1, "The phasors of the short state leave %.1f%% of a signal unexplained\n",
                     part->unexplained * 100);
            if (!fits_its_signal(part->unexplained)) {
                if (one_ended) {
                    part->left_out = true;
                    drop_location(result);
                }
                result.short_part = part;
            }
        }
        if (left_out != nullptr && !result.short_part) result.short_part = far;
    }
    check_reach(feeder, result);
    check_within_line(feeder, result);
    withhold_tolerance(context, feeder, result);
    if (carries_fault_current(result)) examine_fault_current(feeder, state);
    return kOk;
}

}  // namespace qxeva
