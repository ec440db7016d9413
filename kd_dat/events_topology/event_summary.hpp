#pragma once

#include "kd_dat/frame/texts.hpp"

namespace kd_dat {

/// Copies the fields that an EventRecord and an EventSummary share, from either to the other.
template <class From, class To>
void copy_event_results(From const& from, To& to) {
    to.event_id = from.event_id;
    to.fault_distance = from.fault_distance;
    to.fault_resistance = from.fault_resistance;
    to.fault_reactance = from.fault_reactance;
    to.fault_current = from.fault_current;
    platform::copy_to_field(to.tefl_type_translated, field_text(from.tefl_type_translated));
    platform::copy_to_field(to.conclusion, field_text(from.conclusion));
    to.full_text_id = from.full_text_id;
    to.xml_text_id = from.xml_text_id;
}

}  // namespace kd_dat
