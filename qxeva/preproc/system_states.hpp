#pragma once

#include <optional>
#include <span>

#include "preproc/preprocessed.hpp"

namespace qxeva {

/// Transitions no further apart than this, in seconds, belong to one event.
inline constexpr double kSameTransition = 0.008;

struct TimeSpan {
    double start = 0.0;
    double end = 0.0;

    [[nodiscard]] double width() const { return end - start; }
    [[nodiscard]] double middle() const { return (start + end) / 2.0; }
};

/// Where the record's first sample lies on the common time axis.
inline double common_origin(QueuedFile const& record) { return record.time_offset + record.times.first_sample_time; }

/// Seconds on the common time axis of the sample, counted from 0 in its record.
inline double common_time(QueuedFile const& record, double sample) {
    return common_origin(record) + sample * record.times.sample_interval;
}

/// Where the record ends within the first cycle after a change: the change's time on the common axis.
inline std::optional<double> change_before_end(QueuedFile const& record) {
    if (record.change_at_end < 0) return std::nullopt;
    return common_time(record, record.change_at_end);
}

/// True when the state begins with the change in the record's last cycle, or after it: the record holds too little of
/// it for phasors, and the analysis does without it there. The system state may begin a little before the record's
/// own change, where another record saw the same event first.
inline bool ends_early_in(QueuedFile const& record, SystemState const& state) {
    auto const change = change_before_end(record);
    return change && state.t1 > *change - kSameTransition;
}

/// Where one of the record's states lies on the common time axis.
inline TimeSpan common_span(QueuedFile const& record, int state) {
    return {common_origin(record) + record.record_states[state].t1,
            common_origin(record) + record.record_states[state].t2};
}

/// Merges the transitions of the synchronised records into the system states, maps each system state to the record
/// state that covers it, and gives all records the one frequency profile that they measured together.
void ConsolidateSystemStates(Preprocessed& data);

/// Joins the record states that meet within `kSameTransition` of `time`, on the common axis.
void DeleteInsignificantTransitions(double time, std::span<QueuedFile* const> records);

/// Splits each record state that covers several system states, so that each of them has a record state of its own.
void SplitRecordStates(std::span<SystemState const> system_states, QueuedFile& record);

struct CommonSpan {
    TimeSpan span;    ///< Its end lies before its start when the records have nothing in common.
    int missing = 0;  ///< The records that do not cover the state at all.
};

/// The part of a system state that all its records cover; nothing when there is no such state.
std::optional<CommonSpan> get_state_common_span(Preprocessed const& data, int state);

/// Where, on the common axis, a record's phasors of a system state are estimated: at most 0.12 s, and for all records
/// the same where that is possible. Nothing when the record does not cover the state.
std::optional<TimeSpan> get_state_time_window(Preprocessed const& data, int state, QueuedFile const& record);

}  // namespace qxeva
