/*
 * Finds the stretch of a system state, on the common time axis, that one record should use. The
 * part that all covering records share is tried first, since it gives them the same window. Where
 * that part is too narrow, the record's own extent and the position of the state in the table
 * decide. Both functions read the map of each record, so the system states must be consolidated
 * beforehand.
 */
#include <algorithm>

#include "preproc/system_states.hpp"

namespace qxeva {
namespace {

constexpr double kWindowWidth = 0.12;  // s

// Spans that do not meet give a negative width: {0, 1} and {2, 3} become {2, 1}, which then fails
// the width test like any narrow span.
TimeSpan intersection(TimeSpan a, TimeSpan b) { return {std::max(a.start, b.start), std::min(a.end, b.end)}; }

TimeSpan window_around(double middle) { return {middle - kWindowWidth / 2.0, middle + kWindowWidth / 2.0}; }

}  // namespace

std::optional<CommonSpan> get_state_common_span(Preprocessed const& data, int state) {
    if (state < 0 || state >= data.nb_system_states()) return std::nullopt;
    CommonSpan common{{data.system_states[state].t1, data.system_states[state].t2}};
    for (auto const* record : data.usable_records) {
        if (int const covering = record->system_to_record_state[state]; covering < 0) {
            ++common.missing;
        } else {
            common.span = intersection(common.span, common_span(*record, covering));
        }
    }
    return common;
}

std::optional<TimeSpan> get_state_time_window(Preprocessed const& data, int state, QueuedFile const& record) {
    auto const common = get_state_common_span(data, state);
    // An index outside the table leaves `common` empty, and testing that first keeps the index
    // away from the map.
    if (!common || record.system_to_record_state[state] < 0) return std::nullopt;
    if (common->span.width() >= kWindowWidth) return window_around(common->span.middle());

    TimeSpan const whole{data.system_states[state].t1, data.system_states[state].t2};
    TimeSpan const own =
        intersection(whole, {common_origin(record), record.time_offset + record.times.last_sample_time});
    if (own.width() < kWindowWidth) return own;

    // Stay near the other records: the first state is of interest at its end, the last at its start.
    bool const is_first = state == 0;
    bool const is_last = state == data.nb_system_states() - 1;
    TimeSpan const central = window_around(whole.middle());
    if (!is_first && !is_last && central.start >= own.start && central.end <= own.end) return central;
    // For a state from 1.0 to 2.0 s and a record that ends at 1.3 s, the central window 1.44 to
    // 1.56 does not fit; 1.5 lies after the record's middle of 1.15, so the result is 1.18 to 1.3.
    // A state that is both first and last also takes the end.
    if (is_first || (!is_last && whole.middle() > own.middle())) return TimeSpan{own.end - kWindowWidth, own.end};
    return TimeSpan{own.start, own.start + kWindowWidth};
}

}  // namespace qxeva
