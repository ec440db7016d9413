/*
 * Turns a time-ordered series of micro-events into breaker operations and derives their overall
 * times. follow_breaker_operations() is a small state machine whose state is the operation being
 * filled: note() stores each event by phase, and a change of direction hands the operation out and
 * starts a new one. The receiver can then build OperationTimes from it, which reduces the values
 * of the phases to one figure each. The trace functions write the intermediate results.
 */
#include "monitoring/breaker_operations.hpp"

#include <algorithm>

#include "frame/messages.hpp"
#include "frame/translation.hpp"

namespace qxeva {
namespace {

using Kind = MicroEventKind;
using ByPhase = CircuitBreakerEvent::ByPhase;

// The names are indexed by the enum's value, so their order must follow BreakerOperation; at()
// throws on a value beyond them. These names are for traces and stay untranslated, unlike
// operation_text().
char const* operation_name(BreakerOperation type) {
    constexpr std::array kNames{"Undefined circuit breaker event", "Circuit breaker opening",
                                "Circuit breaker closing"};
    return kNames.at(to_underlying(type));
}

BreakerOperation direction_of(Kind kind) {
    switch (kind) {
        case Kind::kOpeningCommand:
        case Kind::kProtectionTrip:
        case Kind::kOpening:
        case Kind::kCurrentDrop: return BreakerOperation::kOpening;
        case Kind::kClosingCommand:
        case Kind::kProtectionReclose:
        case Kind::kClosing:
        case Kind::kCurrentRise: return BreakerOperation::kClosing;
        case Kind::kUndefined: break;
    }
    return BreakerOperation::kUndefined;
}

bool is_current_change(Kind kind) { return kind == Kind::kCurrentDrop || kind == Kind::kCurrentRise; }

// Files one event under its phase, which serves as an array index and must lie below
// kMicroEventPhases. A later contact or command of the same phase replaces the earlier one:
// commands at 1.0 s and 1.2 s leave 1.2 s.
void note(MicroEvent const& event, CircuitBreakerEvent& operation) {
    auto const phase = static_cast<std::size_t>(event.phase);
    if (event.kind == Kind::kOpening || event.kind == Kind::kClosing) {
        operation.aux_contact_time[phase] = event.time;
    } else if (!is_current_change(event.kind)) {
        operation.command_time[phase] = event.time;
    } else if (event.kind == Kind::kCurrentDrop || !operation.current_change_time[phase]) {
        // A drop needs current over the period before it, so a later drop of a pole shows that its current flowed on
        // after the earlier one: the pole broke at its last drop. A closing makes at its first rise.
        operation.current_change_time[phase] = event.time;
        // Stored together with the time, so both describe the same change. A drop breaks the
        // current that flowed before it, a rise makes the one that flows after it.
        operation.current[phase] = event.kind == Kind::kCurrentDrop ? event.rms_before : event.rms_after;
    }
}

// The comparison places empty values after all others, for the plain order would put them first:
// of empty, 0.12 and 0.10 the result is 0.10. It is empty only if no phase has a value.
std::optional<float> smallest(ByPhase const& values) {
    return std::ranges::min(values, [](auto const& a, auto const& b) { return a && (!b || *a < *b); });
}

/// An empty optional compares as less than any value.
std::optional<float> largest(ByPhase const& values) { return std::ranges::max(values); }

// Gives no delay unless both times exist and the second is strictly later: 1.00 to 1.05 gives
// 0.05, while equal or reversed times give nothing.
std::optional<float> delay(std::optional<float> from, std::optional<float> to) {
    return from && to && *from < *to ? std::optional{*to - *from} : std::nullopt;
}

void trace_by_phase(char const* title, ByPhase const& values) {
    QX_TRACE(2, "  %s: ", title);
    for (int phase = 0; auto const& value : values) {
        if (value) QX_TRACE(2, "%6.4f (%s)  ", *value, micro_event_name(MicroEventPhase{phase}));
        ++phase;
    }
    QX_TRACE(2, "\n");
}

void trace_micro_events(std::span<MicroEvent const> events) {
    QX_TRACE(2, "The following %zu micro-events have been recognized for circuit breaker:\n", events.size());
    for (auto const& event : events) {
        QX_TRACE(2, "  time=%6.4f, type=%s, phase=%s, rms_before=%g, rms_after=%g\n", event.time,
                 micro_event_name(event.kind), micro_event_name(event.phase), event.rms_before, event.rms_after);
    }
}

}  // namespace

// The delays are computed from members set before them, so the declaration order in the class must
// keep command and the contact and current times first. Commands at 1.00 s and 1.01 s with last
// drops at 1.05 s and 1.06 s give an operating time of 0.06 s, from the first command to the last
// pole.
OperationTimes::OperationTimes(CircuitBreakerEvent const& operation)
    : command{smallest(operation.command_time)},
      last_current_change{largest(operation.current_change_time)},
      first_contact{smallest(operation.aux_contact_time)},
      last_contact{largest(operation.aux_contact_time)},
      operating_time{delay(command, last_current_change)},
      shortest_contact_delay{delay(command, first_contact)},
      longest_contact_delay{delay(command, last_contact)},
      largest_current{largest(operation.current)} {}

// The events must be sorted by time. Further events in the running direction join the current
// operation, so a repeated opening command does not start a second opening.
void follow_breaker_operations(std::span<MicroEvent const> events,
                               FunctionRef<void(CircuitBreakerEvent const&)> evaluate) {
    if (events.empty()) return;
    trace_micro_events(events);
    CircuitBreakerEvent operation;
    auto const finish = [&] {
        // Before the first command or contact there is no operation to hand out.
        if (operation.type != BreakerOperation::kUndefined) evaluate(operation);
    };
    for (auto const& event : events) {
        BreakerOperation const direction = direction_of(event.kind);
        if (direction == BreakerOperation::kUndefined) continue;
        if (direction != operation.type) {
            // A current that rises during an opening, or changes before any operation has begun,
            // may come from the network alone, so it is neither recorded nor taken as a
            // transition.
            if (is_current_change(event.kind)) continue;
            QX_TRACE(4, "Transition from \"%s\" to \"%s\" upon micro-event at t=%6.4f\n",
                     operation_name(operation.type), operation_name(direction), event.time);
            // Must come before the assignment below, which clears all times and currents of the
            // finished operation.
            finish();
            operation = {.type = direction};
        }
        note(event, operation);
    }
    QX_TRACE(4, "Exit state machine with state \"%s\"\n", operation_name(operation.type));
    // No later event closes the last operation, so it is handed out here.
    finish();
}

// Expects an opening or a closing; follow_breaker_operations() hands out no other type.
std::string operation_text(BreakerOperation type) {
    return type == BreakerOperation::kOpening ? transl_text("Circuit breaker opening")
                                              : transl_text("Circuit breaker closing");
}

void trace_operation(CircuitBreakerEvent const& operation, OperationTimes const& times) {
    QX_TRACE(2, "Circuit breaker event:\n");
    QX_TRACE(2, "  Type=\"%s\"\n", operation_name(operation.type));
    trace_by_phase("Command time(s)", operation.command_time);
    trace_by_phase("Current change time(s)", operation.current_change_time);
    trace_by_phase("Auxiliary contact time(s)", operation.aux_contact_time);
    trace_by_phase("Current(s)", operation.current);
    auto const trace_time = [](char const* title, std::optional<float> time) {
        if (time) QX_TRACE(2, "  %s time: %6.4f\n", title, *time);
    };
    trace_time("Overall break/make", times.operating_time);
    trace_time("Minimum auxiliary contact", times.shortest_contact_delay);
    trace_time("Maximum auxiliary contact", times.longest_contact_delay);
    if (times.largest_current) QX_TRACE(2, "  Overall maximum break/make current: %g\n", *times.largest_current);
}

}  // namespace qxeva
