#include "session/answer_notes.hpp"

#include <algorithm>
#include <span>

#include "elements/element_model.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "mvfl/mvfl.hpp"
#include "platform/paths.hpp"
#include "preproc/system_states.hpp"
#include "reports/display.hpp"

namespace qxeva {
namespace {

/// A note is one line wherever it goes, since the host's record joins the notes with line feeds; a name in it
/// cannot begin a line of its own.
void add(std::vector<std::string>& notes, std::string_view note) {
    QX_TRACE(1, "Note on the answer: %s\n", std::string{note}.c_str());
    notes.push_back(on_one_line(note));
}

std::string record_name(QueuedFile const& record) { return platform::file_name(record.path); }

void note_samples_limit(QueuedFile const& record, std::vector<std::string>& notes) {
    if (record.analysed_sample_count >= record.sample_count) return;
    add(notes, transl_sprintf("{|Record %s: only samples 1 to %d of %d were analysed, from t=%.3f to %.3f s.|}",
                              record_name(record).c_str(), record.analysed_sample_count, record.sample_count,
                              common_time(record, 0), common_time(record, record.analysed_sample_count)));
}

void note_states_ran_out(QueuedFile const& record, PstConfig const& pst, std::vector<std::string>& notes) {
    if (record.states_ran_out_at < 0) return;
    add(notes,
        transl_sprintf("{|Record %s: its %d system states ran out at t=%.3f s; no later transient was taken.|}",
                       record_name(record).c_str(), pst.MaxNbStates, common_time(record, record.states_ran_out_at)));
}

void note_changes_unseen(QueuedFile const& record, std::vector<std::string>& notes) {
    if (record.changes_seen_from < 0) return;
    double const dt = record.times.sample_interval;
    double const length = record.analysed_sample_count * dt;
    if (record.changes_seen_from > record.changes_seen_to) {
        add(notes, transl_sprintf("{|Record %s holds only %.1f ms, in which no change can be told from its start or "
                                  "end: it was analysed as one state.|}",
                                  record_name(record).c_str(), length * 1000));
        return;
    }
    add(notes, transl_sprintf("{|Record %s holds only %.1f ms: no change within %.1f ms of its start or %.1f ms of its "
                              "end can be found.|}",
                              record_name(record).c_str(), length * 1000, record.changes_seen_from * dt * 1000,
                              (record.analysed_sample_count - record.changes_seen_to) * dt * 1000));
}

void note_change_at_end(QueuedFile const& record, std::vector<std::string>& notes) {
    auto const change = change_before_end(record);
    if (!change) return;
    double const end = common_time(record, record.analysed_sample_count);
    add(notes, transl_sprintf("{|Record %s ends %.1f ms after a change at t=%.3f s, within the change's first cycle: "
                              "what followed it is too short to analyse or locate.|}",
                              record_name(record).c_str(), (end - *change) * 1000, *change));
}

void note_transient_alignment(QueuedFile const& record, std::vector<std::string>& notes) {
    if (!record.transients_aligned_with) return;
    add(notes, transl_sprintf("{|Records %s and %s were aligned on their transients alone, %.3f s away from where "
                              "their trigger times put them.|}",
                              record_name(*record.transients_aligned_with).c_str(), record_name(record).c_str(),
                              std::abs(record.transients_off_triggers)));
}

void note_changes_left_out(QueuedFile const& record, std::vector<std::string>& notes) {
    for (BinaryChannel const& channel : record.binary_channels) {
        if (channel.changes_over_cap > 0) {
            add(notes, transl_sprintf("{|Channel %s of record %s holds more than %d states: its %zu changes from "
                                      "t=%.3f s on were left out, and no time is measured from its last state.|}",
                                      channel.label.c_str(), record_name(record).c_str(),
                                      static_cast<int>(channel.raw_changes.size()), channel.changes_over_cap,
                                      common_origin(record) + channel.over_cap_from));
        }
        if (channel.changes_left_out == 0) continue;
        add(notes, transl_sprintf("{|Channel %s of record %s: %zu states from t=%.3f s on were left out as "
                                  "implausible.|}",
                                  channel.label.c_str(), record_name(record).c_str(), channel.changes_left_out,
                                  channel.left_out_from));
    }
}

/// Only the lines under a located fault matter to the answer.
void note_assumed_lengths(EvaResults& results) {
    std::vector<EvaFeeder const*> noted;
    for (FaultRecord const& fault : results.faults) {
        EvaFeeder const* const feeder = fault.feeder;
        if (!fault.fl_reportable || !feeder || !feeder->length_assumed || std::ranges::count(noted, feeder) > 0)
            continue;
        noted.push_back(feeder);
        add(results.notes, transl_sprintf("{|Feeder %s: no length is described; %.1f km was assumed for its fault "
                                          "distances.|}",
                                          feeder->name.c_str(), feeder->length));
    }
}

/// Where a line locator held the fault at a line's end: the fault fitted no point of the line as described. Within
/// half the answer's last digit (1 m) of an end, or a millionth of a long line's length, counts as at it.
bool held_at_line_end(FlResult const& location) {
    constexpr double kShareOfLength = 1e-6;
    constexpr double kLeastMargin = 0.0005;  // km
    double const margin = std::max(kLeastMargin, kShareOfLength * location.line_length);
    return !location.nodes_valid && location.line_length >= 0 &&
           (location.distance <= margin || location.distance >= location.line_length - margin);
}

/// What the location did with a short part of a fault, and why; the span is the part that the record holds from the
/// change that began it, or, where the record shows no change, the record's own length as its other notes give it.
std::string short_part_note(ShortRecordPart const& part) {
    std::string const head =
        part.change_found ? transl_sprintf("{|Record %s holds only %.1f ms of the fault from t=%.3f s|}",
                                           part.record.c_str(), part.length * 1000, part.from)
                          : transl_sprintf(
                                "{|Record %s holds only %.1f ms and shows no change in it, so its phasors may mix the "
                                "fault with what came before it|}",
                                part.record.c_str(), part.length * 1000);
    if (!part.left_out) {
        return transl_sprintf("{|%s: they leave %.0f%% of a signal unexplained, and the location may be off.|}",
                              head.c_str(), part.unexplained * 100);
    }
    return part.other_end
               ? transl_sprintf("{|%s, too little for its phasors: the line's other end was not used to locate it.|}",
                                head.c_str())
               : transl_sprintf("{|%s, too little for its phasors: the fault was not located on it.|}", head.c_str());
}

}  // namespace

void note_description_cuts(Psd const& psd, std::vector<std::string>& notes) {
    for_each_table(psd, [&notes](auto const& table, PsdTableFacts const& facts) {
        if (table.refused() == 0) return;
        add(notes, transl_sprintf("{|The description holds only the first %zu %s; %zu more were left out.|}",
                                  table.capacity(), facts.name, table.refused()));
    });
}

void note_record_cuts(Preprocessed const& preprocessed, PstConfig const& pst, std::vector<std::string>& notes) {
    for (QueuedFile const* record : preprocessed.usable_records) {
        if (record->record_states.empty()) continue;
        note_samples_limit(*record, notes);
        note_changes_unseen(*record, notes);
        note_states_ran_out(*record, pst, notes);
        note_change_at_end(*record, notes);
        note_transient_alignment(*record, notes);
    }
}

void note_analysis_cuts(Preprocessed const& preprocessed, EvaResults& results) {
    for (QueuedFile const* record : preprocessed.usable_records) note_changes_left_out(*record, results.notes);
    note_assumed_lengths(results);
}

void note_short_fault_part(EvaElements const& elements, EvaResults& results) {
    // A located answer is told about its own fault alone; one without a location about the first fault that was not
    // located for want of samples.
    std::vector<std::span<FeederState const>> candidates;
    if (!results.faults.empty() && results.faults.front().feeder) {
        FaultRecord const& fault = results.faults.front();
        std::span<FeederState const> const states = fault.feeder->states;
        if (fault.first_state >= 0 && fault.last_state < std::ssize(states) && fault.first_state <= fault.last_state)
            candidates.push_back(states.subspan(fault.first_state, fault.last_state - fault.first_state + 1));
    }
    if (results.faults.empty() || !has_location_to_report(results.faults.front())) {
        for (EvaFeeder const& feeder : elements.feeders) candidates.emplace_back(feeder.states);
    }
    for (auto const states : candidates) {
        for (FeederState const& state : states) {
            if (state.result.short_part) {
                add(results.notes, short_part_note(*state.result.short_part));
                return;
            }
        }
    }
}

void note_location_at_line_end(EvaResults& results) {
    if (results.faults.empty()) return;
    FaultRecord const& fault = results.faults.front();
    if (!has_location_to_report(fault) || !fault.feeder || !held_at_line_end(fault.fl)) return;
    add(results.notes, transl_sprintf("{|%s: the fault location came out at or beyond an end of the line and was held "
                                      "there (%.3f km of %.2f km); the line's described length or constants may be "
                                      "wrong.|}",
                                      fault.feeder->name.c_str(), fault.fl.distance, fault.fl.line_length));
}

void note_faulted_section(EvaResults& results) {
    if (results.faults.empty()) return;
    FaultRecord const& fault = results.faults.front();
    FlResult const& location = fault.fl;
    if (!has_location_to_report(fault) || !fault.feeder || !location.nodes_valid || location.node_from.empty() ||
        location.node_to.empty())
        return;
    // A single-ended measurement cannot tell like branches apart, so every section that ranks with the located one is
    // named; the crew would otherwise be sent down one of them on a guess.
    std::vector<NodePair> sections = mvfl_sections_as_likely_as_the_best(*fault.feeder, fault.first_state);
    if (sections.empty() || sections.front() != NodePair{location.node_from, location.node_to})
        sections = {{location.node_from, location.node_to}};
    std::string between;
    for (auto const& [from, to] : sections) {
        if (!between.empty()) between += " " + transl_expand("{|or|}") + " ";
        between += transl_sprintf("{|between node %s and node %s|}", from.c_str(), to.c_str());
    }
    add(results.notes,
        transl_sprintf("{|%s: the fault lies on the section %s.|}", fault.feeder->name.c_str(), between.c_str()));
}

}  // namespace qxeva
