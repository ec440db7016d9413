/*
 * Collects switchgear operations in order of arrival; an event appended after a sort stays at the
 * end until the list is sorted again.
 */
#include "monitoring/monitor_events.hpp"

#include <algorithm>
#include <utility>

#include "frame/strings.hpp"

namespace qxeva {

void monitor_event_append(MonitorEventList& events, MonitorEvent event) {
    event.operation_text = cut(event.operation_text, MonitorEvent::kMaxTextLength);
    event.failure_text = cut(event.failure_text, MonitorEvent::kMaxTextLength);
    events.push_back(std::move(event));
}

void monitor_events_sort(MonitorEventList& events) { std::ranges::stable_sort(events, {}, &MonitorEvent::time); }

}  // namespace qxeva
