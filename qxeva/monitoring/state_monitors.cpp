/*
 * Carries the breaker and fault history of a substation from one system state to the next. For
 * each feeder, the monitor block of the previous state is compared with the new results, giving
 * trips, recloses, fault inception and fault extinction, which are stored in the block of the
 * current state and turned into events and messages. Each block therefore depends on the one
 * before it. Shunt breakers on busbars work differently: their whole shot is found by looking
 * ahead over the states. The caller's flags are only added to, never cleared.
 */
#include "monitoring/state_monitors.hpp"

#include <utility>

#include "eva_algorithms/algorithm_tables.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "monitoring/status_codes.hpp"

namespace qxeva {
namespace {

bool is_any(ChannelMask phases) { return phases != ChannelMask::kNone; }

// Codes that neither this function nor is_sound accepts leave the question open, and follow_fault
// then keeps the earlier verdict.
bool is_faulted(FeederStateCode code) {
    return code == FeederStateCode::kFault || code == FeederStateCode::kClearedFault;
}

bool is_sound(FeederStateCode code) {
    return code == FeederStateCode::kNoFault || code == FeederStateCode::kClearedSound;
}

/// True when the poles stand otherwise than in some earlier state in which their position was known.
bool has_switched(EvaFeeder const& feeder, StateIndex state) {
    // Comparing with all earlier states, not just the previous one, makes a switching stick. With
    // closed, open, closed, closed, the last state still differs from the second and gives true.
    auto const& now = feeder.states[state].result;
    if (!has_result(now.breaker_level)) return false;
    for (StateIndex s = 0; s < state; ++s) {
        auto const& earlier = feeder.states[s].result;
        if (has_result(earlier.breaker_level) && earlier.breaker_open != now.breaker_open) return true;
    }
    return false;
}

/// The monitors of one system state.
class StateMonitors {
public:
    StateMonitors(AnalysisContext const& context, StateIndex state, FaultKind& flags, MonitorEventList& events)
        : context_{context},
          breaker_options_{context.options.circuit_breaker_monitor},
          fault_options_{context.options.fault_analysis},
          state_{state},
          start_{static_cast<float>(context.system_state(state).t1)},
          flags_{flags},
          events_{events} {}

    /// A shot that lasts several states is reported in the first of them.
    void monitor_shunt_cb_events(EvaBusbar const& busbar) {
        // The range test lets callers ask for the state before the first and behind the last,
        // which simply have no shot.
        auto const has_shot = [&](StateIndex state) {
            return state >= 0 && state < context_.state_count() && busbar.states[state].result.has_shunt_shot();
        };
        if (!has_shot(state_)) return;
        // Set in every state of the shot, while the two events below are appended only in its
        // first.
        flags_ |= FaultKind::kShuntSwitching;
        if (has_shot(state_ - 1)) return;
        // With a shot in states 2 to 4, the run for state 2 gives a start at t1 of state 2 and an
        // end at t2 of state 4. The shot results of later states must therefore exist already.
        StateIndex last = state_;
        while (has_shot(last + 1)) ++last;

        append(busbar, {.source = MonitorEventSource::kBusbar,
                        .time = start_,
                        .operation_text = transl_sprintf("{|Shunt CB shot start on busbar %s|}", busbar.name.c_str()),
                        .operation_importance = breaker_options_.TripImportance});
        append(busbar, {.source = MonitorEventSource::kBusbar,
                        .edge = MonitorEventEdge::kEnd,
                        .time = static_cast<float>(context_.system_state(last).t2),
                        .operation_text = transl_sprintf("{|End of shunt CB shot on busbar %s|}", busbar.name.c_str()),
                        .operation_importance = breaker_options_.CloseImportance});
    }

    void monitor_feeder(EvaFeeder& feeder) {
        FeederState& state = feeder.states[state_];
        // The first state has no predecessor and is compared with a default block.
        CbMonitorState const before = state_ > 0 ? feeder.states[state_ - 1].result.monitor : CbMonitorState{};
        // The block is emptied first, so that a trip or reclose from an earlier run over the same
        // state cannot survive. The steps below then fill it in order; monitor_cb_events reads
        // what follow_breaker has set.
        CbMonitorState& now = state.result.monitor = {};

        QX_TRACE(3, "Circuit breaker state machine\n");
        follow_breaker(state.result, before, now);
        QX_TRACE(3, "Fault state machine\n");
        follow_fault(feeder, before, now);
        QX_TRACE(3, "Circuit breaker monitor\n");
        monitor_cb_events(feeder, now);
        QX_TRACE(3, "Protection monitor\n");  // the protection is not checked
        fault_monitor(feeder);
    }

private:
    // Completes the event with the identity of its element, so callers give only what is
    // particular to the operation.
    void append(EvaElement const& element, MonitorEvent event) {
        event.element_type = element.head.object_type;
        event.element_id = element.head.object_id;
        monitor_event_append(events_, std::move(event));
    }

    /// Poles that move in both directions at once make neither a trip nor a reclose.
    void follow_breaker(FeederStateResult const& result, CbMonitorState const& before, CbMonitorState& now) const {
        // Without a breaker result the last known position is carried on. A movement during the
        // gap is then found, and dated, in the next state that has a result.
        if (!has_result(result.breaker_level)) {
            now.open_phases = before.open_phases;
            now.closed_phases = before.closed_phases;
            return;
        }
        now.open_phases = result.breaker_open;
        // The complement sets every bit that is not open, so it is masked down to the phases.
        now.closed_phases = ~result.breaker_open & ChannelMask::kAllPhases;
        // A pole has moved if it was on the other side before. If only one phase opens while the
        // others stay closed, opened holds that phase and closed is empty, which makes a trip.
        ChannelMask const opened = now.open_phases & before.closed_phases;
        ChannelMask const closed = now.closed_phases & before.open_phases;
        if (is_any(opened) && !is_any(closed)) {
            now.trip_phases = opened;
            now.trip = true;
            now.trip_time = start_;
        } else if (is_any(closed) && !is_any(opened)) {
            now.reclose_phases = closed;
            now.reclose = true;
            now.reclose_time = start_;
        }
    }

    /// A state that is neither faulted nor sound continues what was before.
    void follow_fault(EvaFeeder const& feeder, CbMonitorState const& before, CbMonitorState& now) const {
        // The branches below keep fault and no_fault from ever being true together; both stay
        // false until some state has given a verdict.
        now.fault = is_faulted(feeder.states[state_].state_code);
        now.no_fault = is_sound(feeder.states[state_].state_code);
        // Both times start as unset, and at most one is filled: the inception while a fault lasts,
        // the extinction once it is over.
        now.inception_time = now.extinction_time = CbMonitorState::kNoTime;
        if (before.fault && now.no_fault) {
            now.extinction_time = start_;
            // The duration must be taken here, since the inception time is not kept after the
            // fault. An inception at 0.10 s and a sound state from 0.35 s give 0.25 s.
            report_extinction(feeder, start_ - before.inception_time);
        } else if (before.fault) {
            // Reached by faulted and undecided states alike, so an undecided state neither ends a
            // fault nor restarts its clock.
            now.fault = true;
            now.inception_time = before.inception_time;
        } else if (now.fault) {
            now.inception_time = start_;
            // Without a sound state before it, the true beginning of the fault was not seen, and
            // the trace calls it equivalent.
            QX_TRACE(2, "%s inception (t=%5.3f s)\n", before.no_fault ? "Fault" : "Equivalent fault", start_);
        } else if (before.no_fault) {
            now.no_fault = true;
            now.extinction_time = before.extinction_time;
        }
    }

    void report_extinction(EvaFeeder const& feeder, float duration) const {
        QX_TRACE(2, "Fault extinction after %5.3f s (t=%5.3f s)\n", duration, start_);
        if (duration > fault_options_.LongFaultDurationThreshold) {
            msg_number_printf(kLongFaultDuration, fault_options_.LongFaultDurationMsg, "%s: t=%5.3f s",
                              feeder.name.c_str(), duration);
        }
    }

    void monitor_cb_events(EvaFeeder const& feeder, CbMonitorState const& now) {
        auto const poles = [](ChannelMask phases) { return phase_bits_text(phases & ChannelMask::kAllPhases); };
        // An importance of zero or less silences trips. A reclose is reported whatever its
        // importance.
        if (now.trip && breaker_options_.TripImportance > 0.0F) {
            append(feeder,
                   {.kind = MonitorEventKind::kBreakerTrip,
                    .time = now.trip_time,
                    .operation_text = transl_sprintf("{|Circuit breaker trip %s|}", poles(now.trip_phases).c_str()),
                    .operation_importance = breaker_options_.TripImportance});
        }
        if (now.reclose) {
            append(feeder, {.kind = MonitorEventKind::kBreakerReclose,
                            .time = now.reclose_time,
                            .operation_text =
                                transl_sprintf("{|Circuit breaker reclose %s|}", poles(now.reclose_phases).c_str()),
                            .operation_importance = breaker_options_.CloseImportance});
        }
    }

    void report_waveforms(EvaFeeder const& feeder, DetectorFlags found) const {
        auto const report = [&](Status code, MsgLevel level) {
            // States are counted from 0 inside and from 1 in messages.
            msg_number_printf(code, level, "{|Feeder|} %s, {|State|} %d", feeder.name.c_str(), state_ + 1);
        };
        if (has_any(found, DetectorFlags::kHighResistanceFault)) {
            report(kLowCurrentArcingFault, fault_options_.LowCurrentArcingFaultsMsg);
        }
        if (has_any(found, DetectorFlags::kSelfExtinguishingFault)) {
            report(kSelfExtinguishingFaultSeen, fault_options_.WischerFaultsMsg);
        }
    }

    void fault_monitor(EvaFeeder& feeder) {
        FeederState const& state = feeder.states[state_];
        if (has_switched(feeder, state_)) flags_ |= FaultKind::kSeriesSwitching;
        // Comes before the return below, so waveform findings are also reported for feeders that
        // are not faulted.
        report_waveforms(feeder, state.result.detector_flags);
        // Both the state code and the flag must say faulted before the rows are run.
        if (!is_faulted(state.state_code) || !has_any(state.state_flags, StateFlags::kFaulted)) return;

        MessageContext const context{"FaultMonitor"};
        run_rows(feeder_rows::fault_monitor(), context_, feeder, state_, feeder_profile(feeder, state_));
        float const resistance = state.result.fl.fault_resistance;
        // The resistance counts only with a valid fault location result, and it is read after the
        // rows have run.
        if (state.result.fl_valid && resistance > fault_options_.HighFaultResistanceThreshold) {
            msg_number_printf(kHighFaultResistance, fault_options_.HighFaultResistanceMsg, "%.2f Ohm", resistance);
        }
    }

    AnalysisContext const& context_;
    CircuitBreakerMonitorOptions const& breaker_options_;
    FaultAnalysisOptions const& fault_options_;
    StateIndex state_;
    float start_;  ///< Of the state.
    FaultKind& flags_;
    MonitorEventList& events_;
};

}  // namespace

void run_monitors(AnalysisContext const& context, StateIndex state, EvaSubstation& substation, FaultKind& flags,
                  MonitorEventList& events) {
    // Holds references to the arguments, so it lives for this one call and one state only.
    StateMonitors monitors{context, state, flags, events};
    int number = 0;
    for (auto const* busbar : substation.busbars) {
        MessageContext const busbar_context{str_printf("Busbar%d", ++number)};
        QX_TRACE(2, "%s\n", busbar->name.c_str());
        monitors.monitor_shunt_cb_events(*busbar);
    }
    // Feeders are numbered from 1 again, separately from the busbars.
    number = 0;
    for (auto* feeder : substation.feeders) {
        MessageContext const feeder_context{str_printf("Feeder%d", ++number)};
        QX_TRACE(2, "%s\n", feeder->name.c_str());
        monitors.monitor_feeder(*feeder);
    }
}

}  // namespace qxeva
