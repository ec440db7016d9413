#include "preproc/system_states.hpp"

#include <algorithm>
#include <cmath>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "preproc/frequency_profile.hpp"
#include "preproc/state_traces.hpp"

namespace qxeva {
namespace {

struct StateTransition {
    double time = 0.0;  ///< On the common axis.
    TransitionCounts counts{};
    int ch_d = 0;  ///< The channels that detected it.
    int re_d = 0;  ///< The further transitions that were merged into it.
};

using Transitions = std::vector<StateTransition>;

/// The start of each record state, and the end of the last.
Transitions transitions_of(QueuedFile const& record) {
    Transitions transitions;
    if (record.record_states.empty()) return transitions;
    for (auto const& state : record.record_states) {
        transitions.push_back({common_origin(record) + state.t1, state.start_counts, state.start_ch_d});
    }
    auto const& last = record.record_states.back();
    transitions.push_back({common_origin(record) + last.t2, last.end_counts, last.end_ch_d});
    return transitions;
}

void trace_record_transitions(int number, QueuedFile const& record, Transitions const& transitions) {
    QX_TRACE(3, "Transition times of record %d (%s) (time offset = %lg):\n", number, record.path.c_str(),
             record.time_offset);
    if (transitions.empty()) QX_TRACE(3, "  none\n");
    for (auto const& transition : transitions) {
        QX_TRACE(3, "  %6.4lf (%s,ch_d=%d)\n", transition.time, counts_text(transition.counts).c_str(),
                 transition.ch_d);
    }
}

void trace_system_transitions(char const* qualifier, Transitions const& transitions) {
    QX_TRACE(2, "Consolidated system %stransition times (%zu transitions):\n", qualifier, transitions.size());
    for (auto const& transition : transitions) {
        QX_TRACE(2, "  %6.4lf (%s,ch_d=%d,re_d=%d)\n", transition.time, counts_text(transition.counts).c_str(),
                 transition.ch_d, transition.re_d + 1);
    }
    trace_flush();
}

/// In the order of time. The beginnings and ends of records are no events, and stay only as the first and the last.
Transitions gather_transitions(std::span<QueuedFile* const> records) {
    Transitions all;
    int number = 0;
    for (auto const* record : records) {
        Transitions const own = transitions_of(*record);
        trace_record_transitions(++number, *record, own);
        all.insert(all.end(), own.begin(), own.end());
    }
    std::ranges::stable_sort(all, {}, &StateTransition::time);
    if (all.size() > 2) {
        auto const is_empty = [](StateTransition const& transition) { return transition.counts.total() == 0; };
        all.erase(std::remove_if(all.begin() + 1, all.end() - 1, is_empty), all.end() - 1);
    }
    return all;
}

Transitions merge_close_transitions(Transitions const& transitions) {
    Transitions merged;
    for (auto const& transition : transitions) {
        if (merged.empty() || transition.time > merged.back().time + kSameTransition) {
            merged.push_back(transition);
        } else {
            merged.back().counts += transition.counts;
            merged.back().ch_d += transition.ch_d;
            ++merged.back().re_d;
        }
    }
    return merged;
}

/// Among many transitions, those that few channels saw are taken for noise.
void drop_insignificant_transitions(Transitions& transitions, std::span<QueuedFile* const> records) {
    constexpr int kMany = 10;
    constexpr int kFew = 2;
    if (std::ssize(transitions) < kMany) return;
    QX_TRACE(0, "Delete no significative transistions \n");
    for (auto i = std::ssize(transitions) - 2; i > 0; --i) {
        auto const& [time, counts, ch_d, re_d] = transitions[i];
        if (ch_d > kFew || re_d + 1 > kFew) continue;
        QX_TRACE(0, "  canceled transistion: %6.4lf (ch_d=%d,re_d=%d)\n", time, ch_d, re_d + 1);
        DeleteInsignificantTransitions(time, records);
        transitions.erase(transitions.begin() + i);
    }
}

/// The record state that covers a system state, or -1. `transitions` are the record's own.
int covering_state(Transitions const& transitions, SystemState const& state) {
    int const states = static_cast<int>(transitions.size()) - 1;
    auto const next = std::ranges::lower_bound(transitions, state.t1, {}, &StateTransition::time);
    if (next == transitions.end()) return -1;
    int const k = static_cast<int>(next - transitions.begin());
    if (next->time <= state.t1 + kSameTransition) return k < states ? k : -1;
    if (k > 0) return k - 1;
    return next->time < state.t2 ? 0 : -1;  // the record starts late
}

void map_record_states(Preprocessed& data) {
    QX_TRACE(2, "Record state table:\n");
    int number = 0;
    for (auto* record : data.usable_records) {
        Transitions const own = transitions_of(*record);
        auto& map = record->system_to_record_state;
        map.clear();
        for (auto const& state : data.system_states) map.push_back(covering_state(own, state));
        ++number;
        QX_TRACE(2, "  Record %2d (#%2d): %s\n", number, record->id, state_map_text(*record).c_str());
    }
}

void trace_record_frequencies(char const* title, std::span<QueuedFile* const> records) {
    if (!tracing(4)) return;
    int number = 0;
    for (auto const* record : records) {
        QX_TRACE(4, "%s %2d frequency profile (offset=%g):\n", title, ++number, record->time_offset);
        int state = 0;
        for (auto const& s : record->record_states) {
            QX_TRACE(4, "  State#%d: t1=%6.4lf t2=%6.4lf f1=%6.4f f2=%6.4f\n", ++state, s.t1, s.t2, s.f1, s.f2);
        }
    }
}

/// The value at `time` of the line along which a state's frequency runs.
template <typename State>
float frequency_at(State const& state, double time) {
    return InterpolateLinear(state.t1, state.f1, state.t2, state.f2, time);
}

/// What a record state says of the frequency at `time` on the common axis. A system state can reach far beyond the
/// record, for hours between records that nothing has aligned, and a slope of mere noise must not be followed that far.
float measured_frequency(QueuedFile const& record, int state, double time) {
    constexpr double kLongestExtrapolation = 1.0;  // s
    RecordState const& measured = record.record_states[state];
    return frequency_at(measured, std::clamp(time - common_origin(record), measured.t1 - kLongestExtrapolation,
                                             measured.t2 + kLongestExtrapolation));
}

/// Where the record measures the frequency of a system state over too few samples, or across a change: it ends early
/// in the state, or its state runs on into the change in its last cycle, which splits no state of its own.
bool measures_frequency_poorly(QueuedFile const& record, SystemState const& state, int covering) {
    auto const change = change_before_end(record);
    if (!change) return false;
    TimeSpan const span = common_span(record, covering);
    return ends_early_in(record, state) || (span.start < *change - kSameTransition && *change < span.end);
}

void average_frequencies(Preprocessed& data) {
    for (int s = 0; s < data.nb_system_states(); ++s) {
        SystemState& state = data.system_states[s];
        auto const measures_well = [&](QueuedFile const* record) {
            int const covering = record->system_to_record_state[s];
            return covering >= 0 && !measures_frequency_poorly(*record, state, covering);
        };
        // The records that measure the state poorly count only where no other record measures it.
        bool const any_well = std::ranges::any_of(data.usable_records, measures_well);
        double initial = 0.0;
        double final = 0.0;
        int count = 0;
        for (auto const* record : data.usable_records) {
            int const covering = record->system_to_record_state[s];
            if (covering < 0 || (any_well && !measures_well(record))) continue;
            initial += measured_frequency(*record, covering, state.t1);
            final += measured_frequency(*record, covering, state.t2);
            ++count;
        }
        if (count == 0) continue;
        state.f1 = static_cast<float>(initial / count);
        state.f2 = static_cast<float>(final / count);
    }
}

/// A state that no record covers continues its neighbours.
void fill_frequency_holes(std::span<SystemState> states) {
    constexpr float kNoFrequency = 0.1F;
    for (std::size_t s = 0; s < states.size(); ++s) {
        for (std::size_t earlier = s; states[s].f1 < kNoFrequency && earlier-- > 0;) {
            if (states[earlier].f2 > kNoFrequency) states[s].f1 = states[earlier].f2;
        }
        for (std::size_t later = s + 1; states[s].f2 < kNoFrequency && later < states.size(); ++later) {
            if (states[later].f1 > kNoFrequency) states[s].f2 = states[later].f1;
        }
    }
    QX_TRACE(3, "System frequency profile:\n");
    int number = 0;
    for (auto const& s : states) {
        QX_TRACE(3, "  State %2d: t1=%6.4lf t2=%6.4lf f1=%6.4f f2=%6.4f\n", ++number, s.t1, s.t2, s.f1, s.f2);
    }
}

/// A record that reaches a little beyond the table takes the line of the nearest system state.
void adopt_system_frequencies(std::span<SystemState const> states, QueuedFile& record) {
    if (states.empty()) return;
    for (int j = 0; j < record.record_state_count(); ++j) {
        TimeSpan const span = common_span(record, j);
        auto const first = std::ranges::lower_bound(states.first(states.size() - 1), span.start, {}, &SystemState::t2);
        auto const last = std::ranges::upper_bound(states.subspan(1), span.end, {}, &SystemState::t1) - 1;
        record.record_states[j].f1 = frequency_at(*first, span.start);
        record.record_states[j].f2 = frequency_at(*last, span.end);
    }
}

}  // namespace

void DeleteInsignificantTransitions(double time, std::span<QueuedFile* const> records) {
    std::string removed_transitions;
    int number = 0;
    for (auto* record : records) {
        ++number;
        auto& states = record->record_states;
        for (int j = 0; j + 1 < std::ssize(states);) {
            if (std::abs(common_span(*record, j).end - time) >= kSameTransition) {
                ++j;
                continue;
            }
            QX_TRACE(0, "    Delete state #%d in record #%d\n", j + 1, number);
            removed_transitions += str_printf("    Delete transistion #%d in record #%d\n", j + 2, number);
            states[j].t2 = states[j + 1].t2;
            states[j].f2 = states[j + 1].f2;
            states[j].end_counts = states[j + 1].end_counts;
            states[j].end_ch_d = states[j + 1].end_ch_d;
            states.erase(states.begin() + j + 1);
        }
    }
    trace_text(!removed_transitions.empty(), removed_transitions);
}

void ConsolidateSystemStates(Preprocessed& data) {
    data.system_states.clear();
    if (data.usable_records.empty()) return;
    Transitions transitions = merge_close_transitions(gather_transitions(data.usable_records));
    trace_system_transitions("", transitions);
    drop_insignificant_transitions(transitions, data.usable_records);
    trace_system_transitions("significative ", transitions);
    for (std::size_t s = 0; s + 1 < transitions.size(); ++s) {
        data.system_states.push_back({.t1 = transitions[s].time, .t2 = transitions[s + 1].time});
    }
    map_record_states(data);

    trace_record_frequencies("Record", data.usable_records);
    average_frequencies(data);
    fill_frequency_holes(data.system_states);
    for (auto* record : data.usable_records) adopt_system_frequencies(data.system_states, *record);
    trace_record_frequencies("Update record", data.usable_records);
}

void SplitRecordStates(std::span<SystemState const> system_states, QueuedFile& record) {
    auto& map = record.system_to_record_state;
    auto& states = record.record_states;
    for (std::size_t s = 0; s + 1 < system_states.size(); ++s) {
        int const k = map[s];
        if (k < 0 || map[s + 1] != k) continue;
        RecordState second = states[k];
        second.t1 = system_states[s].t2 - common_origin(record);
        second.f1 = frequency_at(states[k], second.t1);
        states[k].t2 = second.t1;
        states[k].f2 = second.f1;
        states.insert(states.begin() + k + 1, second);
        for (int& later : std::span{map}.subspan(s + 1)) {
            if (later >= 0) ++later;
        }
    }
}

}  // namespace qxeva
