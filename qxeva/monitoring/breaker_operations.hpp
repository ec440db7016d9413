#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "monitoring/micro_events.hpp"
#include "numerics/function_ref.hpp"

namespace qxeva {

enum class BreakerOperation { kUndefined = 0, kOpening = 1, kClosing = 2 };

/// One opening or closing of a circuit breaker. Times are seconds on the common axis.
struct CircuitBreakerEvent {
    using ByPhase = std::array<std::optional<float>, kMicroEventPhases>;

    BreakerOperation type = BreakerOperation::kUndefined;
    ByPhase command_time{};         ///< Of the latest command, protection trip or reclose.
    ByPhase current_change_time{};  ///< Of the last drop of an opening, or the first rise of a closing.
    ByPhase current{};              ///< What was broken or made, A rms.
    ByPhase aux_contact_time{};
};

/// What an operation shows over all poles. A delay counts from the first command, and needs one before it.
struct OperationTimes {
    std::optional<float> command;
    std::optional<float> last_current_change;
    std::optional<float> first_contact;
    std::optional<float> last_contact;
    std::optional<float> operating_time;  ///< The break or make time.
    std::optional<float> shortest_contact_delay;
    std::optional<float> longest_contact_delay;
    std::optional<float> largest_current;
    explicit OperationTimes(CircuitBreakerEvent const& operation);

    /// The command, or without one the first contact that moved.
    [[nodiscard]] std::optional<float> start() const { return command ? command : first_contact; }
};

/// Groups sorted micro-events into operations and hands each to `evaluate` when it is over. A command or a contact in
/// the other direction starts the next operation; a change of current alone starts none.
void follow_breaker_operations(std::span<MicroEvent const> events,
                               FunctionRef<void(CircuitBreakerEvent const&)> evaluate);

/// The name of the operation in the session's language.
std::string operation_text(BreakerOperation type);

void trace_operation(CircuitBreakerEvent const& operation, OperationTimes const& times);

}  // namespace qxeva
