#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "psd/enums.hpp"

namespace qxeva {

enum class MonitorEventSource { kFeeder = 0, kBusbar = 1 };
enum class MonitorEventKind { kShuntShot = 0, kBreakerTrip = 2, kBreakerReclose = 3 };
enum class MonitorEventEdge { kEnd = 0, kStart = 1 };

/// An operation of switchgear that the state monitors have seen.
struct MonitorEvent {
    static constexpr std::size_t kMaxTextLength = 199;

    MonitorEventSource source = MonitorEventSource::kFeeder;
    MonitorEventKind kind = MonitorEventKind::kShuntShot;
    MonitorEventEdge edge = MonitorEventEdge::kStart;  ///< Only a shunt shot has an end.
    PsdObjectType element_type{};
    std::uint32_t element_id = 0;
    float time = 0.0F;             ///< Seconds on the common time axis.
    std::string operation_text{};  ///< Translated.
    float operation_importance = 0.0F;
    std::string failure_text{};  ///< No monitor reports a failure yet.
    float failure_importance = 0.0F;
};

using MonitorEventList = std::vector<MonitorEvent>;

/// Appends the event, with its texts cut to their limit.
void monitor_event_append(MonitorEventList& events, MonitorEvent event);

/// Orders by time; simultaneous events keep their order.
void monitor_events_sort(MonitorEventList& events);

}  // namespace qxeva
