/*
 * Writes the record states, the map from system states to record states, and the system states to
 * the trace as text, at levels 2 and 3. The tables share the helpers of the unnamed namespace and
 * number records and states from 1, while the code counts them from 0. They show what the records
 * hold at the moment of the call and change nothing. Both the split table and the summary read
 * each record's map, so that map has to be filled first.
 */
#include "preproc/state_traces.hpp"

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "preproc/system_states.hpp"

namespace qxeva {
namespace {

void trace_record_states(QueuedFile const& record, bool with_duration) {
    int number = 0;
    for (auto const& state : record.record_states) {
        std::string const duration = with_duration ? str_printf(" d=%.4f", state.duration()) : "";
        // These times count from the record's first sample, so they compare between records only
        // after `common_origin` is added; the lines below give its two parts.
        QX_TRACE(3, "  State %2d: t1=%.4f t2=%.4f%s\n", ++number, state.t1, state.t2, duration.c_str());
    }
    QX_TRACE(3, "  Record initial time: %.4f\n", record.times.first_sample_time);
    QX_TRACE(3, "  Record final time: %.4f\n", record.times.last_sample_time);
}

void trace_offset(QueuedFile const& record) { QX_TRACE(3, "  Record time offset: %.4f\n", record.time_offset); }

void trace_span(int state, double start, double end) { QX_TRACE(2, "  S%2d [%10.4f %10.4f]", state + 1, start, end); }

}  // namespace

std::string counts_text(TransitionCounts const& counts) {
    return str_printf("Uf=%d,Ub=%d,Uw=%d,If=%d,Ib=%d,Iw=%d", counts.Uf, counts.Ub, counts.Uw, counts.If, counts.Ib,
                      counts.Iw);
}

std::string state_map_text(QueuedFile const& record) {
    std::string text;
    // A negative entry means that no record state covers the system state. The map {0, -1, 1}
    // gives " 1 --  2 ", three characters for each entry up to 99.
    for (int const state : record.system_to_record_state) text += state < 0 ? "-- " : str_printf("%2d ", state + 1);
    return text;
}

void trace_states_before_synchronisation(Preprocessed const& data) {
    if (!tracing(3)) return;
    MessageContext const context{"RecordTimeSpans"};
    for (auto const* record : data.usable_records) {
        QX_TRACE(3, "Rec #%d state table before inter-record synchronization:\n", record->id);
        trace_record_states(*record, false);
    }
}

void trace_states_after_synchronisation(Preprocessed const& data) {
    if (!tracing(3)) return;
    int number = 0;
    for (auto const* record : data.usable_records) {
        QX_TRACE(3, "Record %d (#%d) state table after inter-record synchronization:\n", ++number, record->id);
        trace_record_states(*record, false);
        trace_offset(*record);
    }
}

void trace_states_after_split(QueuedFile const& record) {
    if (!tracing(3)) return;
    QX_TRACE(3, "Rec #%d state table after state duplication:\n", record.id);
    // No level is passed here, so the test at the top of the function is what keeps the map out of
    // a less detailed trace.
    trace_text(true, state_map_text(record) + '\n');
    trace_record_states(record, true);
    trace_offset(record);
}

void trace_summary(Preprocessed const& data) {
    if (!tracing(2)) return;
    MessageContext const context{"Summary"};
    QX_TRACE(2, "State     : ");
    for (int s = 0; s < data.nb_system_states(); ++s) trace_span(s, data.system_states[s].t1, data.system_states[s].t2);
    QX_TRACE(2, "\n");
    int number = 0;
    for (auto const* record : data.usable_records) {
        QX_TRACE(2, "Record %2d : ", ++number);
        for (int const state : record->system_to_record_state) {
            // This has to be tested before `common_span`, which would use the negative number as
            // an index into the record states.
            if (state < 0) {
                QX_TRACE(2, "  --- [xxxxxxxxxx xxxxxxxxxx]");
            } else {
                // The span is that of the whole record state, so the same one appears under
                // several system states as long as the record state has not been split.
                TimeSpan const span = common_span(*record, state);
                trace_span(state, span.start, span.end);
            }
        }
        QX_TRACE(2, "\n");
    }
}

}  // namespace qxeva
